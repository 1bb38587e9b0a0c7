#include "product/effect/VelmoranMCImpl.h"

// Placeholders until the parameter table lands.

int32_t VelmoranMCImpl::getParameterID(int32_t index) {
    return TQEffect::getParameterID(index);
}
float VelmoranMCImpl::getParameterDefault(int32_t index) {
    return TQEffect::getParameterDefault(index);
}
uint32_t VelmoranMCImpl::getParameterFlags(int32_t index) {
    return TQEffect::getParameterFlags(index);
}
int32_t VelmoranMCImpl::getParameterSteps(int32_t index) {
    return TQEffect::getParameterSteps(index);
}
float VelmoranMCImpl::parseParameterText(int32_t index, const char* text) {
    return TQEffect::parseParameterText(index, text);
}
void VelmoranMCImpl::setParameter(int32_t index, float value, bool fromHost) {
    TQEffect::setParameter(index, value, fromHost);
}
void VelmoranMCImpl::getParameterName(int32_t index, char* buffer, int32_t maxLength) {
    TQEffect::getParameterName(index, buffer, maxLength);
}
bool VelmoranMCImpl::getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength,
                                                 float value) {
    return TQEffect::getParameterDisplayForValue(index, buffer, maxLength, value);
}
void VelmoranMCImpl::getParameterUnit(int32_t index, char* buffer, int32_t maxLength) {
    TQEffect::getParameterUnit(index, buffer, maxLength);
}
bool VelmoranMCImpl::isChannelConfigSupported(int32_t inputs, int32_t outputs) {
    return inputs == 1 ? (outputs == 1 || outputs == 2) : (inputs == 2 && outputs == 2);
}
void VelmoranMCImpl::getOutputName(int32_t index, char* buffer, int32_t maxLength) {
    TQEffect::getOutputName(index, buffer, maxLength);
}
bool VelmoranMCImpl::getOutputDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) {
    return TQEffect::getOutputDisplayForValue(index, buffer, maxLength, value);
}
void VelmoranMCImpl::getOutputUnit(int32_t index, char* buffer, int32_t maxLength) {
    TQEffect::getOutputUnit(index, buffer, maxLength);
}
TQEditorInterface* VelmoranMCImpl::createEditor() {
    return nullptr;
}

TQEffectInterface* createVelmoranMCEffect() {
    return new VelmoranMCImpl();
}
