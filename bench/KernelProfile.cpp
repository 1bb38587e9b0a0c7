#include <cstdio>
#include <cstdlib>

#include "KernelWorkload.h"
#include "ProcessorMode.h"

// Runs the callback a fixed number of times, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect='VelmoranMC::processCallback*' vmc_kernel_profile 2 512 1 200
// then divide the collected instructions by channels-independent frames (block x blocks).
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s channels block compressing(0/1) blocks\n", argv[0]);
        return 2;
    }
    const int channels = std::atoi(argv[1]), block = std::atoi(argv[2]), blocks = std::atoi(argv[4]);
    if (channels < 1 || channels > 8 || block < 1 || blocks < 1) return 2;
    KernelWorkload workload(channels, block, std::atoi(argv[3]) != 0);
    FlushDenormals mode;
    for (int i = 0; i < blocks; ++i)
        workload.processBlock();
    std::printf("%d frames\n", block * blocks);
    return 0;
}
