#include <benchmark/benchmark.h>

#include "KernelWorkload.h"
#include "ProcessorMode.h"

namespace {

// args: channels, host block, settings (0 light, 1 compressing)
void BM_KernelCallback(benchmark::State& state) {
    const int block = static_cast<int>(state.range(1));
    KernelWorkload workload(static_cast<int>(state.range(0)), block, state.range(2) != 0);
    FlushDenormals mode;
    for (auto _ : state) {
        workload.processBlock();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        block * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(block / KernelWorkload::kSampleRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

void kernelArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"ch", "block", "compress"});
    for (int compressing : {0, 1}) {
        for (int channels : {1, 2}) {
            for (int block : {32, 64, 512, 4096})
                b->Args({channels, block, compressing});
        }
    }
}

} // namespace

BENCHMARK(BM_KernelCallback)->Apply(kernelArguments);

BENCHMARK_MAIN();
