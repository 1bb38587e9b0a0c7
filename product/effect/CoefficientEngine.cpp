/*
 * Turns the host's notifications into coefficient work for the DSP and publishes meter readings
 * back. Notifications set bits in two atomic compute masks, one bit per parameter plus event bits.
 * Computing under the mutex moves that work into two upload masks, which only a call that has a
 * DSP interface drains. service() loops while any mask it may act on has work, and returns when
 * another thread holds the mutex, because that thread checks the masks again after unlocking. A
 * table with one row per control ties each parameter to its model computation, its upload and
 * whether the side-chain filters are redesigned; readings land in atomics that the getters read
 * without the lock.
 */
#include "product/effect/CoefficientEngine.h"

#include <algorithm>
#include <cmath>

#include "framework/base/TQCheck.h"
#include "framework/dsp/TQDSPFloatInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQMutex.h"
#include "product/dsp/DSPLayout.h"
#include "product/dsp/InverseSqrt.h"
#include "product/effect/CoefficientUpload.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC {

namespace {

// Bit flags shared by the compute and upload event masks. Read-back and side-chain are only ever
// set in the upload mask, and rate-switch only in the compute mask.
enum Event : uint32_t {
    kEventAttach = 1u << 0,
    kEventReset = 1u << 1,
    kEventMeterReset = 1u << 2,
    kEventClipReset = 1u << 3,
    kEventReadBack = 1u << 4,
    kEventSidechain = 1u << 5,
    // The output has faded out for another oversampling factor: compute for its rate.
    kEventRateSwitch = 1u << 6,
};

constexpr int32_t kInterpolatorSlots = 4;
// Equal to kNeedleEndStop; getOutputValue divides needle positions by it so that the end stop maps
// to 1.
constexpr double kNeedleFullScale = 1.485;
constexpr double kOutputLevelScale = 0.725;

// A parameter index must be below 64, the width of the masks; switchRate's all-parameters mask
// also needs kNumParameters below 64.
uint64_t bit(int32_t index) {
    return uint64_t{1} << index;
}

// A stage's gain as published: never above 1, and 1 for anything that is not a gain.
float publishedGain(double gain) {
    // 0.5 stays 0.5; 1.2, 0, negative values and NaN all give 1, since NaN fails both comparisons.
    return gain > 0.0 && gain < 1.0 ? static_cast<float>(gain) : 1.0f;
}

} // namespace

// The engine holds references only, so the effect and the mutex must outlive it.
CoefficientEngine::CoefficientEngine(TQEffectInterface& effect, TQMutex& mutex)
    : effect_(effect), mutex_(mutex), interpolator_(kInterpolatorSlots) {}

// Notifications -------------------------------------------------------------------------------

void CoefficientEngine::handleNotification(int32_t code, int32_t index) {
    switch (code) {
    case kTQNotifyAttach:
        computeEvents_.fetch_or(kEventAttach);
        break;
    case kTQNotifyParameterChanged:
        TQ_CHECK_OR_RETURN(index >= 0 && index < kNumParameters);
        computeParameters_.fetch_or(bit(index));
        break;
    case kTQNotifyBypass:
        // Bypass is folded into the Hardwire Bypass row, whose computation reads both the host
        // bypass and the hardwire step.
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
        // Other codes return without servicing.
        return;
    }
    // Without a DSP this only computes; the uploads it queues wait for the next call that has one.
    service(nullptr);
}

void CoefficientEngine::uploadToDSP(TQDSPFloatInterface* dsp, int32_t code, int32_t) {
    if (dsp == nullptr) return;
    // Only the block-processed code asks for a meter read-back; any call with a DSP drains the
    // pending uploads.
    if (code == kTQNotifyBlockProcessed) uploadEvents_.fetch_or(kEventReadBack);
    service(dsp);
}

bool CoefficientEngine::hasWork(bool withDSP) const {
    // Upload bits count only when a DSP is at hand; otherwise service(nullptr) would loop forever
    // on uploads it cannot perform.
    if (computeParameters_.load() != 0 || computeEvents_.load() != 0) return true;
    return withDSP && (uploadParameters_.load() != 0 || uploadEvents_.load() != 0);
}

