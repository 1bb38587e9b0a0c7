/*
 * Implements the audio unit base's lifecycle, scope and element lookup, stream-format checks,
 * parameter routing, presets, host callbacks and property listeners. Elements are created only
 * once, from the counts given to the constructor. DoInitialize creates them, runs the subclass
 * Initialize, then allocates I/O buffers sized by the maximum frames per slice. DoCleanup runs the
 * subclass Cleanup and frees those buffers. Parameter requests resolve the scope and element and
 * defer to the element. Property listeners live in a vector under a recursive mutex, and
 * PropertyChanged calls them synchronously on the caller's thread.
 */
#include "sdk/audiounit/base/AUBase.h"

#include <algorithm>

// The scopes are bound to this unit here, but no elements exist until CreateElements runs from
// PostConstructor or DoInitialize, so the counts are only stored for now.
AUBase::AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements)
    : ComponentBase(inInstance), mInitialNumInputs(numInputElements), mInitialNumOutputs(numOutputElements) {
    mGlobalScope.Initialize(this, kAudioUnitScope_Global);
    mInputScope.Initialize(this, kAudioUnitScope_Input);
    mOutputScope.Initialize(this, kAudioUnitScope_Output);
    mCurrentPreset.presetName = CFSTR("Untitled");
}

AUBase::~AUBase() {
    if (mCurrentPreset.presetName != nullptr) CFRelease(mCurrentPreset.presetName);
}

// Lifecycle ----------------------------------------------------------------------------------

void AUBase::CreateElements() {
    // The flag makes this idempotent, so DoInitialize and ReallocateBuffers can call it without
    // rebuilding elements. The global scope gets exactly one element.
    if (mElementsCreated) return;
    mGlobalScope.SetNumberOfElements(1);
    mInputScope.SetNumberOfElements(mInitialNumInputs);
    mOutputScope.SetNumberOfElements(mInitialNumOutputs);
    mElementsCreated = true;
}

// The element number is ignored. Input and output scopes get I/O elements, which GetInput and
// GetOutput cast back to, and every other scope gets a plain element.
std::unique_ptr<AUElement> AUBase::CreateElement(AudioUnitScope inScope, AudioUnitElement) {
    switch (inScope) {
    case kAudioUnitScope_Input:
        return std::make_unique<AUInputElement>(*this);
    case kAudioUnitScope_Output:
        return std::make_unique<AUOutputElement>(*this);
    default:
        return std::make_unique<AUElement>(*this);
    }
}

// Unknown scopes are ignored and the global scope keeps its single element, so only input and
// output bus counts change. The count itself is not checked here.
void AUBase::SetBusCount(AudioUnitScope inScope, UInt32 inCount) {
    if (AUScope* scope = GetScope(inScope); scope != nullptr && inScope != kAudioUnitScope_Global)
        scope->SetNumberOfElements(inCount);
}

// Elements must exist before the subclass Initialize sees them. mInitialized is set before
// allocating so that DoCleanup, which returns early when uninitialized, can undo a failed
// allocation. A second call while initialized returns noErr and does nothing.
OSStatus AUBase::DoInitialize() {
    if (mInitialized) return noErr;
    CreateElements();
    OSStatus status = Initialize();
    if (status != noErr) return status;
    mInitialized = true;
    status = ReallocateBuffers();
    if (status != noErr) DoCleanup();
    return status;
}

void AUBase::DoCleanup() {
    if (!mInitialized) return;
    Cleanup();
    mInitialized = false;
    DeallocateIOBuffers();
}

// Sizes every input and output buffer to the current maximum frames. The first failure is returned
// at once, and the elements before it keep their buffers.
OSStatus AUBase::ReallocateBuffers() {
    CreateElements();
    for (AUScope* scope : {&mInputScope, &mOutputScope}) {
        for (UInt32 i = 0; i < scope->GetNumberOfElements(); ++i) {
            const OSStatus status = scope->GetIOElement(i)->AllocateBuffer(mMaxFramesPerSlice);
            if (status != noErr) return status;
        }
    }
    return noErr;
}

void AUBase::DeallocateIOBuffers() {
    for (AUScope* scope : {&mInputScope, &mOutputScope})
        for (UInt32 i = 0; i < scope->GetNumberOfElements(); ++i)
            scope->GetIOElement(i)->DeallocateBuffer();
}

// The new maximum is stored even when reallocation fails, and listeners hear of the change either
// way. While the unit is uninitialized, DoInitialize sizes the buffers later.
OSStatus AUBase::SetMaxFramesPerSlice(UInt32 nFrames) {
    mMaxFramesPerSlice = nFrames;
    OSStatus status = noErr;
    if (mInitialized) status = ReallocateBuffers();
    PropertyChanged(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0);
    return status;
}

// Scopes and elements ------------------------------------------------------------------------

AUScope* AUBase::GetScope(AudioUnitScope inScope) {
    // Only the three standard scopes exist; any other scope value yields null, which the lookups
    // below pass on.
    switch (inScope) {
    case kAudioUnitScope_Global:
        return &mGlobalScope;
    case kAudioUnitScope_Input:
        return &mInputScope;
    case kAudioUnitScope_Output:
        return &mOutputScope;
    default:
        return nullptr;
    }
}

