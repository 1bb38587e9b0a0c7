/*
 * Forwards the editor's parameter writes, gestures and resizes to its LV2UI. Everything else goes
 * to the inner interface through TQDefaultHostInterface.
 */
#include "adapters/lv2/LV2UIHostInterface.h"

#include "adapters/lv2/LV2UI.h"

LV2UIHostInterface::LV2UIHostInterface(TQHostInterface* inner, LV2UI& ui)
    : TQDefaultHostInterface(nullptr, inner), ui_(ui) {}

void LV2UIHostInterface::AutomateParameter(int32_t index, float normalisedValue) {
    ui_.writeParameter(index, normalisedValue);
}

void LV2UIHostInterface::BeginEdit(int32_t index) {
    TQDefaultHostInterface::BeginEdit(index);
    ui_.touch(index, true);
}

void LV2UIHostInterface::EndEdit(int32_t index) {
    // The touch ends before the base's end, mirroring BeginEdit, so the host's gesture sits inside
    // the framework's.
    ui_.touch(index, false);
    TQDefaultHostInterface::EndEdit(index);
}

bool LV2UIHostInterface::ResizeEditor(int32_t width, int32_t height) {
    return ui_.resize(width, height);
}
