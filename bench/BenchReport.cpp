/*
 * Splits a benchmark program's output: initialize keeps a copy of file descriptor 1 for the report
 * and points descriptor 1 at standard error, and run writes the reporter's output to that copy.
 * QuietOutput points descriptor 1 at /dev/null while it lives and puts it back afterwards.
 */
#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace bench {
namespace {
std::unique_ptr<benchmark::BenchmarkReporter> g_display;
std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> g_reportBuffer;
std::unique_ptr<std::ostream> g_report;
} // namespace

bool initialize(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    // Made while file descriptor 1 is still the report: the console table decides
    // on colour from whether that is a terminal.
    g_display.reset(benchmark::CreateDefaultDisplayReporter());

    // Flushed first so text already buffered for descriptor 1 still goes to the report's
    // destination before the swap.
    std::cout.flush();
    std::fflush(stdout);
    // F_DUPFD_CLOEXEC with 3 takes the lowest free descriptor from 3 up, so the copy never lands
    // on 0, 1 or 2 and is closed in programs that are executed.
    const int reportFd = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (reportFd < 0 || ::dup2(2, 1) < 0) {
        std::perror("benchmark report");
        return false;
    }
    g_reportBuffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(reportFd, std::ios::out);
    g_report = std::make_unique<std::ostream>(g_reportBuffer.get());
    g_display->SetOutputStream(g_report.get());
    g_display->SetErrorStream(&std::cerr);
    return true;
}

benchmark::BenchmarkReporter& displayReporter() { return *g_display; }

bool reportIsTable() { return dynamic_cast<benchmark::ConsoleReporter*>(g_display.get()) != nullptr; }

std::ostream& report() { return *g_report; }

int run(benchmark::BenchmarkReporter* display) {
    benchmark::RunSpecifiedBenchmarks(display ? display : g_display.get());
    benchmark::Shutdown();
    g_report->flush();
    // Exit status 1 when writing the report failed.
    return g_report->good() ? 0 : 1;
}

QuietOutput::QuietOutput() {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    // If /dev/null cannot be opened, the output stays where it was.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, 1);
        ::close(null);
    }
}

QuietOutput::~QuietOutput() {
    // Flushed before the restore so what was printed while quiet still goes to /dev/null.
    std::cout.flush();
    std::fflush(stdout);
    if (saved_ >= 0) {
        ::dup2(saved_, 1);
        ::close(saved_);
    }
}

} // namespace bench
