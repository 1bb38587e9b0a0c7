#include "product/effect/CoefficientEngine.h"

#include <algorithm>
#include <cmath>

#include "framework/dsp/TQDSPFloatInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQMutex.h"
#include "product/dsp/DSPLayout.h"
#include "product/dsp/InverseSqrt.h"
#include "product/effect/CoefficientUpload.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC {

namespace {

enum Event : uint32_t {
    kEventAttach = 1u << 0,
    kEventReset = 1u << 1,
    kEventMeterReset = 1u << 2,
    kEventClipReset = 1u << 3,
    kEventReadBack = 1u << 4,
    kEventSidechain = 1u << 5,
};

constexpr int32_t kInterpolatorSlots = 4;
constexpr double kNeedleFullScale = 1.485;
constexpr double kOutputLevelScale = 0.725;

uint64_t bit(int32_t index) {
    return uint64_t{1} << index;
}

// A stage's gain as published: never above 1, and 1 for anything that is not a gain.
float publishedGain(double gain) {
    return gain > 0.0 && gain < 1.0 ? static_cast<float>(gain) : 1.0f;
}

} // namespace

CoefficientEngine::CoefficientEngine(TQEffectInterface& effect, TQMutex& mutex)
    : effect_(effect), mutex_(mutex), interpolator_(kInterpolatorSlots) {}

// Notifications -------------------------------------------------------------------------------

void CoefficientEngine::handleNotification(int32_t code, int32_t index) {
    switch (code) {
    case kTQNotifyAttach:
        computeEvents_.fetch_or(kEventAttach);
        break;
    case kTQNotifyParameterChanged:
        if (index < 0 || index >= kNumParameters) return;
        computeParameters_.fetch_or(bit(index));
        break;
    case kTQNotifyBypass:
        computeParameters_.fetch_or(bit(kHardwireBypass));
        break;
    case kTQNotifyResetMeters:
        computeEvents_.fetch_or(kEventMeterReset);
        break;
    case kTQNotifyResetLights:
        computeEvents_.fetch_or(kEventClipReset);
        break;
    case kTQNotifyReset:
        computeEvents_.fetch_or(kEventReset);
        break;
    default:
        return;
    }
    service(nullptr);
}

void CoefficientEngine::uploadToDSP(TQDSPFloatInterface* dsp, int32_t code, int32_t) {
    if (dsp == nullptr) return;
    if (code == kTQNotifyBlockProcessed) uploadEvents_.fetch_or(kEventReadBack);
    service(dsp);
}

bool CoefficientEngine::hasWork(bool withDSP) const {
    if (computeParameters_.load() != 0 || computeEvents_.load() != 0) return true;
    return withDSP && (uploadParameters_.load() != 0 || uploadEvents_.load() != 0);
}

void CoefficientEngine::service(TQDSPFloatInterface* dsp) {
    while (hasWork(dsp != nullptr)) {
        // Busy means another thread is at it; it looks at the masks again after letting go.
        if (!mutex_.tryLock()) return;
        computePending();
        if (dsp != nullptr) uploadPending(*dsp);
        mutex_.unlock();
    }
}

// Computing -----------------------------------------------------------------------------------

void CoefficientEngine::computePending() {
    const uint32_t events = computeEvents_.exchange(0);
    const uint64_t parameters = computeParameters_.exchange(0);
    uint32_t uploads = 0;
    uint64_t parameterUploads = 0;

    if ((events & kEventAttach) != 0) {
        model_.computeRate(effect_.getSampleRate(), effect_.getNumInputChannels());
        interpolator_.setCoefficient(model_.rate().interpolatorCoefficient);
        uploads |= kEventAttach;
    }
    for (int32_t index = 0; index < kNumParameters; ++index)
        if ((parameters & bit(index)) != 0) computeParameter(index, parameterUploads, uploads);
    if ((uploads & kEventSidechain) != 0) {
        const bool filterIn[kNumSets] = {effect_.getCurrentStep(channelParameter(0, kSidechainFilter)) != 0,
                                         effect_.getCurrentStep(channelParameter(1, kSidechainFilter)) != 0};
        model_.computeSidechain(effect_.getParameter(kSidechainHPFreq), filterIn);
    }
    if ((events & kEventReset) != 0) {
        interpolator_.flush();
        uploads |= kEventReset;
    }
    if ((events & kEventMeterReset) != 0) {
        restMeters();
        uploads |= kEventMeterReset;
    }
    if ((events & kEventClipReset) != 0) {
        clipIndicator_.store(0);
        uploads |= kEventClipReset;
    }
    uploadParameters_.fetch_or(parameterUploads);
    uploadEvents_.fetch_or(uploads);
}