void CoefficientEngine::service(TQDSPFloatInterface* dsp) {
    while (hasWork(dsp != nullptr)) {
        // Busy means another thread is at it; it looks at the masks again after letting go.
        if (!mutex_.tryLock()) return;
        // Compute comes first so the uploads in the same pass carry values computed from this
        // pass's notifications.
        computePending();
        if (dsp != nullptr) uploadPending(*dsp);
        mutex_.unlock();
    }
}

// Computing -----------------------------------------------------------------------------------

void CoefficientEngine::computePending() {
    // exchange(0) takes and clears each mask in one step, so bits set while this runs stay for the
    // next pass.
    const uint32_t events = computeEvents_.exchange(0);
    const uint64_t parameters = computeParameters_.exchange(0);
    uint32_t uploads = 0;
    uint64_t parameterUploads = 0;

    // A local copy, because a rate switch adds every parameter to it.
    uint64_t compute = parameters;
    if ((events & kEventAttach) != 0) {
        // Rate = host rate × factor; for example, 48000 with oversampling step 2 (factor 4) gives
        // 192000.
        kernelFactor_ = askedFactor();
        model_.computeRate(static_cast<double>(effect_.getSampleRate()) * kernelFactor_,
                           effect_.getNumInputChannels());
        interpolator_.setCoefficient(model_.rate().interpolatorCoefficient);
        uploads |= kEventAttach;
    }
    // A reset starts the kernel afresh, so it may change the rate at once; otherwise only once the
    // callback has faded out.
    const bool resetSwitch = (events & kEventReset) != 0 && kernelFactor_ != askedFactor();
    if ((events & kEventRateSwitch) != 0 || resetSwitch) switchRate(compute, uploads);
    // Parameters are computed in index order; rows that redesign the side chain add
    // kEventSidechain to uploads.
    for (int32_t index = 0; index < kNumParameters; ++index)
        if ((compute & bit(index)) != 0) computeParameter(index, parameterUploads, uploads);
    // The redesign runs after every parameter in the pass, so it sees this pass's frequency and
    // both sets' filter switches.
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
    // fetch_or merges the new work with uploads still waiting for a DSP.
    uploadParameters_.fetch_or(parameterUploads);
    uploadEvents_.fetch_or(uploads);
}

int32_t CoefficientEngine::askedFactor() {
    const int32_t step = effect_.getCurrentStep(kOversampling);
    // Step 1 gives factor 2, step 2 gives 4, and any other step gives 1.
    return step == 1 ? 2 : step == 2 ? 4 : 1;
}

// Every value that depends on the rate, for the kernel's new rate: the rate values, then every
// control as if it had changed.
void CoefficientEngine::switchRate(uint64_t& parameters, uint32_t& uploads) {
    kernelFactor_ = askedFactor();
    model_.computeRate(static_cast<double>(effect_.getSampleRate()) * kernelFactor_,
                       effect_.getNumInputChannels());
    interpolator_.setCoefficient(model_.rate().interpolatorCoefficient);
    // (1 << n) − 1 sets bits 0 to n − 1, so every parameter is recomputed and uploaded for the new
    // rate.
    parameters |= (uint64_t{1} << kNumParameters) - 1;
    // The attach upload sends the rate values and the oversampling factors.
    uploads |= kEventAttach;
}

// What each control changes: the model's values to compute (a channel control for its set), the
// DSP values to upload, and whether the side-chain filters are designed again afterwards. One row
// per control; a control changes here and in what the row calls.
struct CoefficientEngine::ControlRow {
    // Both function pointers take the set derived from the index; global rows ignore it.
    void (*compute)(CoefficientEngine& engine, int32_t set);
    void (*upload)(CoefficientUpload& upload, int32_t set);
    bool redesignsSidechain;
};

