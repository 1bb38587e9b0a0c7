/*
 * Checks how the toolbar layout places views in left, centre and right groups within a given
 * width. The left group starts at the left edge. The right group is laid leftwards from the right
 * edge, and the centre group is centred in the space between them. Spacers are the only items that
 * shrink, and only by a common fraction when shrinking them can absorb all the excess.
 */
#include <gtest/gtest.h>
#include <vector>

#include "editor/framework/toolbar/CTQPluginToolbarLayout.h"
#include "vstgui/lib/cview.h"

using namespace VSTGUI;
using TQEditorHelpers::CTQPluginToolbarLayout;

namespace {

// Owns every view a test creates and releases each one once with forget() when it goes out of
// scope.
struct Views {
    std::vector<CView*> all;
    CView* make(double width) {
        all.push_back(new CView(CRect(0, 0, width, 24)));
        return all.back();
    }
    ~Views() {
        for (CView* view : all)
            view->forget();
    }
};

// Returns the left edge of the view's current rectangle.
double leftOf(CView* view) {
    return view->getViewSize().left;
}

} // namespace

TEST(ToolbarLayout, GroupsSitLeftCentredAndRight) {
    Views v;
    CTQPluginToolbarLayout layout;
    CView* bypass = v.make(30);
    CView* undo = v.make(20);
    CView* redo = v.make(20);
    CView* mix = v.make(50);
    CView* keyIn = v.make(40);
    layout.addView(CTQPluginToolbarLayout::kLeft, bypass);
    layout.addSpacer(24);
    layout.addView(CTQPluginToolbarLayout::kCentre, undo);
    layout.addView(CTQPluginToolbarLayout::kCentre, redo);
    layout.addView(CTQPluginToolbarLayout::kRight, mix);
    layout.addView(CTQPluginToolbarLayout::kRight, keyIn);
    // The expected positions show the 24-point spacer counted with the centre group, ahead of
    // undo. Undo starts 24 after the group start of 138, and redo starts 20 further on.
    layout.layout(400);
    EXPECT_EQ(leftOf(bypass), 0);
    // Centre group (24 + 40) centred between 30 and 400 - 90: start = floor(30 + (400-30-64-90)/2 + 0.5).
    EXPECT_EQ(leftOf(undo), 138 + 24);
    EXPECT_EQ(leftOf(redo), 138 + 24 + 20);
    // The right group is laid leftwards: its first control ends at the right edge.
    EXPECT_EQ(mix->getViewSize().right, 400);
    // keyIn is laid after mix, so it ends 50 points left of the edge, where mix begins.
    EXPECT_EQ(keyIn->getViewSize().right, 350);
    // Layout only moves views horizontally; the top stays where the view was made.
    EXPECT_EQ(bypass->getViewSize().top, 0);
}

TEST(ToolbarLayout, OnlySpacersShrinkAndOnlyWhenTheyCanTakeTheExcess) {
    struct Case {
        double width;
        double spacer1, spacer2; // laid widths
    };
    // Content: views 100 + 100, spacers 24 + 12 = 236.
    const Case cases[] = {
        {300, 24, 12},                                     // room enough
        {218, std::floor(24 * 0.5), std::floor(12 * 0.5)}, // excess 18 of 36: f = 0.5
        {200, 0, 0},                                       // f = 0
        {150, 24, 12},                                     // f < 0: nothing shrinks
    };
    // With a total spacer width S of 36 and an excess E of content minus width, the factor is 1 -
    // E/S. At 218, E is 18 and f is 0.5, so the spacers are 12 and 6. At 200, f is 0. At 150, E is
    // 86 and exceeds S, so the spacers keep their full width and the content overflows.
    for (const Case& c : cases) {
        Views v;
        CTQPluginToolbarLayout layout;
        CView* a = v.make(100);
        CView* b = v.make(100);
        layout.addView(CTQPluginToolbarLayout::kCentre, a);
        layout.addSpacer(24);
        layout.addView(CTQPluginToolbarLayout::kCentre, b);
        layout.addSpacer(11.6); // rounded to 12 when added
        layout.layout(c.width);
        // Indices 1 and 3 are the spacers' positions in the centre list: a, spacer, b, spacer.
        EXPECT_EQ(layout.laidSpacerWidth(CTQPluginToolbarLayout::kCentre, 1), c.spacer1) << c.width;
        EXPECT_EQ(layout.laidSpacerWidth(CTQPluginToolbarLayout::kCentre, 3), c.spacer2) << c.width;
        EXPECT_EQ(a->getViewSize().getWidth(), 100);
        // The gap between the two views is the first spacer's laid width, whatever the factor.
        EXPECT_EQ(leftOf(b) - a->getViewSize().right, c.spacer1) << c.width;
    }
}

TEST(ToolbarLayout, NoSpacersAndTooWideKeepsTheLayoutDefined) {
    Views v;
    CTQPluginToolbarLayout layout;
    CView* a = v.make(120);
    CView* b = v.make(120);
    layout.addView(CTQPluginToolbarLayout::kLeft, a);
    layout.addView(CTQPluginToolbarLayout::kRight, b);
    // With no spacer the spacer total is zero, and the two 120-point views exceed 200. Each view
    // still takes its own edge.
    layout.layout(200);
    EXPECT_EQ(leftOf(a), 0);
    EXPECT_EQ(b->getViewSize().right, 200); // the groups overlap, nothing divides by zero
}
