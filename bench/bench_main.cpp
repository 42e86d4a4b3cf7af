#include <benchmark/benchmark.h>

void registerWorldBenchmarks();
void registerLabBenchmarks();

int main(int argc, char** argv)
{
    registerWorldBenchmarks();
    registerLabBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