const CoefficientEngine::ControlRow* CoefficientEngine::rowOf(int32_t index) {
    using Engine = CoefficientEngine;
    using Upload = CoefficientUpload;
    // Captureless lambdas, so they convert to the rows' plain function pointers; several rows
    // share one when they feed the same computation.
    static constexpr auto optical = [](Engine& e, int32_t set) {
        const auto at = [&](ChannelControl c) { return e.effect_.getCurrentStep(channelParameter(set, c)); };
        e.model_.computeOptical(set, {at(kOpticalBypass), at(kOpticalThreshold), at(kOpticalGain),
                                      at(kDiscreteBypass), at(kSidechainFilter)});
    };
    static constexpr auto uploadOptical = [](Upload& u, int32_t set) { u.optical(set); };
    static constexpr auto timing = [](Engine& e, int32_t set) {
        e.model_.computeTiming(set, e.effect_.getCurrentStep(channelParameter(set, kDiscreteAttack)),
                               e.effect_.getCurrentStep(channelParameter(set, kDiscreteRecover)));
    };
    static constexpr auto uploadTiming = [](Upload& u, int32_t set) { u.timing(set); };
    static constexpr auto nothing = [](Engine&, int32_t) {};
    static constexpr auto uploadNothing = [](Upload&, int32_t) {};

    // In the order of a set's controls.
    static constexpr ControlRow kChannelRows[kControlsPerSet] = {
        {optical, uploadOptical, false}, // optical bypass
        {optical, uploadOptical, false}, // optical threshold
        {optical, uploadOptical, false}, // optical gain
        {optical, uploadOptical, false}, // discrete bypass (an input of the optical values)
        {[](Engine& e, int32_t set) {
             e.model_.computeDiscreteThreshold(
                 set, e.effect_.getCurrentStep(channelParameter(set, kDiscreteThreshold)));
         },
         [](Upload& u, int32_t set) { u.discreteThreshold(set); }, false},
        {[](Engine& e, int32_t set) {
             e.model_.computeRatio(set, e.effect_.getCurrentStep(channelParameter(set, kDiscreteRatio)));
         },
         [](Upload& u, int32_t set) { u.ratio(set); }, false},
        {timing, uploadTiming, false}, // attack
        {timing, uploadTiming, false}, // recover
        {[](Engine& e, int32_t set) {
             e.model_.computeDiscreteGain(set,
                                          e.effect_.getCurrentStep(channelParameter(set, kDiscreteGain)));
         },
         [](Upload& u, int32_t set) { u.discreteGain(set); }, false},
        {optical, uploadOptical, true}, // side-chain filter
        {[](Engine& e, int32_t set) {
             e.model_.computeTransformer(set, e.effect_.getCurrentStep(channelParameter(set, kTransformer)));
         },
         [](Upload& u, int32_t set) { u.transformer(set); }, false},
        {[](Engine& e, int32_t set) {
             e.model_.setMeterSelect(set, e.effect_.getCurrentStep(channelParameter(set, kMeterSelect)));
         },
         [](Upload& u, int32_t set) { u.meterSelect(set); }, false},
    };
    // Hardwire Bypass, then Mode to VU Reference Level. Every one redesigns the side-chain filters.
    static constexpr ControlRow kGlobalRows[1 + kNumParameters - kMode] = {
        {[](Engine& e, int32_t) {
             e.model_.computeBypass(e.effect_.isBypassed(), e.effect_.getCurrentStep(kHardwireBypass));
         },
         [](Upload& u, int32_t) { u.bypass(); }, true},
        {[](Engine& e, int32_t) { e.model_.setLink(e.effect_.getCurrentStep(kMode)); },
         // Only which set each channel follows changed: the stored values go out again.
         [](Upload& u, int32_t) {
             u.allChannelGroups();
             u.link();
         },
         true},
        {[](Engine& e, int32_t) { e.model_.setMix(e.effect_.getParameter(kMix)); },
         [](Upload& u, int32_t) { u.mix(); }, true},
        {nothing, uploadNothing, true}, // side-chain frequency: the redesign is all
        {nothing, uploadNothing, true}, // bank: its values arrive as their own changes
        {[](Engine& e, int32_t) { e.model_.setKeyIn(e.effect_.getParameter(kKeyIn)); },
         [](Upload& u, int32_t) { u.keyIn(); }, true},
        {[](Engine& e, int32_t) {
             e.model_.computeVUScale(e.effect_.getParameter(kVUReferenceLevel));
             // Also kept in an atomic, because getOutputValueRaw reads it outside the lock.
             e.vuScale_.store(e.model_.global().vuScale);
         },
         [](Upload& u, int32_t) { u.vuScale(); }, true},
        // Oversampling: the factor goes out with the uploads (see uploadPending).
        {nothing, uploadNothing, false},
    };
    // Channel rows must follow the order of a set's controls: the offset modulo kControlsPerSet
    // picks the row, and setOf takes the quotient. Global rows follow the parameter indices from
    // kMode on, and indices outside every range get nullptr.
    if (index >= kFirstSetIndex && index < kMode)
        return &kChannelRows[(index - kFirstSetIndex) % kControlsPerSet];
    if (index == kHardwireBypass) return &kGlobalRows[0];
    if (index >= kMode && index < kNumParameters) return &kGlobalRows[1 + index - kMode];
    return nullptr;
}

