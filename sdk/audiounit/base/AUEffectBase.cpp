/*
 * Implements an effect with one input bus and one output bus on top of AUBase. Initialize accepts
 * the unit only when the two buses' channel counts fit a SupportedNumChannels entry. BypassEffect
 * and InPlaceProcessing are handled at global scope before anything reaches the base hooks. Render
 * pulls the input, then either hands the input's buffers to the output or copies them, filling
 * with silence where the formats differ.
 */
#include "sdk/audiounit/base/AUEffectBase.h"

#include <cstring>

AUEffectBase::AUEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace)
    : AUBase(inInstance, 1, 1), mProcessesInPlace(inProcessesInPlace) {}

OSStatus AUEffectBase::Initialize() {
    AUInputElement* input = GetInput(0);
    AUOutputElement* output = GetOutput(0);
    if (input == nullptr || output == nullptr) return kAudioUnitErr_InvalidElement;
    const SInt32 inputs = static_cast<SInt32>(input->NumberChannels());
    const SInt32 outputs = static_cast<SInt32>(output->NumberChannels());

    const AUChannelInfo* configurations = nullptr;
    const UInt32 count = SupportedNumChannels(&configurations);
    // Without a table, input and output counts must be equal and non-zero, e.g. 2 to 2 passes
    // while 1 to 2 is refused.
    if (count == 0 || configurations == nullptr)
        return inputs == outputs && outputs != 0 ? OSStatus{noErr}
                                                 : OSStatus{kAudioUnitErr_FormatNotSupported};
    for (UInt32 i = 0; i < count; ++i) {
        const SInt32 in = configurations[i].inChannels;
        const SInt32 out = configurations[i].outChannels;
        // When both counts are negative they act as wildcards: -1/-2 and -2/-1 accept any counts,
        // -1/-1 requires equal counts, and any other negative pair matches nothing.
        if (in < 0 && out < 0) {
            // -1/-2 and -2/-1: anything; -1/-1: equal counts.
            if ((in == -1 && out == -2) || (in == -2 && out == -1)) return noErr;
            if (in == -1 && out == -1 && inputs == outputs) return noErr;
            continue;
        }
        // -1 matches any count on its side; e.g. {1, -1} accepts mono input with any output, while
        // {2, 2} accepts only stereo in and out.
        if ((in == -1 || in == inputs) && (out == -1 || out == outputs)) return noErr;
    }
    return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                       AudioUnitElement inElement, UInt32& outDataSize, bool& outWritable) {
    // Both properties are global-scope UInt32 flags; any other ID or scope goes to the base hook.
    if (inScope == kAudioUnitScope_Global &&
        (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing)) {
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, void* outData) {
    // Both flags read back as exactly 0 or 1.
    if (inScope == kAudioUnitScope_Global) {
        UInt32 value = 0;
        if (inID == kAudioUnitProperty_BypassEffect)
            value = IsBypassEffect() ? 1 : 0;
        else if (inID == kAudioUnitProperty_InPlaceProcessing)
            value = mProcessesInPlace ? 1 : 0;
        else
            return AUBase::GetProperty(inID, inScope, inElement, outData);
        std::memcpy(outData, &value, sizeof value);
        return noErr;
    }
    return AUBase::GetProperty(inID, inScope, inElement, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                   AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    if (inScope == kAudioUnitScope_Global &&
        (inID == kAudioUnitProperty_BypassEffect || inID == kAudioUnitProperty_InPlaceProcessing)) {
        // At least four bytes are required; any non-zero value counts as true.
        if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
        UInt32 value = 0;
        std::memcpy(&value, inData, sizeof value);
        if (inID == kAudioUnitProperty_InPlaceProcessing) {
            // In-place mode can change at any time and takes effect on the next Render.
            mProcessesInPlace = value != 0;
            return noErr;
        }
        const bool bypass = value != 0;
        if (bypass != IsBypassEffect()) {
            // Turning bypass off while initialized resets the unit first, so processing resumes
            // without state left from before the bypass.
            if (!bypass && IsInitialized()) Reset(kAudioUnitScope_Global, 0);
            SetBypassEffect(bypass);
        }
        return noErr;
    }
    return AUBase::SetProperty(inID, inScope, inElement, inData, inDataSize);
}

OSStatus AUEffectBase::UseInputBuffersForOutput(AUInputElement& input, AUOutputElement& output) {
    // No samples move: the output list takes over the input's buffer pointers, and DoRender then
    // routes the data to the host.
    return output.SetBufferList(input.GetBufferList());
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                              UInt32 inNumberFrames) {
    AUInputElement* input = GetInput(0);
    AUOutputElement* output = GetOutput(0);
    if (input == nullptr || output == nullptr) return kAudioUnitErr_InvalidElement;
    // An input with no connection or callback stops the render with NoConnection before anything
    // is pulled.
    if (!input->IsActive()) return kAudioUnitErr_NoConnection;
    OSStatus status = input->PullInput(ioActionFlags, inTimeStamp, 0, inNumberFrames);
    if (status != noErr) return status;
    if (mProcessesInPlace) return UseInputBuffersForOutput(*input, *output);

    AudioBufferList& from = input->GetBufferList();
    AudioBufferList& to = output->GetBufferList();
    // The byte count uses the output frame size, so a copy happens only when both sides have the
    // same frame size.
    const size_t bytes = static_cast<size_t>(inNumberFrames) * output->GetStreamFormat().mBytesPerFrame;
    for (UInt32 i = 0; i < to.mNumberBuffers; ++i) {
        // Output buffers with no matching input buffer, or a frame-size mismatch, are filled with
        // silence instead; e.g. two output buffers fed by one input buffer get the copy and then
        // zeros.
        if (i < from.mNumberBuffers &&
            input->GetStreamFormat().mBytesPerFrame == output->GetStreamFormat().mBytesPerFrame)
            std::memcpy(to.mBuffers[i].mData, from.mBuffers[i].mData, bytes);
        else
            std::memset(to.mBuffers[i].mData, 0, bytes);
    }
    return noErr;
}
