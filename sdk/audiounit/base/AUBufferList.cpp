/*
 * Manages the sample memory and the buffer list of one bus. All buffers share one allocation, laid
 * out back to back with a stride of the full allocated block, and the AudioBufferList header lives
 * in its own storage. Allocate must run first, because GetBufferList dereferences the list
 * storage. After that, PrepareBuffer, PrepareNullBuffer and SetBufferList only repoint and resize
 * the list entries without allocating.
 */
#include "sdk/audiounit/base/AUBufferList.h"

#include <cstring>

size_t AUBufferList::ListSize(UInt32 buffers) {
    // Always at least one entry, matching the one-element array declared in AudioBufferList; e.g.
    // 2 buffers need the header offset plus two AudioBuffer records.
    const UInt32 entries = buffers > 0 ? buffers : 1;
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * static_cast<size_t>(entries);
}

OSStatus AUBufferList::Allocate(UInt32 buffers, UInt32 channelsPerBuffer, UInt32 bytesPerFrame,
                                UInt32 frames) {
    // Runs first, so a failed allocation leaves the object empty rather than holding old buffers.
    Deallocate();
    size_t bufferBytes = 0;
    size_t totalBytes = 0;
    // Each buffer's size must fit mDataByteSize's 32 bits, and the total must not overflow; e.g. 4
    // bytes times 4096 frames gives 16384 per buffer.
    if (__builtin_mul_overflow(static_cast<size_t>(bytesPerFrame), static_cast<size_t>(frames),
                               &bufferBytes) ||
        __builtin_mul_overflow(bufferBytes, static_cast<size_t>(buffers), &totalBytes) ||
        bufferBytes > 0xFFFFFFFFULL)
        return kAudio_MemFullError;
    // Zero-filled, with at least one byte so the pointer is non-null even for an empty size.
    std::unique_ptr<std::byte[]> memory(new (std::nothrow) std::byte[totalBytes > 0 ? totalBytes : 1]());
    std::unique_ptr<std::byte[]> list(new (std::nothrow) std::byte[ListSize(buffers)]());
    if (memory == nullptr || list == nullptr) return kAudio_MemFullError;
    // The members change only after both allocations have succeeded.
    mMemory = std::move(memory);
    mListStorage = std::move(list);
    mBuffers = buffers;
    mChannelsPerBuffer = channelsPerBuffer;
    mBytesPerFrame = bytesPerFrame;
    mFrames = frames;
    PrepareBuffer(frames);
    return noErr;
}

void AUBufferList::Deallocate() {
    mMemory.reset();
    mListStorage.reset();
    mBuffers = mChannelsPerBuffer = mBytesPerFrame = mFrames = 0;
}

AudioBufferList& AUBufferList::PrepareBuffer(UInt32 nFrames) {
    AudioBufferList& list = GetBufferList();
    // Clamps to the allocated frames, while the stride always uses the full allocation so buffer
    // addresses never move; e.g. 1024 frames of 4 bytes give a 4096-byte stride, and
    // PrepareBuffer(2000) sizes each buffer to 4096 bytes.
    const UInt32 frames = nFrames < mFrames ? nFrames : mFrames;
    const size_t stride = static_cast<size_t>(mBytesPerFrame) * mFrames;
    list.mNumberBuffers = mBuffers;
    for (UInt32 i = 0; i < mBuffers; ++i) {
        list.mBuffers[i].mNumberChannels = mChannelsPerBuffer;
        list.mBuffers[i].mDataByteSize = frames * mBytesPerFrame;
        list.mBuffers[i].mData = mMemory.get() + stride * i;
    }
    return list;
}

// Keeps the counts and sizes but clears the data pointers, so that a later list can supply them.
AudioBufferList& AUBufferList::PrepareNullBuffer(UInt32 nFrames) {
    AudioBufferList& list = GetBufferList();
    list.mNumberBuffers = mBuffers;
    for (UInt32 i = 0; i < mBuffers; ++i) {
        list.mBuffers[i].mNumberChannels = mChannelsPerBuffer;
        list.mBuffers[i].mDataByteSize = nFrames * mBytesPerFrame;
        list.mBuffers[i].mData = nullptr;
    }
    return list;
}

OSStatus AUBufferList::SetBufferList(const AudioBufferList& source) {
    // Copies only pointers and sizes, and refuses lists with more buffers than the header storage
    // was sized for.
    if (mListStorage == nullptr || source.mNumberBuffers > mBuffers) return kAudio_ParamError;
    AudioBufferList& list = GetBufferList();
    list.mNumberBuffers = source.mNumberBuffers;
    std::memcpy(list.mBuffers, source.mBuffers, sizeof(AudioBuffer) * source.mNumberBuffers);
    return noErr;
}