int32_t CoefficientEngine::setOf(int32_t index) {
    // Global parameters get set 0.
    return index >= kFirstSetIndex && index < kMode ? (index - kFirstSetIndex) / kControlsPerSet : 0;
}

void CoefficientEngine::computeParameter(int32_t index, uint64_t& uploads, uint32_t& events) {
    // The upload bit is set even without a row, so the oversampling bit still reaches
    // uploadPending.
    uploads |= bit(index);
    const ControlRow* row = rowOf(index);
    if (row == nullptr) return;
    // Since kEventSidechain goes into this pass's uploads, the redesign in computePending also
    // runs in this same pass.
    if (row->redesignsSidechain) events |= kEventSidechain;
    row->compute(*this, setOf(index));
}

// Uploading -----------------------------------------------------------------------------------

bool CoefficientEngine::isDualMono() {
    // Mode step 0 counts as dual mono.
    return effect_.getCurrentStep(kMode) == 0;
}

void CoefficientEngine::uploadPending(TQDSPFloatInterface& dsp) {
    const uint32_t events = uploadEvents_.exchange(0);
    const uint64_t parameters = uploadParameters_.exchange(0);
    // Each pass builds a fresh upload with the channel count and mode as they are at this moment.
    CoefficientUpload upload(dsp, model_, effect_.getNumInputChannels(), isDualMono());

    if ((events & kEventAttach) != 0) upload.rateValues();
    for (int32_t index = 0; index < kNumParameters; ++index)
        if ((parameters & bit(index)) != 0) uploadParameter(upload, index);
    // Oversampling has no compute or upload of its own: its factors go out here after the
    // parameters, sending both the asked factor and the running one, which differ until the fade
    // completes.
    if ((events & kEventAttach) != 0 || (parameters & bit(kOversampling)) != 0)
        upload.oversampling(askedFactor(), kernelFactor_);
    if ((events & kEventSidechain) != 0) upload.sidechain();
    if ((events & kEventReset) != 0) upload.resetStates();
    // Read back before the resets so that a reset in the same pass wins.
    if ((events & kEventReadBack) != 0) readMeters(dsp);
    if ((events & kEventMeterReset) != 0) writeRestingMeters(dsp);
    // The DSP's clip flag is cleared after any read-back above.
    if ((events & kEventClipReset) != 0) dsp.setInt(Layout::kOutClipFlag, 0, TQDSPValueKind::kOutput);
}

void CoefficientEngine::uploadParameter(CoefficientUpload& upload, int32_t index) {
    if (const ControlRow* row = rowOf(index)) row->upload(upload, setOf(index));
}

// Meters --------------------------------------------------------------------------------------

void CoefficientEngine::readMeters(TQDSPFloatInterface& dsp) {
    // A clip flag set in the DSP lights the indicator with state 2, and a cleared flag gives 0.
    meterLevels_[0].store(dsp.getFloat(Layout::kOutNeedlePublished, TQDSPValueKind::kOutput));
    meterLevels_[1].store(dsp.getFloat(Layout::kOutNeedlePublished + 1, TQDSPValueKind::kOutput));
    outputLevel_.store(dsp.getFloat(Layout::kOutLevelFollower, TQDSPValueKind::kOutput));
    clipIndicator_.store(dsp.getInt(Layout::kOutClipFlag, TQDSPValueKind::kOutput) != 0 ? 2 : 0);
    readStageGains(dsp);
    const int32_t asked = askedFactor();
    // readMeters runs under the lock, inside service's loop, so the rate-switch bit it sets makes
    // hasWork true again. The same service call then switches the rate and uploads for it.
    if (kernelFactor_ != asked && dsp.getInt(Layout::kOutSwitchFadedFor, TQDSPValueKind::kOutput) == asked)
        computeEvents_.fetch_or(kEventRateSwitch);
}

