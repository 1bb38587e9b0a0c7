#pragma once

#include <cstdint>

#include "product/editor/VelmoranMCTQEditor.h"

namespace TQEditorHelpers {
class CTQExtendedControl;
}

// The compressor's panel: two mirrored channel halves, the centre section with the hard-wire
// bypass, mode and magic eye, the About page, and the mix, sidechain and key-in controls in the
// toolbar. Main thread only.
class VelmoranMCEditor : public VelmoranMC::TQEditor {
public:
    // The dimmed look of controls that do nothing in this channel configuration.
    static constexpr uint8_t kDimTint[4] = {36, 38, 40, 150};
    static constexpr int32_t kVUReferenceParameter = 30;
    static constexpr int32_t kModeParameter = 25;

    explicit VelmoranMCEditor(TQEffectInterface* effect);

    bool open(void* parentView) override;
    bool hasToolbar() override { return true; }
    bool hasInfoBar() override { return true; }
    float controlValueToParameter(int32_t index, VSTGUI::CControl* control) override;
    void parameterToControl(int32_t index, VSTGUI::CControl* control) override;
    void indicatorToControl(int32_t index, VSTGUI::CControl* control) override;

    // Channel 1's parameter of channel parameter `index` (1-24), else -1.
    static int32_t channelOneTwin(int32_t index);

private:
    void addChannelHalf(int32_t channel);
    void addCentreTop();
    void addCentreBottom();
    void addAboutPage();
    VSTGUI::CControl* place(VSTGUI::CControl* control);
    // Shows a default value dimmed, or undims; true when the control was dimmed.
    bool dimUnlessActive(int32_t index, VSTGUI::CControl* control, bool active);
    // Shows a value on a disabled (extended) control.
    void showDimmed(VSTGUI::CControl* control, float value);
};
