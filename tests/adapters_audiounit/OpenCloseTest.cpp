/*
 * Covers a unit's life cycle as a host sees it: registration from the bundle, exported symbols,
 * instance independence, bus layout and formats, initialisation with channel-pair checks, the
 * classic component entry point, and the main-run-loop timer. Units are opened through
 * UnitInstance. Tests that need the timer pump the main run loop themselves, since the timer fires
 * there. The two timer tests install a transport-state host callback as a probe. One checks that
 * the callback is polled on the main thread even for a unit opened on another thread; the other
 * checks that closing waits for a handler already inside it.
 */
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "HostFixture.h"
#include "sdk/audiounit/internal/ClassicParameters.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the calling thread's run loop in default mode for the whole interval, so that timers
// scheduled on it can fire.
void pumpMainRunLoop(double seconds) {
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false);
}

// Connects the silent input first, and passes a buffer list with null data so that the unit
// supplies its own buffers. The timestamp carries sample time only.
OSStatus renderOnce(AudioUnit unit, Float64 sampleTime, UInt32 frames) {
    connectSilentInput(unit);
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    StereoBufferList buffers;
    return AudioUnitRender(unit, &flags, &timeStamp, 0, frames, buffers.get());
}

} // namespace

TEST(OpenClose, RegistrationComesFromTheBundle) {
    AudioComponent component = productComponent();
    ASSERT_NE(component, nullptr);
    CFStringRef name = nullptr;
    ASSERT_EQ(AudioComponentCopyName(component, &name), noErr);
    // Name and version are read from the registered component. An instance must then report that
    // same component and the product's type, subtype and manufacturer.
    EXPECT_EQ(toStdString(name), "Corvane: Velmoran Mastering Compressor");
    CFRelease(name);
    UInt32 version = 0;
    ASSERT_EQ(AudioComponentGetVersion(component, &version), noErr);
    EXPECT_EQ(version, 66817u);

    UnitInstance unit;
    EXPECT_EQ(AudioComponentInstanceGetComponent(unit), component);
    AudioComponentDescription description{};
    ASSERT_EQ(AudioComponentGetDescription(AudioComponentInstanceGetComponent(unit), &description), noErr);
    EXPECT_EQ(description.componentType, kProductType);
    EXPECT_EQ(description.componentSubType, kProductSubtype);
    EXPECT_EQ(description.componentManufacturer, kProductManufacturer);
}

