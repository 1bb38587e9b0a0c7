#pragma once

#include "editor/framework/controls/CTQAnimKnob.h"

// A knob for settings that want a long, calm travel: a drag of 500 points per turn and small,
// fixed wheel steps whatever its frame count.
class CTQSlowAnimKnob : public TQEditorHelpers::CTQAnimKnob {
public:
    static constexpr double kSlowDragFactor = 500.0;
    static constexpr float kWheelShare = 0.4f;
    static constexpr float kFineWheelShare = 0.1f;

    CTQSlowAnimKnob(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                    int32_t frames, VSTGUI::CBitmap* bitmap);
    CTQSlowAnimKnob(const CTQSlowAnimKnob& other) = default;

    float wheelStep(bool fine) const override;

    CLASS_METHODS(CTQSlowAnimKnob, CTQAnimKnob)

protected:
    ~CTQSlowAnimKnob() noexcept override = default;
};
