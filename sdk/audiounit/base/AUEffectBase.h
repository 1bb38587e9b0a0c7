#pragma once

#include "sdk/audiounit/base/AUBase.h"

// An effect: one input bus and one output bus, a bypass and an in-place flag, and the channel
// configuration check at initialisation.
class AUEffectBase : public AUBase {
public:
    explicit AUEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace = true);

    // Refuses channel counts of input 0 and output 0 that SupportedNumChannels does not list
    // (-1 in a list entry: any count; -1 on both sides: equal counts); without a list the
    // counts must be equal and not 0.
    OSStatus Initialize() override;

    // Bypass (21) and in-place processing (29).
    OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                             UInt32& outDataSize, bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                         void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                         const void* inData, UInt32 inDataSize) override;

    // Without processing of its own the effect passes its input through.
    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inNumberFrames) override;

    virtual bool IsBypassEffect() { return mBypassEffect; }
    virtual void SetBypassEffect(bool inFlag) { mBypassEffect = inFlag; }
    bool ProcessesInPlace() const { return mProcessesInPlace; }
    void SetProcessesInPlace(bool inProcessesInPlace) { mProcessesInPlace = inProcessesInPlace; }

protected:
    // When processing in place the output element uses the input's buffers; an output element
    // with room for fewer buffers than the input has is an error.
    OSStatus UseInputBuffersForOutput(AUInputElement& input, AUOutputElement& output);

private:
    bool mBypassEffect = false;
    bool mProcessesInPlace;
};
