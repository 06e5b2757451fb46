// The main of the benchmark programs that need no set-up of their own.

#include "bench/BenchReport.h"

int main(int argc, char** argv) {
    if (!bench::initialize(argc, argv)) return 1;
    return bench::run();
}
