#include <cstdint>
#include <limits>

#include "product/dsp/DSPLayout.h"
#include "product/dsp/Oversampler.h"
#include "product/effect/CoefficientEngine.h"
#include "product/effect/VelmoranMCImpl.h"

namespace {

constexpr float kRampSeconds = 0.05f;

} // namespace

VelmoranMCImpl::VelmoranMCImpl()
    : VelmoranMC::TQEffect(VelmoranMC::kNumParameters, VelmoranMC::kNumBanks),
      coefficients_(std::make_unique<VelmoranMC::CoefficientEngine>(*this, coefficientMutex_)) {}

VelmoranMCImpl::~VelmoranMCImpl() = default;

void VelmoranMCImpl::describeDSPResources(TQDSPResourceRecord& out) {
    using namespace VelmoranMC::Layout;
    out.setInt(TQDSPResourceRecord::kRampedValues, kRampedValues);
    out.setInt(TQDSPResourceRecord::kStaticValues, kStaticValues);
    out.setInt(TQDSPResourceRecord::kOutputValues, kOutputValues);
    out.setInt(TQDSPResourceRecord::kSpareValues, 0);
    // The arena must hold the largest block the host may hand over; in 64 bits, and -1 (which the
    // DSP host refuses) when it cannot be expressed in a 32-bit word count.
    const int64_t channels = getNumInputChannels() > 0 ? getNumInputChannels() : 0;
    const int64_t frames = getBlockSize() > getMaxBlockSize() ? getBlockSize() : getMaxBlockSize();
    // Sized for 4x whatever the setting, so that switching never allocates: the kernel's arena
    // holds four times the frames, scratch A the oversampler's histories and lines.
    const int64_t arena =
        frames <= std::numeric_limits<int32_t>::max() / 4 ? scratchWords(channels, 4 * frames) : -1;
    out.setInt(TQDSPResourceRecord::kScratchB,
               arena >= 0 && arena <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(arena) : -1);
    const int64_t oversampler = VelmoranMC::Oversampling::scratchWords(channels, frames);
    out.setInt(TQDSPResourceRecord::kScratchA, oversampler >= 0 ? static_cast<int32_t>(oversampler) : -1);
    out.setFloat(TQDSPResourceRecord::kRampPeriod, kRampSeconds);
}

void VelmoranMCImpl::handleNotification(int32_t code, int32_t index) {
    VelmoranMC::TQEffect::handleNotification(code, index);
    coefficients_->handleNotification(code, index);
}

void VelmoranMCImpl::uploadToDSP(TQDSPFloatInterface* dspHost, int32_t code, int32_t index) {
    coefficients_->uploadToDSP(dspHost, code, index);
}

int32_t VelmoranMCImpl::getLatencySamples() {
    const int32_t step = getCurrentStep(VelmoranMC::kOversampling);
    return VelmoranMC::Oversampling::latencyFrames(step == 1 ? 2 : step == 2 ? 4 : 1);
}

float VelmoranMCImpl::getOutputValue(int32_t index) {
    return coefficients_->getOutputValue(index);
}

float VelmoranMCImpl::getOutputValueRaw(int32_t index) {
    return coefficients_->getOutputValueRaw(index);
}

int32_t VelmoranMCImpl::getLightState(int32_t index) {
    return coefficients_->getLightState(index);
}
