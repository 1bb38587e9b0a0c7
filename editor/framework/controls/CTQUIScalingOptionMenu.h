#pragma once

#include <cstdint>

#include "editor/framework/controls/CTQToolbarOptionMenu.h"

class TQEditorInterface;
class TQEffectInterface;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {

// The toolbar's editor-size menu ("50 %" to "150 %"): picking a size scales the editor and
// stores the choice for the next editor.
class CTQUIScalingOptionMenu : public CTQToolbarOptionMenu {
public:
    static constexpr double kWidth = 40.0;
    static constexpr double kHeight = 24.0;
    static constexpr int32_t kTag = static_cast<int32_t>(0x80000000u);

    CTQUIScalingOptionMenu(const VSTGUI::CPoint& origin, TQEditorInterface* editor, TQEffectInterface* effect,
                           VSTGUI::IControlListener* listener = nullptr);
    CTQUIScalingOptionMenu(const CTQUIScalingOptionMenu& other) = default;

    // The selection handler: indices outside the table are ignored.
    void selectScale(int32_t index);
    void valueChanged() override;

    CLASS_METHODS(CTQUIScalingOptionMenu, CTQToolbarOptionMenu)

protected:
    ~CTQUIScalingOptionMenu() noexcept override = default;
    // Hooks for the host and screen rules: a host that needs a size of its own applies it and
    // answers true (nothing else happens); the screen fit may pick a smaller index.
    virtual bool applyHostScaleRule(int32_t index);
    virtual int32_t fitIndexToScreen(int32_t index);

    TQEditorInterface* editor_;
    TQEffectInterface* effect_;
};

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
