/*
 * Carves the seven work buffers one after another out of a caller's arena, each as a header on an
 * 8-byte boundary followed directly by its float data, with one cursor advancing through all of
 * them.
 */
#include "product/dsp/WorkBuffers.h"

#include <cstddef>

namespace VelmoranMC::Kernel {

namespace {

WorkBuffer* placeBuffer(std::byte*& cursor, int32_t rows, int32_t columns) {
    const auto address = reinterpret_cast<uintptr_t>(cursor);
    // Rounds the cursor up to a multiple of 8: an address ending at 5 modulo 8 moves 3 bytes, and
    // an address that is already aligned moves 0.
    cursor += (8 - address % 8) % 8;
    auto* header = reinterpret_cast<WorkBuffer*>(cursor);
    cursor += sizeof(WorkBuffer);
    header->rows = rows;
    header->columns = columns;
    header->data = reinterpret_cast<float*>(cursor);
    cursor += static_cast<size_t>(rows) * static_cast<size_t>(columns) * sizeof(float);
    return header;
}

} // namespace

bool carveWorkBuffers(void* arena, int32_t channels, int32_t frames, WorkBuffers& buffers) {
    if (!arena) return false;
    auto* cursor = static_cast<std::byte*>(arena);
    buffers.keyIn = placeBuffer(cursor, channels, frames);
    buffers.keyFiltered = placeBuffer(cursor, channels, frames);
    buffers.dry = placeBuffer(cursor, channels, frames);
    buffers.wet = placeBuffer(cursor, channels, frames);
    buffers.opticalSide = placeBuffer(cursor, channels, frames);
    buffers.discreteSide = placeBuffer(cursor, channels, frames);
    // meterSource has two rows whatever the channel count.
    buffers.meterSource = placeBuffer(cursor, 2, frames);
    return true;
}

} // namespace VelmoranMC::Kernel