// The optical gain is the divider's against its value with the light at rest (through the same
// reciprocal estimate), the discrete gain the stage's exponential law of its capacitor voltages. A
// stage switched out applies none, and nothing does while bypassed. A mono instance repeats
// channel 1 as channel 2.
void CoefficientEngine::readStageGains(TQDSPFloatInterface& dsp) {
    using namespace Layout;
    // A ramped bypass value below 0.5 means bypassed: the loop does not run and every gain stays
    // 1.
    const bool bypassed = dsp.getFloat(kRampHardwireBypass, TQDSPValueKind::kRamped) < 0.5f;
    // Clamped to 1 to 2 because the arrays hold two channels.
    const int32_t channels = std::clamp(effect_.getNumInputChannels(), 1, 2);
    const double exponentScale = dsp.getFloat(kStaticGainExponentScale, TQDSPValueKind::kStatic);
    const float lightFloor = dsp.getFloat(kStaticLightFloor, TQDSPValueKind::kStatic);
    float optical[2] = {1.0f, 1.0f};
    float discrete[2] = {1.0f, 1.0f};
    for (int32_t k = 0; k < channels && !bypassed; ++k) {
        if (dsp.getFloat(kRampOpticalIn + k, TQDSPValueKind::kRamped) >= 0.5f) {
            // The resting value runs the divider with the light at its floor through the same
            // reciprocal estimate, so with the light at rest the ratio is 1.
            const float resting = Kernel::reciprocalEstimate(
                lightFloor * dsp.getFloat(kRampOpticalDividerA + k, TQDSPValueKind::kRamped) +
                dsp.getFloat(kRampOpticalDividerB + k, TQDSPValueKind::kRamped));
            optical[k] = publishedGain(
                static_cast<double>(dsp.getFloat(kOutPreviousOpticalGain + k, TQDSPValueKind::kOutput)) /
                static_cast<double>(resting));
        }
        if (dsp.getFloat(kRampDiscreteIn + k, TQDSPValueKind::kRamped) >= 0.5f) {
            const double voltage =
                static_cast<double>(dsp.getFloat(kOutTiming1 + k, TQDSPValueKind::kOutput)) +
                static_cast<double>(dsp.getFloat(kOutTiming2 + k, TQDSPValueKind::kOutput));
            // For example, capacitor voltages summing to 0.5 with an exponent scale of 2 give
            // exp(−1) ≈ 0.368.
            discrete[k] = publishedGain(std::exp(-voltage * exponentScale));
        }
    }
    if (channels == 1) optical[1] = optical[0], discrete[1] = discrete[0];
    for (int32_t k = 0; k < 2; ++k) {
        // Relaxed stores: each gain is read on its own, and no reader relies on one being written
        // before another.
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
    // Both tables list two entries each, one for each meter.
    const int32_t published[kNumMeters] = {Layout::kOutNeedlePublished, Layout::kOutNeedlePublished + 1};
    const int32_t working[kNumMeters] = {Layout::kOutNeedlePosition, Layout::kOutNeedlePosition + 1};
    const int32_t velocity[kNumMeters] = {Layout::kOutNeedleVelocity, Layout::kOutNeedleVelocity + 1};
    for (int32_t m = 0; m < kNumMeters; ++m) {
        const double position = meterLevels_[m].load();
        // The published and working positions move to rest and the velocity to zero, so the needle
        // starts from rest instead of swinging in from its old place.
        dsp.setDouble(published[m], TQDSPValueKind::kOutput, position);
        dsp.setDouble(working[m], TQDSPValueKind::kOutput, position);
        dsp.setDouble(velocity[m], TQDSPValueKind::kOutput, 0.0);
    }
    dsp.setDouble(Layout::kOutLevelFollower, TQDSPValueKind::kOutput, outputLevel_.load());
}

float CoefficientEngine::getOutputValueRaw(int32_t index) const {
    // Index layout: needles first, then the stage gains from kOutputOpticalGain, and any other
    // index gives the output level × 0.725 × the VU scale.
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
    // value != value holds only for NaN.
    if (value != value) return 0.0f;
    // Only needle positions are scaled: 1.0, the gain-meter rest, gives 1 / 1.485 ≈ 0.673. Every
    // value is then clamped to 0 to 1.
    if (index < kNumMeters) value /= kNeedleFullScale;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

int32_t CoefficientEngine::getLightState(int32_t index) const {
    // Only light 0, the clip indicator, exists; it is 2 when lit and 0 otherwise.
    return index == 0 ? clipIndicator_.load(std::memory_order_relaxed) : 0;
}

} // namespace VelmoranMC