TEST(OpenClose, BinaryExportsOnlyTheEntryPoints) {
    void* binary = dlopen(VMC_COMPONENT_BUNDLE "/Contents/MacOS/VelmoranMC", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(binary, nullptr) << dlerror();
    EXPECT_NE(dlsym(binary, "AUV2AdapterEntry"), nullptr);
    EXPECT_NE(dlsym(binary, "AUAdapterEntry"), nullptr);
    // The factory function must stay invisible under both its C name and its mangled C++ name.
    EXPECT_EQ(dlsym(binary, "createVelmoranMCEffect"), nullptr);
    EXPECT_EQ(dlsym(binary, "_Z22createVelmoranMCEffectv"), nullptr);
    dlclose(binary);
}

TEST(OpenClose, TwoInstancesAreIndependent) {
    UnitInstance first;
    UnitInstance second;
    ASSERT_NE(first.adapter(), second.adapter());
    EXPECT_NE(first.effect(), second.effect());
    ASSERT_EQ(AudioUnitSetParameter(first, 6, kAudioUnitScope_Global, 0, 4.0f, 0), noErr);
    AudioUnitParameterValue value = -1;
    ASSERT_EQ(AudioUnitGetParameter(second, 6, kAudioUnitScope_Global, 0, &value), noErr);
    // Ratio (id 6) defaults to step 2, and the second unit keeps that after the first is set to 4.
    EXPECT_EQ(value, 2.0f);
    ASSERT_EQ(AudioUnitGetParameter(first, 6, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_EQ(value, 4.0f);

    UInt32 maxFrames = 512;
    ASSERT_EQ(
        setProperty(first, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames),
        noErr);
    ASSERT_EQ(
        getProperty(second, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, maxFrames),
        noErr);
    // getProperty overwrites maxFrames, so 1156 is the second unit's own value, unaffected by the
    // first unit's 512.
    EXPECT_EQ(maxFrames, 1156u);
    // Closing one leaves the other working.
    first.dispose();
    EXPECT_EQ(AudioUnitGetParameter(second, 6, kAudioUnitScope_Global, 0, &value), noErr);
}

TEST(OpenClose, ProductHasStereoMainAndKeyInputsAndOneStereoOutput) {
    UnitInstance unit;
    UInt32 count = 0;
    ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, count),
              noErr);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, count),
              noErr);
    EXPECT_EQ(count, 1u);
    const std::pair<AudioUnitScope, AudioUnitElement> buses[] = {
        {kAudioUnitScope_Input, 0}, {kAudioUnitScope_Input, 1}, {kAudioUnitScope_Output, 0}};
    // The main and key inputs and the output are all stereo, 44100 Hz, non-interleaved float. So
    // mBytesPerFrame is 4, one float per channel buffer.
    for (const auto& [scope, element] : buses) {
        AudioStreamBasicDescription format{};
        ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_StreamFormat, scope, element, format), noErr);
        EXPECT_EQ(format.mChannelsPerFrame, 2u);
        EXPECT_EQ(format.mSampleRate, 44100.0);
        EXPECT_NE(format.mFormatFlags & kAudioFormatFlagIsNonInterleaved, 0u);
        EXPECT_NE(format.mFormatFlags & kAudioFormatFlagIsFloat, 0u);
        EXPECT_EQ(format.mBytesPerFrame, 4u);
    }
    // The product is built for 32 parameters and 2 meters, with 31 factory presets.
    EXPECT_EQ(unit.adapter()->getNumParameters(), 32);
    EXPECT_EQ(unit.adapter()->getNumMeters(), 2);
    UInt32 size = 0;
    ASSERT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                       &size, nullptr),
              noErr);
    // 34 ids, meters included.
    EXPECT_EQ(size, 34 * sizeof(AudioUnitParameterID));
}

TEST(OpenClose, InitializeSetsUpTheEffectAndNamesTheOutputBus) {
    UnitInstance unit;
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(unit.effect()->getNumInputChannels(), 2);
    EXPECT_EQ(unit.effect()->getNumOutputChannels(), 2);
    // Matches the maximum frames per slice that an untouched unit reports, 1156.
    EXPECT_EQ(unit.effect()->getBlockSize(), 1156);
    EXPECT_EQ(unit.effect()->getSampleRate(), 44100.0f);
    CFStringRef name = nullptr;
    ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 0, name),
              noErr);
    EXPECT_EQ(toStdString(name), "Stereo Out");
    CFRelease(name);
    // Initialising again re-applies the environment.
    EXPECT_EQ(AudioUnitUninitialize(unit), noErr);
    EXPECT_EQ(AudioUnitInitialize(unit), noErr);
}

