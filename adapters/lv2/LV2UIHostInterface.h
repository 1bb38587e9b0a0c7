#pragma once

#include "framework/effect/TQDefaultHostInterface.h"

class LV2UI;

// The editor's host interface inside the LV2 UI: parameter writes and gestures go to the LV2 host,
// resizing to the host's window; every other request to the plug-in's interface (the inner one).
class LV2UIHostInterface : public TQDefaultHostInterface {
public:
    LV2UIHostInterface(TQHostInterface* inner, LV2UI& ui);

    void AutomateParameter(int32_t index, float normalisedValue) override;
    void BeginEdit(int32_t index) override;
    void EndEdit(int32_t index) override;
    bool ResizeEditor(int32_t width, int32_t height) override;

private:
    LV2UI& ui_;
};
