/*
 * Allocates a zero-filled byte block 7 bytes larger than the words need and points data_ at its
 * first 8-byte boundary, so raw_ owns the memory while data_ is what callers use.
 */
#include "framework/dsp/TQAlignedWordMemory.h"

#include <new>

TQAlignedWordMemory::TQAlignedWordMemory(int32_t wordCount) {
    if (wordCount <= 0) return;
    // In size_t: the largest word count still fits without wrapping.
    const size_t alignment = static_cast<size_t>(kWordSize) * kAlignmentWords;
    const size_t bytes = static_cast<size_t>(wordCount) * kWordSize + alignment - 1;
    raw_.reset(new (std::nothrow) uint8_t[bytes]());
    if (!raw_) return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw_.get());
    // Rounds up to a multiple of 8: an address ending in 0x5 moves forward by 3.
    const uintptr_t aligned = (address + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    data_ = reinterpret_cast<uint32_t*>(raw_.get() + (aligned - address));
    wordCount_ = wordCount;
}

TQAlignedWordMemory::~TQAlignedWordMemory() = default;
