/*
 * Product implementation of the effect's parameter, meter and editor queries. Indices found in the
 * parameter table are answered from it, and all others fall through to TQEffect. The VU reference
 * default comes from the product preferences on each call. Host automation of Bank switches banks.
 * The editor comes from a maker function registered from outside, and there is none until one is
 * set.
 */
#include "product/effect/VelmoranMCImpl.h"

#include <string>

#include "framework/effect/TQEffectPreferences.h"
#include "framework/effect/TQText.h"
#include "framework/platform/TQPlatform.h"
#include "product/effect/VelmoranMCParameterTable.h"
#include "product/effect/VelmoranMCValueText.h"

using namespace VelmoranMC;

int32_t VelmoranMCImpl::getParameterID(int32_t index) {
    // Indices without a table entry take the base class identifier.
    if (parameterInfo(index) == nullptr) return TQEffect::getParameterID(index);
    return parameterID(index);
}

float VelmoranMCImpl::getParameterDefault(int32_t index) {
    if (parameterInfo(index) == nullptr) return TQEffect::getParameterDefault(index);
    if (index == kVUReferenceLevel) {
        // Read each time: the editor may have changed the user's reference since.
        const std::string domain = preferenceDomain(this, kTQPreferenceScopeProduct);
        return sanitiseVUReferencePreference(
            readFloatPreference("VUReferenceLevel", domain.c_str(), false, kDefaultVUReferenceLevel));
    }
    return tableDefault(index);
}

uint32_t VelmoranMCImpl::getParameterFlags(int32_t index) {
    const ParameterInfo* info = parameterInfo(index);
    return info != nullptr ? info->flags : TQEffect::getParameterFlags(index);
}

int32_t VelmoranMCImpl::getParameterSteps(int32_t index) {
    const ParameterInfo* info = parameterInfo(index);
    return info != nullptr ? info->steps : TQEffect::getParameterSteps(index);
}

float VelmoranMCImpl::parseParameterText(int32_t index, const char* text) {
    if (index == kVUReferenceLevel) return parseVUReferenceText(text);
    return TQEffect::parseParameterText(index, text);
}

void VelmoranMCImpl::setParameter(int32_t index, float value, bool fromHost) {
    TQEffect::setParameter(index, value, fromHost);
    // A host automating Bank switches the active bank.
    if (index == kBank && fromHost) selectBank(getCurrentStep(kBank));
}

void VelmoranMCImpl::getParameterName(int32_t index, char* buffer, int32_t maxLength) {
    const ParameterInfo* info = parameterInfo(index);
    if (info == nullptr) return TQEffect::getParameterName(index, buffer, maxLength);
    // Channel controls get their set's digit, so set 0 shows as '1' and set 1 as '2'.
    if (isChannelControl(index))
        formatNumberedName(buffer, maxLength, info->names, static_cast<char>('1' + setOf(index)));
    else
        TQAbbreviate(buffer, info->names, '\n', maxLength);
}

bool VelmoranMCImpl::getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength,
                                                 float value) {
    const ParameterInfo* info = parameterInfo(index);
    if (info == nullptr) return TQEffect::getParameterDisplayForValue(index, buffer, maxLength, value);
    // A null buffer or negative length answers false without formatting.
    if (buffer == nullptr || maxLength < 0) return false;
    // The value is formatted from both its step and its raw value.
    formatParameterValue(*info, valueToStep(index, value), value, buffer, maxLength);
    return true;
}

void VelmoranMCImpl::getParameterUnit(int32_t index, char* buffer, int32_t maxLength) {
    const ParameterInfo* info = parameterInfo(index);
    if (info == nullptr) return TQEffect::getParameterUnit(index, buffer, maxLength);
    TQAbbreviate(buffer, info->unit, '\n', maxLength);
}

bool VelmoranMCImpl::getParameterPlainRange(int32_t index, TQPlainRange& range) {
    const ParameterInfo* info = parameterInfo(index);
    // Only continuous parameters, with fewer than two steps, report a plain range, and only if
    // plainRangeOf succeeds.
    return info != nullptr && info->steps < 2 && plainRangeOf(*info, range);
}

bool VelmoranMCImpl::isChannelConfigSupported(int32_t inputs, int32_t outputs) {
    // Mono in may feed mono or stereo out, and stereo in only stereo out. So (1, 2) is accepted
    // and (2, 1) refused.
    return inputs == 1 ? (outputs == 1 || outputs == 2) : (inputs == 2 && outputs == 2);
}

void VelmoranMCImpl::getOutputName(int32_t index, char* buffer, int32_t maxLength) {
    if (index < 0 || index >= kNumMeters) return TQEffect::getOutputName(index, buffer, maxLength);
    // Meter index 0 is named with '1', index 1 with '2'.
    formatNumberedName(buffer, maxLength, "VU Meter\nVU", static_cast<char>('1' + index));
}

bool VelmoranMCImpl::getOutputDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) {
    if (index < 0 || index >= kNumMeters)
        return TQEffect::getOutputDisplayForValue(index, buffer, maxLength, value);
    if (buffer == nullptr || maxLength < 0) return false;
    formatMeterValue(buffer, maxLength, value);
    return true;
}

void VelmoranMCImpl::getOutputUnit(int32_t index, char* buffer, int32_t maxLength) {
    if (index < 0 || index >= kNumMeters) return TQEffect::getOutputUnit(index, buffer, maxLength);
    TQAbbreviate(buffer, "VU", 0, maxLength);
}

namespace {
// Stays null until setVelmoranMCEditorMaker is called; while null, createEditor returns null.
VelmoranMCEditorMaker editorMaker = nullptr;
} // namespace

void setVelmoranMCEditorMaker(VelmoranMCEditorMaker maker) {
    editorMaker = maker;
}

TQEditorInterface* VelmoranMCImpl::createEditor() {
    return editorMaker != nullptr ? editorMaker(this) : nullptr;
}

TQEffectInterface* createVelmoranMCEffect() {
    // Each call returns a new heap instance.
    return new VelmoranMCImpl();
}