AUElement* AUBase::GetElement(AudioUnitScope inScope, AudioUnitElement inElement) {
    AUScope* scope = GetScope(inScope);
    return scope != nullptr ? scope->GetElement(inElement) : nullptr;
}

AUIOElement* AUBase::GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement) {
    AUScope* scope = GetScope(inScope);
    return scope != nullptr ? scope->GetIOElement(inElement) : nullptr;
}

AUInputElement* AUBase::GetInput(AudioUnitElement inElement) {
    // The cast holds for elements made by the base CreateElement, whose input case builds an
    // AUInputElement. GetOutput relies on the output case in the same way.
    return static_cast<AUInputElement*>(mInputScope.GetIOElement(inElement));
}

AUOutputElement* AUBase::GetOutput(AudioUnitElement inElement) {
    return static_cast<AUOutputElement*>(mOutputScope.GetIOElement(inElement));
}

// Formats -----------------------------------------------------------------------------------

bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement, const AudioStreamBasicDescription& format) {
    // The negated comparison also rejects a NaN sample rate. Only linear PCM with one frame per
    // packet and 1 to kMaxChannelsPerElement channels gets past this test.
    if (format.mFormatID != kAudioFormatLinearPCM || !(format.mSampleRate > 0.0) ||
        format.mSampleRate > 1.0e7 || format.mChannelsPerFrame < 1 ||
        format.mChannelsPerFrame > kMaxChannelsPerElement || format.mFramesPerPacket != 1)
        return false;
    // Samples of one to eight bytes: the buffers of any valid format can be allocated.
    const bool interleaved = (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    // Interleaved frames hold one sample per channel, while non-interleaved buffers hold one
    // sample per frame. Interleaved stereo with 8 bytes per frame gives 4 bytes per sample and
    // passes. 5 bytes per frame fails the remainder test. 0 bytes per frame passes the remainder
    // test but yields 0 bytes per sample and fails.
    const UInt32 channelsPerFrame = interleaved ? format.mChannelsPerFrame : 1;
    if (format.mBytesPerFrame % channelsPerFrame != 0) return false;
    const UInt32 bytesPerSample = format.mBytesPerFrame / channelsPerFrame;
    return bytesPerSample >= 1 && bytesPerSample <= 8;
}

OSStatus AUBase::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                    const AudioStreamBasicDescription&,
                                    const AudioStreamBasicDescription& inNewFormat) {
    // The previous format is unused. A missing scope and a missing element both end as
    // kAudioUnitErr_InvalidElement here, unlike GetParameter, which tells them apart.
    AUIOElement* element = GetIOElement(inScope, inElement);
    if (element == nullptr) return kAudioUnitErr_InvalidElement;
    return element->SetStreamFormat(inNewFormat);
}

UInt32 AUBase::SupportedNumChannels(const AUChannelInfo** outInfo) {
    // Zero with a null list means any channel count is accepted, and the out pointer may be null.
    if (outInfo != nullptr) *outInfo = nullptr;
    return 0;
}

// Parameters ---------------------------------------------------------------------------------

OSStatus AUBase::DispatchGetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                      AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
    // A null destination is rejected here because the virtual GetParameter takes a reference.
    if (outValue == nullptr) return kAudio_ParamError;
    return GetParameter(inID, inScope, inElement, *outValue);
}

OSStatus AUBase::DispatchSetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                      AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                      UInt32 inBufferOffsetInFrames) {
    return SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames);
}

OSStatus AUBase::DispatchScheduleParameters(const AudioUnitParameterEvent* inEvents, UInt32 inNumEvents) {
    // A null array is accepted only with zero events, which succeed with nothing done.
    if (inEvents == nullptr && inNumEvents > 0) return kAudio_ParamError;
    // Events apply in order and the first failure stops the loop, so the events before it stay
    // applied.
    for (UInt32 i = 0; i < inNumEvents; ++i) {
        const AudioUnitParameterEvent& event = inEvents[i];
        // This unit cannot ramp: only immediate changes are taken.
        if (event.eventType != kParameterEvent_Immediate) return kAudio_UnimplementedError;
        const OSStatus status =
            SetParameter(event.parameter, event.scope, event.element, event.eventValues.immediate.value,
                         event.eventValues.immediate.bufferOffset);
        if (status != noErr) return status;
    }
    return noErr;
}

OSStatus AUBase::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              AudioUnitParameterValue& outValue) {
    AUElement* element = GetElement(inScope, inElement);
    // Looks the scope up again to tell an unknown scope from a missing element in a known scope.
    if (element == nullptr)
        return GetScope(inScope) == nullptr ? kAudioUnitErr_InvalidScope : kAudioUnitErr_InvalidElement;
    return element->GetParameter(inID, outValue);
}

OSStatus AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                              AudioUnitParameterValue inValue, UInt32) {
    AUElement* element = GetElement(inScope, inElement);
    if (element == nullptr)
        return GetScope(inScope) == nullptr ? kAudioUnitErr_InvalidScope : kAudioUnitErr_InvalidElement;
    return element->SetParameter(inID, inValue);
}

