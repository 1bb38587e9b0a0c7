/*
 * Routes between the host's AudioBufferLists and the effect's channel pointer arrays on the render
 * path, indexing buffers through channel maps. A channel with no buffer falls back to the silence
 * buffer on input and to zeros on output.
 */
#include "adapters/audiounit/AUAdapterRouting.h"

#include <cstring>

namespace AUAdapterRouting {

float* bufferData(const AudioBufferList* list, int32_t index) {
    if (list == nullptr || index < 0 || static_cast<UInt32>(index) >= list->mNumberBuffers) return nullptr;
    return static_cast<float*>(list->mBuffers[index].mData);
}

int32_t routeInputs(const AudioBufferList* main, const AudioBufferList* key, const int32_t* map,
                    float* silence, float** inputs) {
    // Every pointer starts at silence, so channels without a source buffer read silence rather
    // than null.
    for (int32_t i = 0; i < kInputPointers; ++i)
        inputs[i] = silence;
    const int32_t mainCount = main == nullptr ? 0
                                              : (main->mNumberBuffers < static_cast<UInt32>(kMaxChannels)
                                                     ? static_cast<int32_t>(main->mNumberBuffers)
                                                     : kMaxChannels);
    for (int32_t k = 0; k < mainCount; ++k)
        if (float* data = bufferData(main, map[k])) inputs[k] = data;
    if (key != nullptr) {
        // Key channels follow the main channels, at mainCount + k. The loop stops at the first map
        // entry outside the key list.
        for (int32_t k = 0; k < mainCount && map[k] >= 0 && static_cast<UInt32>(map[k]) < key->mNumberBuffers;
             ++k)
            if (float* data = bufferData(key, map[k])) inputs[mainCount + k] = data;
    }
    return mainCount;
}

namespace {

// A map that sends some channel of a list of `count` buffers outside it (the map of a bus with
// another channel count) is not used.
bool mapFits(const int32_t* map, int32_t count) {
    if (map == nullptr) return false;
    // Only the first count entries, at most kMaxChannels, are checked.
    for (int32_t j = 0; j < count && j < kMaxChannels; ++j)
        if (map[j] < 0 || map[j] >= count) return false;
    return true;
}

} // namespace

void copyBusToHost(float* const* busBuffers, int32_t busBufferCount, int32_t stride, int32_t bus,
                   const int32_t* map, AudioBufferList& host, uint32_t frames) {
    const auto count = static_cast<int32_t>(host.mNumberBuffers);
    const bool useMap = mapFits(map, count);
    for (int32_t j = 0; j < count; ++j) {
        const int32_t target = useMap && j < kMaxChannels ? map[j] : j;
        AudioBuffer& buffer = host.mBuffers[target];
        if (buffer.mData == nullptr) continue;
        // The copy is capped by the host buffer's size, so a short host buffer takes fewer frames
        // than asked.
        const uint32_t room = static_cast<uint32_t>(buffer.mDataByteSize / sizeof(float));
        const size_t bytes = sizeof(float) * (frames < room ? frames : room);
        // With stride 2, channel 0 of bus 1 reads bus buffer 2. Host channels beyond the stride or
        // past busBufferCount are zeroed.
        const int64_t source = static_cast<int64_t>(bus) * stride + j;
        const float* from = j < stride && source < busBufferCount ? busBuffers[source] : nullptr;
        if (from != nullptr)
            std::memcpy(buffer.mData, from, bytes);
        else
            std::memset(buffer.mData, 0, bytes);
    }
}

} // namespace AUAdapterRouting
