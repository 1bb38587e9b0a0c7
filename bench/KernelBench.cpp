#include <benchmark/benchmark.h>

#include "KernelWorkload.h"
#include "ProcessorMode.h"
#include "product/dsp/Kernel.h"

namespace {

// The processing callback through the DSP host at 48 kHz. args: channels, host block, settings
// (0 the defaults, 1 the heavy factory preset), input (0 the programme, 1 digital silence).
void BM_Callback(benchmark::State& state) {
    const int block = static_cast<int>(state.range(1));
    KernelWorkload workload(static_cast<int>(state.range(0)), block,
                            state.range(2) != 0 ? KernelWorkload::kHeavyPreset : "", state.range(3) != 0);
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

void callbackArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"ch", "block", "heavy", "silent"});
    for (int heavy : {0, 1}) {
        for (int channels : {1, 2}) {
            for (int block : {32, 64, 512, 4096})
                b->Args({channels, block, heavy, 0});
        }
    }
    for (int channels : {1, 2})
        b->Args({channels, 512, 1, 1});
}

} // namespace

BENCHMARK(BM_Callback)->Apply(callbackArguments);

// The baseline build on the same work, for processors without AVX2 (stereo, block 512).
void BM_CallbackBaseline(benchmark::State& state) {
    VelmoranMC::Kernel::useBaselineInstructionsForTesting(true);
    BM_Callback(state);
    VelmoranMC::Kernel::useBaselineInstructionsForTesting(false);
}

BENCHMARK(BM_CallbackBaseline)
    ->ArgNames({"ch", "block", "heavy", "silent"})
    ->Args({2, 512, 0, 0})
    ->Args({2, 512, 1, 0});

// The cost of oversampling against "Off" on the same work (heavy preset, programme): args
// channels, host block, Oversampling step (0 Off, 1 2x, 2 4x), and the rate as a multiple of 48 kHz
// (the kernel alone at 2 or 4 times the rate, "Off", for the share of the stages). ns_per_frame is
// per host frame: with rate 2 or 4 the block counts as 1/2 or 1/4 as many host frames.
void BM_Oversampled(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(3));
    const int block = static_cast<int>(state.range(1)) * rate;
    KernelWorkload workload(static_cast<int>(state.range(0)), block, KernelWorkload::kHeavyPreset, false,
                            static_cast<int>(state.range(2)), rate);
    FlushDenormals mode;
    for (auto _ : state) {
        workload.processBlock();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        block / rate * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Oversampled)
    ->ArgNames({"ch", "block", "step", "rate"})
    ->ArgsProduct({{1, 2}, {512}, {0, 1, 2}, {1}})
    ->ArgsProduct({{1, 2}, {512}, {0}, {2, 4}});

BENCHMARK_MAIN();