// By default no parameter has info or value strings; a subclass that publishes parameters
// overrides both.
OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

// State and presets --------------------------------------------------------------------------

OSStatus AUBase::SaveState(CFPropertyListRef*) {
    // Until a subclass overrides them, these defaults leave class info and factory presets
    // unsupported.
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::RestoreState(CFPropertyListRef) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetPresets(CFArrayRef*) const {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::NewFactoryPresetSet(const AUPreset&) {
    return kAudioUnitErr_InvalidPropertyValue;
}

OSStatus AUBase::NewCustomPresetSet(const AUPreset& inNewCustomPreset) {
    // A custom preset becomes current through the same name checks and retain as a factory preset.
    return SetAFactoryPresetAsCurrent(inNewCustomPreset);
}

OSStatus AUBase::SetAFactoryPresetAsCurrent(const AUPreset& inPreset) {
    CFStringRef name = inPreset.presetName;
    // A name that is not a string is refused before anything changes, so the current preset is
    // kept.
    if (name != nullptr && CFGetTypeID(name) != CFStringGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    if (name == nullptr) name = CFSTR("Untitled");
    // Retaining before releasing keeps the name alive when the caller passes the current preset's
    // own name.
    CFRetain(name);
    if (mCurrentPreset.presetName != nullptr) CFRelease(mCurrentPreset.presetName);
    mCurrentPreset = {inPreset.presetNumber, name};
    return noErr;
}

// Host callbacks ------------------------------------------------------------------------------

OSStatus AUBase::CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo) const {
    // Each host call reads the callbacks into a local copy and returns kAudio_ParamError when the
    // host gave no procedure, so unit code can call it whether or not a host supplied one.
    const HostCallbackInfo info = mHostCallbackInfo;
    if (info.beatAndTempoProc == nullptr) return kAudio_ParamError;
    return info.beatAndTempoProc(info.hostUserData, outCurrentBeat, outCurrentTempo);
}

OSStatus AUBase::CallHostMusicalTimeLocation(UInt32* outDeltaSampleOffsetToNextBeat,
                                             Float32* outTimeSigNumerator, UInt32* outTimeSigDenominator,
                                             Float64* outCurrentMeasureDownBeat) const {
    const HostCallbackInfo info = mHostCallbackInfo;
    if (info.musicalTimeLocationProc == nullptr) return kAudio_ParamError;
    return info.musicalTimeLocationProc(info.hostUserData, outDeltaSampleOffsetToNextBeat,
                                        outTimeSigNumerator, outTimeSigDenominator,
                                        outCurrentMeasureDownBeat);
}

OSStatus AUBase::CallHostTransportState(Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                        Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                        Float64* outCycleStartBeat, Float64* outCycleEndBeat) const {
    const HostCallbackInfo info = mHostCallbackInfo;
    if (info.transportStateProc == nullptr) return kAudio_ParamError;
    return info.transportStateProc(info.hostUserData, outIsPlaying, outTransportStateChanged,
                                   outCurrentSampleInTimeLine, outIsCycling, outCycleStartBeat,
                                   outCycleEndBeat);
}

// Listeners ----------------------------------------------------------------------------------

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                     void* inRefCon) {
    // Null procedures are refused but duplicates are not, so a registration added twice is called
    // twice.
    if (inProc == nullptr) return kAudio_ParamError;
    std::lock_guard<std::recursive_mutex> guard(mPropertyListenerLock);
    mPropertyListeners.push_back({inID, inProc, inRefCon});
    return noErr;
}

OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                        void* inRefCon, bool matchRefCon) {
    std::lock_guard<std::recursive_mutex> guard(mPropertyListenerLock);
    // Removes every match, so duplicate registrations all go at once. Removing one that is absent
    // still returns noErr.
    std::erase_if(mPropertyListeners, [&](const PropertyListener& l) {
        return l.id == inID && l.proc == inProc && (!matchRefCon || l.refCon == inRefCon);
    });
    return noErr;
}

void AUBase::PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement) {
    // The lock is recursive, so a listener called while it is held can add or remove listeners on
    // the same thread without deadlock.
    std::lock_guard<std::recursive_mutex> guard(mPropertyListenerLock);
    // A listener may add or remove listeners: walk a copy and skip those removed meanwhile.
    const std::vector<PropertyListener> snapshot = mPropertyListeners;
    for (const PropertyListener& listener : snapshot) {
        if (listener.id != inID) continue;
        // A snapshot entry is called only while an entry with the same property, procedure and
        // reference still exists, so one removed by an earlier listener is skipped.
        const bool present =
            std::any_of(mPropertyListeners.begin(), mPropertyListeners.end(), [&](const auto& l) {
                return l.id == listener.id && l.proc == listener.proc && l.refCon == listener.refCon;
            });
        // Each listener receives this unit's component instance along with the property, scope and
        // element.
        if (present) listener.proc(listener.refCon, GetComponentInstance(), inID, inScope, inElement);
    }
}
