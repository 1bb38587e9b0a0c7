#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vstgui/lib/vstguifwd.h"

namespace TQEditorHelpers {

// Places toolbar items in three groups: left from the left edge, right from the right edge
// leftwards, centre centred in the space between. Only spacers shrink when room is short.
class CTQPluginToolbarLayout {
public:
    enum Group : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

    struct Item {
        VSTGUI::CView* view; // null for a spacer
        double spacerWidth;
    };

    // `position` < 0 appends.
    void addView(int32_t group, VSTGUI::CView* view, int32_t position = -1);
    // Spacers always go to the centre group, rounded to whole points.
    void addSpacer(double width, int32_t position = -1);
    void removeView(VSTGUI::CView* view);
    void clear();

    // Lays every view out for a bar of this width (views keep their sizes, y = 0).
    void layout(double width);

    const std::vector<Item>& items(int32_t group) const { return groups_[static_cast<size_t>(group)]; }
    // A spacer's width after the last layout.
    double laidSpacerWidth(int32_t group, int32_t item) const;
    double width() const { return width_; }

private:
    std::array<std::vector<Item>, 3> groups_;
    std::array<std::vector<double>, 3> laidSpacers_;
    double width_ = 0;
};

} // namespace TQEditorHelpers
