#pragma once

#include <cstddef>
#include <memory>

#include "sdk/audiounit/CoreAudioTypes.h"

// The buffers of one input or output element: owned sample memory for the maximum block, and a
// buffer list that points either at it or at buffers someone else owns (the host's, or an
// input's when processing in place). Nothing here allocates after Allocate.
class AUBufferList {
public:
    // One buffer per channel (non-interleaved) or one buffer for all (interleaved), each of
    // frames x bytesPerFrame bytes. Sizes are computed in 64 bits; a size that does not fit
    // answers kAudio_MemFullError and leaves nothing allocated.
    OSStatus Allocate(UInt32 buffers, UInt32 channelsPerBuffer, UInt32 bytesPerFrame, UInt32 frames);
    void Deallocate();
    bool IsAllocated() const { return mMemory != nullptr; }
    UInt32 GetAllocatedFrames() const { return mFrames; }
    UInt32 GetBufferCount() const { return mBuffers; }

    // Points the list at the owned memory for nFrames (at most the allocated frames).
    AudioBufferList& PrepareBuffer(UInt32 nFrames);
    // Points the list at nothing (null data) for nFrames.
    AudioBufferList& PrepareNullBuffer(UInt32 nFrames);
    // Takes over the buffer pointers and sizes of another list. kAudio_ParamError when it holds
    // more buffers than this list has room for.
    OSStatus SetBufferList(const AudioBufferList& list);
    AudioBufferList& GetBufferList() { return *reinterpret_cast<AudioBufferList*>(mListStorage.get()); }
    bool HasList() const { return mListStorage != nullptr; }

    // Bytes for an AudioBufferList of n buffers.
    static size_t ListSize(UInt32 buffers);

private:
    std::unique_ptr<std::byte[]> mMemory;
    std::unique_ptr<std::byte[]> mListStorage;
    UInt32 mBuffers = 0;
    UInt32 mChannelsPerBuffer = 0;
    UInt32 mBytesPerFrame = 0;
    UInt32 mFrames = 0;
};
