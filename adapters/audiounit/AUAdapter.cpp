/*
 * Bridges one framework effect to the Audio Unit base classes. The constructor has the effect
 * runner create the effect, attaches a host interface to it, lists the factory presets, sizes the
 * buses from the effect's channel answers and starts a main-run-loop timer. The timer reaches the
 * adapter through a reference-counted context, whose flags let `stopTimer` wait out a callout
 * running on another thread. Destruction stops the timer, closes every open editor view and
 * detaches the hosts before the runner, and with it the effect, is released.
 */
#include "adapters/audiounit/AUAdapter.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "adapters/audiounit/AUAdapterHostInterface.h"
#include "adapters/audiounit/AUAdapterTimer.h"
#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/runner/TQEffectFactory.h"
#include "sdk/audiounit/base/AUStatus.h"

// Construction -------------------------------------------------------------------------------

AUAdapter::AUAdapter(AudioComponentInstance inInstance)
    : AUMIDIEffectBase(inInstance, false), parameterLock_(std::make_unique<TQMutex>()) {
    // Channel maps start as identity, so channel i of a bus is channel i of the effect.
    for (int32_t i = 0; i < kMaxChannelsPerBus; ++i)
        inputChannelMap_[i] = outputChannelMap_[i] = i;

    runner_ = std::make_unique<TQEffectRunner>(TQCreateProductEffect());
    effect_ = runner_->effect();
    // The runner owns whatever the product factory returns; a null effect fails the whole
    // instantiation with a thrown status.
    if (effect_ == nullptr) AUThrowStatus(kAudioUnitErr_FailedInitialization);
    // The host interface must exist before `attachHost` below, and the parameter and meter counts
    // are fixed before it so that the interface can check notification indices from the first one
    // on.
    hostInterface_ = std::make_unique<AUAdapterHostInterface>(*runner_, nullptr, this);
    hostVersion_ = 0;
    // The host interface checks indices against N from the first notification on.
    numParameters_ = effect_->getNumParameters() > 0 ? effect_->getNumParameters() : 0;
    numMeters_ = effect_->getNumOutputParameters() > 0 ? effect_->getNumOutputParameters() : 0;
    effect_->attachHost(hostInterface_.get());

    buildFactoryPresetList();
    writeFactoryPresetFiles();

    // The elements must exist before the bus setup below calls `GetInput` and `GetOutput`.
    CreateElements();
    if ((effect_->getFeatureFlags() & kTQFeatureGenerator) != 0)
        setUpGeneratorBuses();
    else
        setUpBusesAndChannels();

    // Parameters take indices 0..N-1 and meters follow them; with 10 parameters and 2 meters, ids
    // 0..11 exist and meter 0 is id 10.
    Globals()->UseIndexedParameters(static_cast<UInt32>(numParameters_ + numMeters_));
    createDisplayEffectIfNeeded();
    buildSupportedChannelList();
    // Started last, so an exception from any earlier step leaves no timer behind.
    startTimer();
}

// The list owns one reference to each name and gives it back here; the destructor calls this too.
void AUAdapter::PresetList::clear() {
    for (const AUPreset& preset : presets_)
        if (preset.presetName != nullptr) CFRelease(preset.presetName);
    presets_.clear();
}

void AUAdapter::buildFactoryPresetList() {
    // A negative count from the effect reads as no presets.
    numFactoryPresets_ = effect_->getNumFactoryPresets() > 0 ? effect_->getNumFactoryPresets() : 0;
    for (int32_t i = 0; i < numFactoryPresets_; ++i) {
        // Zeroed, so a name the effect leaves short is still terminated within its 64 bytes.
        char name[64] = {};
        CFStringRef presetName = nullptr;
        if (factoryPresetToScratch(i, name) >= 0)
            presetName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
        // Covers both a chunk that does not fit (-1) and a name that is not valid UTF-8, so every
        // index gets a name.
        if (presetName == nullptr)
            presetName = CFStringCreateWithCString(kCFAllocatorDefault, "Untitled", kCFStringEncodingUTF8);
        factoryPresets_.add(i, presetName);
    }
}

namespace {

// Copies a format with a new channel count, made non-interleaved: each channel gets its own
// buffer, so a frame holds one sample.
AudioStreamBasicDescription withChannels(const AudioStreamBasicDescription& format, UInt32 channels) {
    AudioStreamBasicDescription result = format;
    // A 32-bit float format gives 4 bytes per frame; a format with no bit depth falls back to 4.
    const UInt32 bytesPerSample = format.mBitsPerChannel / 8 > 0 ? format.mBitsPerChannel / 8 : 4;
    result.mChannelsPerFrame = channels;
    result.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
    result.mBytesPerFrame = bytesPerSample;
    result.mBytesPerPacket = bytesPerSample;
    result.mFramesPerPacket = 1;
    return result;
}

} // namespace

