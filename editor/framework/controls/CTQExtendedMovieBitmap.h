#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/framework/controls/CTQExtendedControl.h"
#include "vstgui/lib/controls/cmoviebitmap.h"

namespace TQEditorHelpers {

// A display-only filmstrip (meters, lamps). It dims and takes learn colours, never edits.
class CTQExtendedMovieBitmap : public VSTGUI::CMovieBitmap, public CTQExtendedControl {
public:
    CTQExtendedMovieBitmap(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                           int32_t frames, VSTGUI::CBitmap* bitmap);
    CTQExtendedMovieBitmap(const CTQExtendedMovieBitmap& other);

    int32_t frameCount() const { return frames_; }
    int32_t shownFrame() const;
    // Invalidates only what differs between the two frames (the needle's old and new place).
    void invalidFrameChange(int32_t from, int32_t to);

    using CTQExtendedControl::valueChanged;
    using VSTGUI::CMovieBitmap::valueChanged;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;

    CLASS_METHODS(CTQExtendedMovieBitmap, CMovieBitmap)

protected:
    ~CTQExtendedMovieBitmap() noexcept override = default;

private:
    int32_t frames_;
    std::shared_ptr<const std::vector<VSTGUI::CRect>> changes_; // read on the first change
};

} // namespace TQEditorHelpers
