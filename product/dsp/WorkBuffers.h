#pragma once

#include <cstdint>

// The kernel's interleaved work buffers, carved from scratch B for each sub-block. Sample n of
// channel k sits at n x C + k.
namespace VelmoranMC::Kernel {

struct WorkBuffer {
    int32_t rows;
    int32_t columns;
    float* data;
};

struct WorkBuffers {
    WorkBuffer* keyIn;        // key input
    WorkBuffer* keyFiltered;  // key input after the sidechain high-pass
    WorkBuffer* dry;          // main input; finally the output
    WorkBuffer* wet;          // the processed audio path
    WorkBuffer* opticalSide;  // optical detector, then gain, then meter source
    WorkBuffer* discreteSide; // discrete detector, then gain
    WorkBuffer* meterSource;  // two values per frame
};

// Lays the seven buffers out in order, each behind its header; the arena must hold
// (6 x channels + 2) x frames + 42 words. Returns false for a missing arena.
bool carveWorkBuffers(void* arena, int32_t channels, int32_t frames, WorkBuffers& buffers);

} // namespace VelmoranMC::Kernel