TEST(OpenClose, InitializeRefusesChannelPairsTheEffectDoesNotTake) {
    UnitInstance unit;
    AudioStreamBasicDescription format{};
    ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format),
              noErr);
    format.mChannelsPerFrame = 2;
    AudioStreamBasicDescription mono = format;
    mono.mChannelsPerFrame = 1;
    // 2 in, 1 out is not offered (1-1, 1-2 and 2-2 are).
    ASSERT_EQ(setProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, mono),
              noErr);
    EXPECT_EQ(AudioUnitInitialize(unit), kAudioUnitErr_FormatNotSupported);
    // Making the input mono too gives 1 in, 1 out, an offered pair, so initialisation succeeds and
    // the effect sees one channel each way.
    ASSERT_EQ(setProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, mono),
              noErr);
    EXPECT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(unit.effect()->getNumInputChannels(), 1);
    EXPECT_EQ(unit.effect()->getNumOutputChannels(), 1);

    // Room for exactly three pairs. The returned size must confirm that three were written, in the
    // order 1-1, 1-2, 2-2.
    std::vector<AUChannelInfo> pairs(3);
    UInt32 size = static_cast<UInt32>(pairs.size() * sizeof(AUChannelInfo));
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                                   pairs.data(), &size),
              noErr);
    ASSERT_EQ(size, 3 * sizeof(AUChannelInfo));
    EXPECT_EQ(pairs[0].inChannels, 1);
    EXPECT_EQ(pairs[0].outChannels, 1);
    EXPECT_EQ(pairs[1].inChannels, 1);
    EXPECT_EQ(pairs[1].outChannels, 2);
    EXPECT_EQ(pairs[2].inChannels, 2);
    EXPECT_EQ(pairs[2].outChannels, 2);
}

