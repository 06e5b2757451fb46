#pragma once
// Standard output of a benchmark program carries its report alone, so that a
// program can read `--benchmark_format=json`. What the code under test prints
// (stdio, std::cout, the lines the main run loop drains, the console writer
// threads) goes to standard error instead, for the whole life of the program.

#include <iosfwd>

namespace benchmark {
class BenchmarkReporter;
}

namespace bench {

// First thing in main: reads the benchmark flags (false, after naming it, when one
// is not understood), makes the reporter they ask for and sends file descriptor 1
// to standard error, keeping the original for the report.
bool initialize(int& argc, char** argv);

// The reporter the flags asked for, writing to the report.
benchmark::BenchmarkReporter& displayReporter();

// True when the report is the console table (not JSON or CSV), to which a
// program may add lines of its own.
bool reportIsTable();

// The report itself.
std::ostream& report();

// Runs the benchmarks the flags select through `display` (the reporter the flags
// asked for when null), ends the library and flushes the report; returns the
// exit status for main.
int run(benchmark::BenchmarkReporter* display = nullptr);

// While it lives, what the code under test prints goes nowhere: for a benchmark
// whose steps print a line each, which would flood standard error.
class QuietOutput {
public:
    QuietOutput();
    ~QuietOutput();
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved_ = -1;
};

} // namespace bench
