#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KernelWorkload.h"
#include "ProcessorMode.h"
#include "product/dsp/Kernel.h"

// Runs the callback a fixed number of times, for instruction counts under callgrind. Options
// after the counts: "baseline" runs the baseline build instead of the AVX2 one, "silence" feeds
// digital silence instead of the programme. E.g.
//   valgrind --tool=callgrind --toggle-collect='VelmoranMC::processCallback*' vmc_kernel_profile 2 512 1 200
// and divide the instructions collected by the frames it prints.
int main(int argc, char** argv) {
    bool baseline = false, silent = false, known = argc >= 5;
    for (int i = 5; i < argc; ++i) {
        baseline = baseline || std::strcmp(argv[i], "baseline") == 0;
        silent = silent || std::strcmp(argv[i], "silence") == 0;
        known = known && (std::strcmp(argv[i], "baseline") == 0 || std::strcmp(argv[i], "silence") == 0);
    }
    if (!known) {
        std::fprintf(stderr, "usage: %s channels block heavy(0/1) blocks [baseline] [silence]\n", argv[0]);
        return 2;
    }
    VelmoranMC::Kernel::useBaselineInstructionsForTesting(baseline);
    const int channels = std::atoi(argv[1]), block = std::atoi(argv[2]), blocks = std::atoi(argv[4]);
    if (channels < 1 || channels > 2 || block < 1 || block > 65536 || blocks < 1) return 2;
    KernelWorkload workload(channels, block, std::atoi(argv[3]) != 0 ? KernelWorkload::kHeavyPreset : "",
                            silent);
    FlushDenormals mode;
    for (int i = 0; i < blocks; ++i)
        workload.processBlock();
    std::printf("%d frames\n", block * blocks);
    return 0;
}