void CoefficientEngine::computeParameter(int32_t index, uint64_t& uploads, uint32_t& events) {
    uploads |= bit(index);
    if (index >= kFirstSetIndex && index < kMode) {
        const int32_t set = (index - kFirstSetIndex) / kControlsPerSet;
        const auto control = static_cast<ChannelControl>((index - kFirstSetIndex) % kControlsPerSet);
        auto step = [&](ChannelControl c) { return effect_.getCurrentStep(channelParameter(set, c)); };
        switch (control) {
        case kSidechainFilter:
            events |= kEventSidechain;
            [[fallthrough]];
        case kOpticalBypass:
        case kOpticalThreshold:
        case kOpticalGain:
        case kDiscreteBypass:
            model_.computeOptical(set, {step(kOpticalBypass), step(kOpticalThreshold), step(kOpticalGain),
                                        step(kDiscreteBypass), step(kSidechainFilter)});
            break;
        case kDiscreteThreshold:
            model_.computeDiscreteThreshold(set, step(kDiscreteThreshold));
            break;
        case kDiscreteRatio:
            model_.computeRatio(set, step(kDiscreteRatio));
            break;
        case kDiscreteAttack:
        case kDiscreteRecover:
            model_.computeTiming(set, step(kDiscreteAttack), step(kDiscreteRecover));
            break;
        case kDiscreteGain:
            model_.computeDiscreteGain(set, step(kDiscreteGain));
            break;
        case kTransformer:
            model_.computeTransformer(set, step(kTransformer));
            break;
        case kMeterSelect:
            model_.setMeterSelect(set, step(kMeterSelect));
            break;
        default:
            break;
        }
        return;
    }
    // Every global parameter redesigns the sidechain filters afterwards.
    events |= kEventSidechain;
    switch (index) {
    case kHardwireBypass:
        model_.computeBypass(effect_.isBypassed(), effect_.getCurrentStep(kHardwireBypass));
        break;
    case kMode:
        model_.setLink(effect_.getCurrentStep(kMode));
        break;
    case kMix:
        model_.setMix(effect_.getParameter(kMix));
        break;
    case kKeyIn:
        model_.setKeyIn(effect_.getParameter(kKeyIn));
        break;
    case kVUReferenceLevel:
        model_.computeVUScale(effect_.getParameter(kVUReferenceLevel));
        vuScale_.store(model_.global().vuScale);
        break;
    default:
        break;
    }
}

// Uploading -----------------------------------------------------------------------------------

bool CoefficientEngine::isDualMono() {
    return effect_.getCurrentStep(kMode) == 0;
}

void CoefficientEngine::uploadPending(TQDSPFloatInterface& dsp) {
    const uint32_t events = uploadEvents_.exchange(0);
    const uint64_t parameters = uploadParameters_.exchange(0);
    CoefficientUpload upload(dsp, model_, effect_.getNumInputChannels(), isDualMono());

    if ((events & kEventAttach) != 0) upload.rateValues();
    for (int32_t index = 0; index < kNumParameters; ++index)
        if ((parameters & bit(index)) != 0) uploadParameter(upload, index);
    if ((events & kEventSidechain) != 0) upload.sidechain();
    if ((events & kEventReset) != 0) upload.resetStates();
    // Read back before the resets so that a reset in the same pass wins.
    if ((events & kEventReadBack) != 0) readMeters(dsp);
    if ((events & kEventMeterReset) != 0) writeRestingMeters(dsp);
    if ((events & kEventClipReset) != 0) dsp.setInt(Layout::kOutClipFlag, 0, kTQDSPOutput);
}

void CoefficientEngine::uploadParameter(CoefficientUpload& upload, int32_t index) {
    if (index >= kFirstSetIndex && index < kMode) {
        const int32_t set = (index - kFirstSetIndex) / kControlsPerSet;
        switch (static_cast<ChannelControl>((index - kFirstSetIndex) % kControlsPerSet)) {
        case kOpticalBypass:
        case kOpticalThreshold:
        case kOpticalGain:
        case kDiscreteBypass:
        case kSidechainFilter:
            upload.optical(set);
            break;
        case kDiscreteThreshold:
            upload.discreteThreshold(set);
            break;
        case kDiscreteRatio:
            upload.ratio(set);
            break;
        case kDiscreteAttack:
        case kDiscreteRecover:
            upload.timing(set);
            break;
        case kDiscreteGain:
            upload.discreteGain(set);
            break;
        case kTransformer:
            upload.transformer(set);
            break;
        case kMeterSelect:
            upload.meterSelect(set);
            break;
        default:
            break;
        }
        return;
    }
    switch (index) {
    case kHardwireBypass:
        upload.bypass();
        break;
    case kMode:
        // Only which set each channel follows changed: the stored values go out again.
        upload.allChannelGroups();
        upload.link();
        break;
    case kMix:
        upload.mix();
        break;
    case kKeyIn:
        upload.keyIn();
        break;
    case kVUReferenceLevel:
        upload.vuScale();
        break;
    default:
        break;
    }
}

// Meters --------------------------------------------------------------------------------------

