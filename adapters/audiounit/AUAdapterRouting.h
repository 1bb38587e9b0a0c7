#pragma once

#include <cstdint>

#include "sdk/audiounit/CoreAudioTypes.h"

// How the host's channel buffers meet the effect's channel pointers on the render path.
// Nothing here allocates.
namespace AUAdapterRouting {

// Channels per bus handed to the effect, and the size of its input pointer array.
constexpr int32_t kMaxChannels = 8;
constexpr int32_t kInputPointers = 16;

// The data of buffer `index` of a list; null when the list is missing or has no such buffer.
float* bufferData(const AudioBufferList* list, int32_t index);

// Fills the effect's kInputPointers input pointers. Main channel k < I, with I the main list's
// buffer count (at most kMaxChannels), reads main buffer map[k]; key channel k (pointer I + k)
// reads key buffer map[k] for as long as the key list has that buffer. Every other pointer reads
// `silence`. Answers I (0 without a main list).
int32_t routeInputs(const AudioBufferList* main, const AudioBufferList* key, const int32_t* map,
                    float* silence, float** inputs);

// Copies `frames` frames of output bus `bus` (bus buffers laid out bus by bus, `stride` per bus)
// into the host's buffers: host buffer map[j] receives bus buffer bus x stride + j. The map is
// used only when it places every channel of the list inside it; host buffers with no bus buffer
// behind them receive zeros.
void copyBusToHost(float* const* busBuffers, int32_t busBufferCount, int32_t stride, int32_t bus,
                   const int32_t* map, AudioBufferList& host, uint32_t frames);

} // namespace AUAdapterRouting
