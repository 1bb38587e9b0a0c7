#pragma once

#include <cstdint>

#include "vstgui/lib/controls/coptionmenu.h"

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {

// The toolbar's option menu.
class CTQToolbarOptionMenu : public VSTGUI::COptionMenu {
public:
    static constexpr int32_t kTitleLength = 32;

    CTQToolbarOptionMenu(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    CTQToolbarOptionMenu(const CTQToolbarOptionMenu& other) = default;

    // Appends `count` entries from an array of fixed-size titles (each terminated within it).
    void addEntries(const char (*titles)[kTitleLength], int32_t count);

    CLASS_METHODS(CTQToolbarOptionMenu, COptionMenu)

protected:
    ~CTQToolbarOptionMenu() noexcept override = default;
};

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
