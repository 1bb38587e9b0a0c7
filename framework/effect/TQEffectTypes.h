#pragma once

#include <cstdint>
#include <cstring>

#include "framework/platform/TQPlatform.h"

class TQDSPFloatInterface;
class TQEditorInterface;
class TQEffectRegister;
class TQHostInterface;
struct TQMidiEvent;

// The DSP processing callback: context is the array of twelve field pointers of the DSP host;
// inputs hold the main channels followed by the key channels.
using TQProcessCallback = void (*)(void** context, float** inputs, float** outputs, int32_t frames);

// What an effect needs of a DSP platform: a record of 32-bit words.
struct TQDSPResourceRecord {
    static constexpr int32_t kWordCount = 32;
    enum Word : int32_t {
        kRampedValues = 0, // R
        kStaticValues = 1, // S
        kOutputValues = 2, // O
        kSpareValues = 3,  // X
        kScratchA = 4,     // A
        kScratchB = 5,     // B
        kFlags = 6,        // bit 0: transfers use DMA
        kRampPeriod = 7,   // seconds, float
    };
    uint32_t words[kWordCount] = {};

    int32_t getInt(int32_t word) const { return static_cast<int32_t>(words[word]); }
    void setInt(int32_t word, int32_t value) { words[word] = static_cast<uint32_t>(value); }
    float getFloat(int32_t word) const {
        float value;
        std::memcpy(&value, &words[word], sizeof value);
        return value;
    }
    void setFloat(int32_t word, float value) { std::memcpy(&words[word], &value, sizeof value); }
};

// Parameter flags.
enum TQParameterFlag : uint32_t {
    kTQParameterGlobal = 1,  // held once in bank 0, skipped by bank operations
    kTQParameterIndexed = 4, // a two-step parameter shown as a list
};

// Feature flags of getFeatureFlags.
enum TQFeatureFlag : uint32_t {
    // Set in the product's value as it has always been; nothing here reads them, so they change no
    // behaviour and stay reserved.
    kTQFeatureReservedA = 0x2,
    kTQFeatureReservedB = 0x40,
    kTQFeatureNoBypass = 0x8,        // no bypass of its own: no bypass property or button
    kTQFeatureProcessSilence = 0x10, // keeps processing while the input is silent
    kTQFeatureKeyInput = 0x20,       // has a key (side-chain) input bus
    kTQFeatureUndo = 0x80,           // keeps an undo history
    kTQFeatureMidiMapping = 0x200,   // state carries the controller map; the toolbar offers learning
    kTQFeatureGenerator = 0x400,     // no audio input; the toolbar offers all-notes-off
};

// Raw output values (getOutputValueRaw) at which an effect with two gain stages publishes the
// linear gain each stage applies to channels 1 and 2 (1: no reduction), for the format adapters'
// gain-reduction readouts. Lower indices are the effect's own meters.
enum TQStageGainOutput : int32_t {
    kTQOutputStage1Gain = 3, // + channel (0 or 1)
    kTQOutputStage2Gain = 5, // + channel (0 or 1)
};

// Codes of the host interface's NotifyDsp.
enum TQNotification : int32_t {
    kTQNotifyAttach = 0,
    kTQNotifyDetach = 1,
    kTQNotifyParameterChanged = 2,
    kTQNotifyTouchBegin = 3,
    kTQNotifyTouchEnd = 4,
    kTQNotifyTransportStarted = 5,
    kTQNotifyTransportStopped = 6,
    kTQNotifyTempo = 7,
    kTQNotifyBeatPosition = 8,
    kTQNotifyTimeSignature = 9,
    kTQNotifyBypass = 10,
    kTQNotifyResetMeters = 11, // after a reset: meters start again from rest
    kTQNotifyResetLights = 12, // after a reset, and a clicked light: lights (the clip light) go out
    kTQNotifyReset = 13,
    kTQNotifyBlockProcessed = 14,
    kTQNotifyMidiEvent = 15,
    kTQNotifyBlockBegin = 16,
    kTQNotifyBlockEnd = 17,
};

// Four ASCII characters, first character most significant.
constexpr int32_t TQFourCC(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}
