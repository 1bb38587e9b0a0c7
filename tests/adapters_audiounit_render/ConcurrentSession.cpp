/*
 * Runs one host session in which a render thread renders blocks and sends MIDI controllers while
 * the main thread changes parameters, state, presets and MIDI learn. The main thread works through
 * nine kinds of actions in turn, from parameter writes to run-loop turns. The render thread fills
 * blocks, timedOut, renderedEveryBlock and outputFinite in the shared Outcome, and the main thread
 * counts its own actions. The atomic actions counter tells the render thread when the main thread
 * has done enough, and finished stops the main loop. The test's beginRenderWork and endRenderWork
 * hooks bracket each block's MIDI and render calls, and the Outcome is read only after the thread
 * has joined.
 */
#include "ConcurrentSession.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "sdk/audiounit/AudioUnitUtilities.h"
#include "sdk/audiounit/MusicDevice.h"

namespace {

constexpr AudioUnitParameterID kMix = 26;
constexpr AudioUnitParameterID kBank = 28;
constexpr AudioUnitParameterID kDiscreteRatio = 6;
constexpr AudioUnitParameterID kOpticalThreshold = 2;
constexpr UInt32 kControlChange = 0xB0;

// A host's listener on every parameter; it only counts.
class CountingListener {
public:
    // Registers for value changes of any global parameter of the unit, so host notifications from
    // both threads take part in the session.
    explicit CountingListener(AudioUnit unit) {
        AUEventListenerCreate(&CountingListener::called, this, nullptr, nullptr, 0, 0, &listener_);
        AudioUnitEvent event{};
        event.mEventType = kAudioUnitEvent_ParameterValueChange;
        event.mArgument.mParameter = {unit, kAUParameterListener_AnyParameter, kAudioUnitScope_Global, 0};
        AUEventListenerAddEventType(listener_, nullptr, &event);
    }
    ~CountingListener() { AUListenerDispose(listener_); }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

private:
    static void called(void* self, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue) {
        ++static_cast<CountingListener*>(self)->heard_;
    }
    AUEventListenerRef listener_ = nullptr;
    long heard_ = 0;
};

// Takes a copy of the unit's full state as a property list. The caller releases it, and it is null
// if the unit gave none.
CFPropertyListRef copyState(AudioUnit unit) {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
    return state;
}

} // namespace

ConcurrentSession::Outcome ConcurrentSession::run(RenderHost& host) {
    Outcome outcome;
    const AudioUnit unit = host.unit();
    TQEffectInterface* effect = host.effect();
    auto* midi = dynamic_cast<TQMidiInterface*>(effect);
    CountingListener listener(unit);
    // The state is copied before any thread starts, so the main thread can restore a known state
    // again and again.
    CFPropertyListRef savedState = copyState(unit);

    // Controller 7 learns Mix before the render thread starts.
    if (midi != nullptr) midi->setMidiLearn(true);
    effect->beginEdit(static_cast<int32_t>(kMix));

    std::atomic<bool> finished{false};
    std::atomic<int> actions{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // The thread keeps going until it has rendered the requested blocks and the main thread has
    // done its actions. The deadline only applies once the blocks are done.
    std::thread render([&] {
        int block = 0;
        for (; block < blocks || actions.load() < mainThreadActions; ++block) {
            if (block >= blocks && std::chrono::steady_clock::now() > deadline) {
                outcome.timedOut = true;
                break;
            }
            // Past the end of the signal the inputs start again, so that the kernel keeps working.
            for (InputSource* source : {&host.main, &host.key})
                if (!source->channels.empty() && source->position + frames > source->channels[0].size())
                    source->position = 0;
            // The hooks enclose only the MIDI and render calls, so the output checks after them
            // are not counted.
            beginRenderWork();
            // Controller 7 sweeps from 0 to 127 while controller 21 runs the opposite way.
            const UInt32 value = static_cast<UInt32>(block % 128);
            MusicDeviceMIDIEvent(unit, kControlChange, 7, value, 0);
            MusicDeviceMIDIEvent(unit, kControlChange, 21, 127 - value, 0);
            const bool rendered = host.render(frames) == noErr;
            endRenderWork();
            if (!rendered) outcome.renderedEveryBlock = false;
            // Every frame of both output channels is checked for NaN or infinity.
            for (UInt32 n = 0; n < frames; ++n)
                if (!std::isfinite(host.out(0)[n]) || !std::isfinite(host.out(1)[n]))
                    outcome.outputFinite = false;
        }
        outcome.blocks = block;
        finished.store(true);
    });

    for (int step = 0; !finished.load(); ++step) {
        // v cycles through 0.0 to 0.9 in steps of 0.1.
        const auto v = static_cast<AudioUnitParameterValue>(step % 10) / 10.0f;
        switch (step % 9) {
        case 0:
            AudioUnitSetParameter(unit, kMix, kAudioUnitScope_Global, 0, v, 0);
            break;
        case 1: {
            const AudioUnitParameter ratio{unit, kDiscreteRatio, kAudioUnitScope_Global, 0};
            // This write goes through the parameter API with notification, not directly to the
            // unit, using steps 0 to 5.
            AUParameterSet(nullptr, nullptr, &ratio, static_cast<AudioUnitParameterValue>(step % 6), 0);
            break;
        }
        case 2:
            // The bank toggles between 0 and 1.
            AudioUnitSetParameter(unit, kBank, kAudioUnitScope_Global, 0, static_cast<float>(step % 2), 0);
            break;
        case 3:
            // The property takes the address of the CFPropertyListRef, not the list itself.
            if (savedState != nullptr)
                AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                     &savedState, sizeof savedState);
            break;
        case 4: {
            // Preset numbers cycle from 0 to 30.
            const AUPreset preset{static_cast<SInt32>(step % 31), nullptr};
            AudioUnitSetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                                 sizeof preset);
            break;
        }
        case 5:
            // The user touches a control with learn on: the render thread's next controller 21 takes it.
            if (midi != nullptr) midi->setMidiLearn(step % 2 == 0);
            effect->beginEdit(static_cast<int32_t>(kOpticalThreshold));
            effect->endEdit(static_cast<int32_t>(kOpticalThreshold));
            break;
        case 6:
            effect->setParameter(static_cast<int32_t>(kOpticalThreshold), v, false);
            break;
        case 7:
            effect->notifyHost11();
            effect->notifyHost12();
            break;
        default:
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.001, false);
            break;
        }
        // The counter is published after each action, so the render thread's loop condition sees
        // the progress.
        actions.store(++outcome.mainThreadActions);
    }
    // The thread must finish before the Outcome is read or returned.
    render.join();
    // Learn is switched off, and the run loop turns once more so notifications still queued are
    // delivered before the listener is destroyed.
    if (midi != nullptr) midi->setMidiLearn(false);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false);
    if (savedState != nullptr) CFRelease(savedState);
    return outcome;
}