void CoefficientEngine::readMeters(TQDSPFloatInterface& dsp) {
    meterLevels_[0].store(dsp.getFloat(Layout::kOutNeedlePublished, kTQDSPOutput));
    meterLevels_[1].store(dsp.getFloat(Layout::kOutNeedlePublished + 1, kTQDSPOutput));
    outputLevel_.store(dsp.getFloat(Layout::kOutLevelFollower, kTQDSPOutput));
    clipIndicator_.store(dsp.getInt(Layout::kOutClipFlag, kTQDSPOutput) != 0 ? 2 : 0);
    readStageGains(dsp);
}

// The optical gain is the divider's against its value with the light at rest (through the same
// reciprocal estimate), the discrete gain the stage's exponential law of its capacitor voltages. A
// stage switched out applies none, and nothing does while bypassed. A mono instance repeats
// channel 1 as channel 2.
void CoefficientEngine::readStageGains(TQDSPFloatInterface& dsp) {
    using namespace Layout;
    const bool bypassed = dsp.getFloat(kRampHardwireBypass, kTQDSPRamped) < 0.5f;
    const int32_t channels = std::clamp(effect_.getNumInputChannels(), 1, 2);
    const double exponentScale = dsp.getFloat(kStaticGainExponentScale, kTQDSPStatic);
    const float lightFloor = dsp.getFloat(kStaticLightFloor, kTQDSPStatic);
    float optical[2] = {1.0f, 1.0f};
    float discrete[2] = {1.0f, 1.0f};
    for (int32_t k = 0; k < channels && !bypassed; ++k) {
        if (dsp.getFloat(kRampOpticalIn + k, kTQDSPRamped) >= 0.5f) {
            const float resting =
                Kernel::reciprocalEstimate(lightFloor * dsp.getFloat(kRampOpticalDividerA + k, kTQDSPRamped) +
                                           dsp.getFloat(kRampOpticalDividerB + k, kTQDSPRamped));
            optical[k] =
                publishedGain(static_cast<double>(dsp.getFloat(kOutPreviousOpticalGain + k, kTQDSPOutput)) /
                              static_cast<double>(resting));
        }
        if (dsp.getFloat(kRampDiscreteIn + k, kTQDSPRamped) >= 0.5f) {
            const double voltage = static_cast<double>(dsp.getFloat(kOutTiming1 + k, kTQDSPOutput)) +
                                   static_cast<double>(dsp.getFloat(kOutTiming2 + k, kTQDSPOutput));
            discrete[k] = publishedGain(std::exp(-voltage * exponentScale));
        }
    }
    if (channels == 1) optical[1] = optical[0], discrete[1] = discrete[0];
    for (int32_t k = 0; k < 2; ++k) {
        stageGains_[k].store(optical[k], std::memory_order_relaxed);
        stageGains_[2 + k].store(discrete[k], std::memory_order_relaxed);
    }
}

// Gain meters rest at 0 VU (no reduction), the output meter at zero.
void CoefficientEngine::restMeters() {
    for (int32_t m = 0; m < kNumMeters; ++m)
        meterLevels_[m].store(model_.set(m).meterSelect != Layout::kMeterOutput ? 1.0 : 0.0);
    outputLevel_.store(0.0);
}

void CoefficientEngine::writeRestingMeters(TQDSPFloatInterface& dsp) {
    restMeters();
    const int32_t published[kNumMeters] = {Layout::kOutNeedlePublished, Layout::kOutNeedlePublished + 1};
    const int32_t working[kNumMeters] = {Layout::kOutNeedlePosition, Layout::kOutNeedlePosition + 1};
    const int32_t velocity[kNumMeters] = {Layout::kOutNeedleVelocity, Layout::kOutNeedleVelocity + 1};
    for (int32_t m = 0; m < kNumMeters; ++m) {
        const double position = meterLevels_[m].load();
        dsp.setDouble(published[m], kTQDSPOutput, position);
        dsp.setDouble(working[m], kTQDSPOutput, position);
        dsp.setDouble(velocity[m], kTQDSPOutput, 0.0);
    }
    dsp.setDouble(Layout::kOutLevelFollower, kTQDSPOutput, outputLevel_.load());
}

float CoefficientEngine::getOutputValueRaw(int32_t index) const {
    if (index < 0) return 0.0f;
    if (index < kNumMeters) return static_cast<float>(meterLevels_[index].load(std::memory_order_relaxed));
    if (index >= kOutputOpticalGain && index < kOutputDiscreteGain + 2)
        return stageGains_[index - kOutputOpticalGain].load(std::memory_order_relaxed);
    return static_cast<float>(outputLevel_.load(std::memory_order_relaxed) * kOutputLevelScale *
                              vuScale_.load(std::memory_order_relaxed));
}

float CoefficientEngine::getOutputValue(int32_t index) const {
    if (index < 0) return 0.0f;
    double value = getOutputValueRaw(index);
    if (value != value) return 0.0f;
    if (index < kNumMeters) value /= kNeedleFullScale;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

int32_t CoefficientEngine::getLightState(int32_t index) const {
    return index == 0 ? clipIndicator_.load(std::memory_order_relaxed) : 0;
}

} // namespace VelmoranMC