void AUAdapter::setUpBusesAndChannels() {
    const bool keyInput = (effect_->getFeatureFlags() & kTQFeatureKeyInput) != 0;
    // The key input is a second input bus.
    if (keyInput) SetBusCount(kAudioUnitScope_Input, 2);
    AUInputElement* input = GetInput(0);
    AUOutputElement* output = GetOutput(0);
    if (input == nullptr || output == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
    int32_t inputs = static_cast<int32_t>(input->NumberChannels());
    int32_t outputs = static_cast<int32_t>(output->NumberChannels());
    // The host's present channel counts are kept when the effect accepts them.
    if (effect_->setChannelConfig(inputs, outputs)) return;

    // The fallbacks, in order: stereo, mono, then the accepted pair with the fewest channels in
    // total.
    if (effect_->isChannelConfigSupported(2, 2)) {
        inputs = outputs = 2;
    } else if (effect_->isChannelConfigSupported(1, 1)) {
        inputs = outputs = 1;
    } else {
        inputs = outputs = 8;
        // Only a strictly smaller sum replaces the pick, so of (2,1) and (1,2) the first one met,
        // (2,1), stays; input 0 is allowed, output 0 is not.
        for (int32_t in = 7; in >= 0; --in)
            for (int32_t out = 7; out >= 1; --out)
                if (effect_->isChannelConfigSupported(in, out) && in + out < inputs + outputs) {
                    inputs = in;
                    outputs = out;
                }
    }
    // With nothing accepted (the search left 8 in, 8 out), the unit gets no buses at all.
    if (!effect_->setChannelConfig(inputs, outputs)) {
        SetBusCount(kAudioUnitScope_Input, 0);
        SetBusCount(kAudioUnitScope_Output, 0);
        return;
    }
    input->SetStreamFormat(withChannels(input->GetStreamFormat(), static_cast<UInt32>(inputs)));
    if (keyInput) {
        AUInputElement* key = GetInput(1);
        if (key == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
        // The key bus takes the main input's channel count.
        key->SetStreamFormat(withChannels(key->GetStreamFormat(), static_cast<UInt32>(inputs)));
    }
    output->SetStreamFormat(withChannels(output->GetStreamFormat(), static_cast<UInt32>(outputs)));
}

// A generator has an input bus only for a key input, fixed at stereo, and as many stereo output
// buses as the effect reports.
void AUAdapter::setUpGeneratorBuses() {
    if ((effect_->getFeatureFlags() & kTQFeatureKeyInput) == 0) {
        SetBusCount(kAudioUnitScope_Input, 0);
    } else {
        AUInputElement* input = GetInput(0);
        if (input == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
        input->SetStreamFormat(withChannels(input->GetStreamFormat(), 2));
    }
    AUOutputElement* first = GetOutput(0);
    if (first == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
    // Every output bus copies bus 0's format, then gets two channels.
    const AudioStreamBasicDescription sampleType = first->GetStreamFormat();
    const int32_t buses = effect_->getNumOutputBuses();
    SetBusCount(kAudioUnitScope_Output, static_cast<UInt32>(buses > 0 ? buses : 0));
    for (int32_t bus = 0; bus < buses; ++bus) {
        AUOutputElement* output = GetOutput(static_cast<AudioUnitElement>(bus));
        if (output == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
        output->SetStreamFormat(withChannels(sampleType, 2));
    }
}

void AUAdapter::createDisplayEffectIfNeeded() {
    for (int32_t i = 0; i < numParameters_; ++i) {
        char text[64];
        // A display effect is needed once any parameter's value text at 0 cannot be made; the loop
        // stops at the first such parameter.
        if (effect_->getParameterDisplayWithUnitForValue(i, text, 63, 0.0f)) continue;
        // A second instance of the product effect with its own default host, apart from the one
        // that renders.
        displayEffect_.reset(TQCreateProductEffect());
        if (displayEffect_ == nullptr) return;
        displayHostInterface_ = std::make_unique<TQDefaultHostInterface>(displayEffect_.get(), nullptr);
        displayEffect_->attachHost(displayHostInterface_.get());
        return;
    }
}

// Built once: the effect's answers do not change, and every caller then reads the same list.
void AUAdapter::buildSupportedChannelList() {
    bool everySquare = true;
    // Tries 1 in 1 out up to 8 in 8 out, stopping at the first square the effect refuses.
    for (int32_t n = 1; n <= kMaxChannelsPerBus && everySquare; ++n)
        everySquare = effect_->isChannelConfigSupported(n, n);
    numChannelInfos_ = 0;
    // An empty list makes `SupportedNumChannels` report 0 and a null pointer, which the base class
    // reads as any matching count.
    if (everySquare) return;
    // At most 8 times 8 pairs, which the 64 entries always hold.
    for (int16_t in = 1; in <= kMaxChannelsPerBus; ++in)
        for (int16_t out = 1; out <= kMaxChannelsPerBus; ++out)
            if (effect_->isChannelConfigSupported(in, out)) channelInfos_[numChannelInfos_++] = {in, out};
}

UInt32 AUAdapter::SupportedNumChannels(const AUChannelInfo** outInfo) {
    if (outInfo != nullptr) *outInfo = numChannelInfos_ > 0 ? channelInfos_ : nullptr;
    return numChannelInfos_;
}

OSStatus AUAdapter::Version() {
    const TQVersion version = effect_->getVersion();
    // One byte per field: 2.3.1 gives 0x020301; a field above 255 keeps only its low byte.
    return static_cast<OSStatus>(((static_cast<UInt32>(version.major) & 0xFF) << 16) |
                                 ((static_cast<UInt32>(version.minor) & 0xFF) << 8) |
                                 (static_cast<UInt32>(version.bugfix) & 0xFF));
}

TQEditorInterface* AUAdapter::createEditor() {
    return effect_->createEditor();
}

// Timer --------------------------------------------------------------------------------------

const void* AUAdapterTimerContext::retain(const void* info) {
    const_cast<AUAdapterTimerContext*>(static_cast<const AUAdapterTimerContext*>(info))
        ->references.fetch_add(1);
    return info;
}

void AUAdapterTimerContext::release(const void* info) {
    auto* context = const_cast<AUAdapterTimerContext*>(static_cast<const AUAdapterTimerContext*>(info));
    // The last release deletes the context, whether it comes from the adapter or from the timer.
    if (context->references.fetch_sub(1) == 1) delete context;
}

void AUAdapterTimerContext::callout(void*, void* info) {
    auto* context = static_cast<AUAdapterTimerContext*>(info);
    if (context == nullptr) return;
    // Marked running before looking at `stopped`: the destructor sets `stopped` before it
    // looks at the mark, so one of the two always sees the other.
    context->handlerThread.store(pthread_self());
    context->inTimer.store(true);
    // A callout after `stopTimer` has set `stopped` does not touch the adapter.
    if (!context->stopped.load() && context->adapter != nullptr) context->adapter->timerFired();
    context->inTimer.store(false);
}

void AUAdapter::startTimer() {
    timerContext_ = new AUAdapterTimerContext(this);
    // `CFRunLoopTimerCreate` calls `retain` on the info, so the timer holds its own reference
    // besides the adapter's.
    CFRunLoopTimerContext context{0, timerContext_, &AUAdapterTimerContext::retain,
                                  &AUAdapterTimerContext::release, nullptr};
    // The first fire is now, then every 0.04 s; a lambda without captures converts to the plain
    // callback pointer CF needs.
    timer_ = CFRunLoopTimerCreate(
        kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), kTimerInterval, 0, 0,
        [](CFRunLoopTimerRef timer, void* info) { AUAdapterTimerContext::callout(timer, info); }, &context);
    // The host pumps its main run loop; the timer runs there whatever thread opened the unit.
    if (timer_ == nullptr) return;
    // Announcements may come a little late; the loop wakes together with other timers.
    CFRunLoopTimerSetTolerance(timer_, kTimerInterval);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer_, kCFRunLoopCommonModes);
}

bool AUAdapter::isInTimer() const {
    return timerContext_ != nullptr && timerContext_->inTimer.load();
}

void AUAdapter::stopTimer() {
    if (timerContext_ == nullptr) return;
    timerContext_->stopped.store(true);
    // Invalidation removes the timer from every run loop, so no new callout starts after this.
    if (timer_ != nullptr) CFRunLoopTimerInvalidate(timer_);
    // A handler running on another thread finishes before anything it uses goes; on its own
    // thread (the adapter destroyed from inside the handler) there is nothing to wait for.
    while (timerContext_->inTimer.load() &&
           !pthread_equal(timerContext_->handlerThread.load(), pthread_self()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Destruction --------------------------------------------------------------------------------

AUAdapter::~AUAdapter() {
    // The timer goes first, so no callout runs while the members below are torn down.
    stopTimer();
    for (auto& buffer : busBuffers_)
        buffer.reset();

    // Every open view closes its editor while the effect still exists.
    closeViewCallbacks_.closeAll();

    // Each effect is detached while the host interfaces it points at still exist.
    if (effect_ != nullptr) effect_->detachHost();
    if (displayEffect_ != nullptr) displayEffect_->detachHost();

    displayEffect_.reset();

    scratch_.clear();
    scratch_.shrink_to_fit();
    silence_ = {};
    spare_ = {};
    factoryPresets_.clear();
    if (hostName_ != nullptr) CFRelease(hostName_);
    hostName_ = nullptr;
    // Releasing the timer gives up its hold on the context as well.
    if (timer_ != nullptr) CFRelease(timer_);
    timer_ = nullptr;
    // Drops the adapter's reference to the context.
    if (timerContext_ != nullptr) AUAdapterTimerContext::release(timerContext_);
    timerContext_ = nullptr;

    parameterLock_.reset();
    // The DSP host goes before the effect (the runner's order).
    runner_.reset();
    effect_ = nullptr;
    closeViewCallbacks_.clear();
    // The host interfaces go after the effects that used them.
    displayHostInterface_.reset();
    hostInterface_.reset();
}
