/*
 * Keeps toolbar views and spacers in three ordered lists and gives each view an x position when
 * layout runs, keeping its size and putting it at y = 0. Adding, removing and clearing move
 * nothing by themselves. Layout measures every group, shrinks spacers if the bar is too narrow,
 * records each spacer's resulting width for laidSpacerWidth, and then places the groups.
 */
#include "editor/framework/toolbar/CTQPluginToolbarLayout.h"

#include <algorithm>
#include <cmath>

#include "vstgui/lib/cview.h"

namespace TQEditorHelpers {
namespace {
void insertAt(std::vector<CTQPluginToolbarLayout::Item>& list, CTQPluginToolbarLayout::Item item,
              int32_t position) {
    // A negative position, or one at or past the end, appends; position 0 puts the item first.
    if (position < 0 || static_cast<size_t>(position) >= list.size())
        list.push_back(item);
    else
        list.insert(list.begin() + position, item);
}
} // namespace

void CTQPluginToolbarLayout::addView(int32_t group, VSTGUI::CView* view, int32_t position) {
    // A null view or a group outside kLeft to kRight is ignored without effect.
    if (view == nullptr || group < kLeft || group > kRight) return;
    insertAt(groups_[static_cast<size_t>(group)], Item{view, 0}, position);
}

void CTQPluginToolbarLayout::addSpacer(double width, int32_t position) {
    // Negative widths become 0 and the rest round half up, so 12.5 gives 13.
    insertAt(groups_[kCentre], Item{nullptr, std::floor(std::max(0.0, width) + 0.5)}, position);
}

void CTQPluginToolbarLayout::removeView(VSTGUI::CView* view) {
    // Drops every entry of the view from all three groups; a null argument matches, and so
    // removes, every spacer.
    for (auto& group : groups_)
        group.erase(
            std::remove_if(group.begin(), group.end(), [&](const Item& item) { return item.view == view; }),
            group.end());
}

void CTQPluginToolbarLayout::clear() {
    for (auto& group : groups_)
        group.clear();
}

double CTQPluginToolbarLayout::laidSpacerWidth(int32_t group, int32_t item) const {
    const auto& laid = laidSpacers_[static_cast<size_t>(group)];
    return item >= 0 && static_cast<size_t>(item) < laid.size() ? laid[static_cast<size_t>(item)] : 0.0;
}

void CTQPluginToolbarLayout::layout(double width) {
    width_ = width;
    double total = 0, spacers = 0;
    std::array<double, 3> groupWidth{};
    for (size_t g = 0; g < groups_.size(); ++g)
        for (const Item& item : groups_[g]) {
            // Views count at their current size, spacers at their requested width.
            const double w = item.view != nullptr ? item.view->getViewSize().getWidth() : item.spacerWidth;
            total += w;
            if (item.view == nullptr) spacers += item.spacerWidth;
        }
    // Short of room: spacers give up the excess in proportion; views never shrink, and when
    // the spacers cannot absorb it all (or there are none) everything stays as it is.
    double factor = 1.0;
    // Example: items totalling 500 on a 400 bar with 150 of spacers give f = 1 - 100/150 = 1/3, so
    // a 90 spacer becomes floor(30) = 30; with only 80 of spacers f is negative and the factor
    // stays 1.
    if (total > width && spacers > 0) {
        const double f = 1.0 - (total - width) / spacers;
        if (f >= 0) factor = f;
    }
    for (size_t g = 0; g < groups_.size(); ++g) {
        laidSpacers_[g].clear();
        for (const Item& item : groups_[g]) {
            const double w = item.view != nullptr
                                 ? item.view->getViewSize().getWidth()
                                 : (factor < 1.0 ? std::floor(item.spacerWidth * factor) : item.spacerWidth);
            // Views record 0 so that indices into laidSpacers_ match indices into the group.
            laidSpacers_[g].push_back(item.view != nullptr ? 0.0 : w);
            groupWidth[g] += w;
        }
    }
    for (size_t g = 0; g < groups_.size(); ++g) {
        const bool rightAligned = g == kRight;
        // The centre start is the left group's width plus half the free space, rounded: width 400
        // with groups of 100, 50 and 80 starts at floor(100 + 85 + 0.5) = 185.
        double u =
            g == kLeft ? 0.0
            : g == kRight
                ? width
                : std::floor(groupWidth[kLeft] +
                             (width - groupWidth[kLeft] - groupWidth[kCentre] - groupWidth[kRight]) / 2 +
                             0.5);
        for (size_t i = 0; i < groups_[g].size(); ++i) {
            const Item& item = groups_[g][i];
            if (item.view == nullptr) {
                u += rightAligned ? -laidSpacers_[g][i] : laidSpacers_[g][i];
                continue;
            }
            VSTGUI::CRect size = item.view->getViewSize();
            const double w = size.getWidth();
            // The right group is placed leftwards from the right edge, so its first item ends up
            // rightmost.
            const double x = std::floor((rightAligned ? u - w : u) + 0.5);
            size.moveTo(x, 0);
            item.view->setViewSize(size);
            item.view->setMouseableArea(size);
            // Continuing from the rounded x keeps later views on whole points.
            u = rightAligned ? x : x + w;
        }
    }
}

} // namespace TQEditorHelpers
