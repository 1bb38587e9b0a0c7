#include "product/effect/CoefficientEngine.h"
#include "product/effect/VelmoranMCImpl.h"

// Placeholders until the coefficient update lands.

VelmoranMCImpl::VelmoranMCImpl()
    : VelmoranMC::TQEffect(VelmoranMC::kNumParameters, VelmoranMC::kNumBanks),
      coefficients_(std::make_unique<VelmoranMC::CoefficientEngine>()) {}

VelmoranMCImpl::~VelmoranMCImpl() = default;

void VelmoranMCImpl::describeDSPResources(TQDSPResourceRecord& out) {
    (void)out;
}

void VelmoranMCImpl::handleNotification(int32_t code, int32_t index) {
    VelmoranMC::TQEffect::handleNotification(code, index);
}

void VelmoranMCImpl::uploadToDSP(TQDSPFloatInterface*, int32_t, int32_t) {}

float VelmoranMCImpl::getOutputValue(int32_t) {
    return 0.0f;
}

float VelmoranMCImpl::getOutputValueRaw(int32_t) {
    return 0.0f;
}

int32_t VelmoranMCImpl::getLightState(int32_t) {
    return 0;
}
