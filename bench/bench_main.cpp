/*
 * Registers four groups of benchmarks before handing the command line to Google Benchmark, and
 * returns 1 without running any of them if an argument is left unrecognised.
 */
#include <benchmark/benchmark.h>

void registerWorldBenchmarks();
void registerLabBenchmarks();
void registerLineageBenchmarks();
void registerReferenceBenchmarks();

int main(int argc, char** argv)
{
    registerWorldBenchmarks();
    registerLineageBenchmarks();
    registerReferenceBenchmarks();
    registerLabBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