TEST(OpenClose, ClassicEntryServesTheSameUnit) {
    void* binary = dlopen(VMC_COMPONENT_BUNDLE "/Contents/MacOS/VelmoranMC", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(binary, nullptr) << dlerror();
    auto entry = reinterpret_cast<ComponentRoutine>(dlsym(binary, "AUAdapterEntry"));
    ASSERT_NE(entry, nullptr);
    const AudioComponentDescription description{kProductType, kProductSubtype, kProductManufacturer, 0, 0};
    // Registers the bundle's classic entry point as a separate component. Its instances must
    // behave like the main one: two input elements, 2.6 rounded to step 3, meter id 32 refused,
    // and selector support answered.
    AudioComponent component =
        AudioComponentRegisterClassicEntry(&description, CFSTR("classic"), 66817, entry);
    ASSERT_NE(component, nullptr);
    {
        AudioUnit unit = nullptr;
        ASSERT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
        UInt32 count = 0;
        ASSERT_EQ(getProperty(unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, count), noErr);
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(AudioUnitSetParameter(unit, 6, kAudioUnitScope_Global, 0, 2.6f, 0), noErr);
        AudioUnitParameterValue value = 0;
        EXPECT_EQ(AudioUnitGetParameter(unit, 6, kAudioUnitScope_Global, 0, &value), noErr);
        EXPECT_EQ(value, 3.0f);
        EXPECT_EQ(AudioUnitSetParameter(unit, 32, kAudioUnitScope_Global, 0, 0.5f, 0),
                  kAudioUnitErr_InvalidParameter);
        EXPECT_TRUE(AudioComponentInstanceCanDo(unit, kMusicDeviceMIDIEventSelect));
        EXPECT_FALSE(AudioComponentInstanceCanDo(unit, 0x0200));

        // The version call answers the effect's version, 1.5.1.
        ClassicParameterBlock<0> block;
        // The block is filled as a classic call, with the selector in what and the unit in
        // params[0]. The entry is then invoked directly with the instance's storage.
        block.what = kComponentVersionSelect;
        block.params[0] = reinterpret_cast<long>(unit);
        // The same number as the registered version, 66817.
        EXPECT_EQ(entry(block.get(), GetComponentInstanceStorage(unit)), 66817);
        // A selector the unit does not offer, and a call for an instance that does not exist.
        block.what = 0x0200;
        EXPECT_EQ(entry(block.get(), GetComponentInstanceStorage(unit)), badComponentSelector);
        block.what = kAudioUnitInitializeSelect;
        EXPECT_EQ(entry(block.get(), nullptr), kAudio_ParamError);
        EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
    }
    dlclose(binary);
}

// calls counts transport polls and onMainThread drops to false if any poll runs off the thread
// that built the probe.
TEST(OpenClose, TimerRunsOnTheMainRunLoopEvenForUnitsOpenedElsewhere) {
    struct Probe {
        std::atomic<int> calls{0};
        std::atomic<bool> onMainThread{true};
        pthread_t mainThread = pthread_self();
    } probe;
    HostCallbackInfo callbacks{};
    callbacks.hostUserData = &probe;
    callbacks.transportStateProc = [](void* data, Boolean* playing, Boolean*, Float64*, Boolean*, Float64*,
                                      Float64*) -> OSStatus {
        auto* p = static_cast<Probe*>(data);
        if (!pthread_equal(pthread_self(), p->mainThread)) p->onMainThread = false;
        ++p->calls;
        if (playing != nullptr) *playing = false;
        return noErr;
    };

    std::unique_ptr<UnitInstance> unit;
    // The unit is created, given host callbacks, initialised and rendered on another thread, which
    // then ends.
    std::thread opener([&] {
        unit = std::make_unique<UnitInstance>();
        ASSERT_EQ(
            setProperty(unit->get(), kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, callbacks),
            noErr);
        ASSERT_EQ(AudioUnitInitialize(*unit), noErr);
        // Until the first render the timer only ticks the effect; after it, it polls the host.
        ASSERT_EQ(renderOnce(*unit, 0, 64), noErr);
    });
    opener.join();
    // The render itself asked on its own thread; from here on only the timer asks.
    probe.calls = 0;
    probe.onMainThread = true;
    // The 120 s deadline only bounds a failure; normally the first tick ends the loop.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (probe.calls == 0 && Clock::now() < deadline)
        pumpMainRunLoop(0.02);
    EXPECT_GT(probe.calls.load(), 0);
    EXPECT_TRUE(probe.onMainThread);
    unit.reset();
}

// Closing while the timer's handler runs (here: inside the host's transport callback) waits
// until the handler has finished, however long it takes.
TEST(OpenClose, ClosingWhileTheTimerRunsWaitsForTheHandler) {
    // entered is fulfilled when the first callback starts. signalled makes later callbacks return
    // at once, since a promise can be set only once. handlerDone marks the end of the slow
    // callback.
    struct Probe {
        std::promise<void> entered;
        std::atomic<bool> signalled{false};
        std::atomic<bool> handlerDone{false};
    } probe;
    HostCallbackInfo callbacks{};
    callbacks.hostUserData = &probe;
    callbacks.transportStateProc = [](void* data, Boolean* playing, Boolean*, Float64*, Boolean*, Float64*,
                                      Float64*) -> OSStatus {
        auto* p = static_cast<Probe*>(data);
        if (playing != nullptr) *playing = true;
        // exchange lets exactly one call, the first, take the slow path.
        if (p->signalled.exchange(true)) return noErr;
        p->entered.set_value();
        // Longer than any fixed wait of the closing side would allow.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p->handlerDone = true;
        return noErr;
    };

    auto unit = std::make_unique<UnitInstance>();
    ASSERT_EQ(
        setProperty(unit->get(), kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, callbacks),
        noErr);
    ASSERT_EQ(AudioUnitInitialize(*unit), noErr);
    // A first render starts host polling, so the timer will reach the transport callback.
    ASSERT_EQ(renderOnce(*unit, 0, 64), noErr);

    std::atomic<bool> closed{false};
    std::atomic<bool> handlerDoneWhenClosed{false};
    std::future<void> entered = probe.entered.get_future();
    // The closer waits until the handler is inside the callback, then disposes the unit and
    // records whether the handler had already finished when dispose returned.
    std::thread closer([&] {
        entered.wait();
        EXPECT_EQ(unit->dispose(), noErr);
        handlerDoneWhenClosed = probe.handlerDone.load();
        closed = true;
    });
    // The main thread keeps pumping so the timer's handler runs here while the closer disposes.
    // The loop ends once dispose has returned.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!closed && Clock::now() < deadline)
        pumpMainRunLoop(0.01);
    closer.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(handlerDoneWhenClosed);
    unit.reset();
    // The invalidated timer never calls into the closed unit again.
    pumpMainRunLoop(0.1);
}
