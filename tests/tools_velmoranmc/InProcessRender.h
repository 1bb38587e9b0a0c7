#pragma once

#include "TestAudio.h"

// Renders audio through the product effect and its DSP float host inside this process, in the
// order the Audio Unit adapter follows: attach, sample rate and block size, channel
// configuration and reset; the factory preset; a reset before the first block; then per block
// the start notification, the process call under flush-to-zero with the key channels silent,
// the block-processed call and the end notification.
TestAudio renderInProcess(const TestAudio& input, int outputChannels, int factoryPreset, int blockSize);
