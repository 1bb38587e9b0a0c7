/*
 * Holds the panel's control tables and turns each row into a positioned, tagged VSTGUI control.
 * The tables are function-local statics, built once on first call and returned by reference.
 * Channel rows serve both channel halves: panelCentre mirrors them about kCentreX, and panelTag
 * maps their block offset to each channel's parameter. A row counts as a channel row only by its
 * address inside channelControls()' vector, so callers must pass references to elements of that
 * vector; a copy of a channel row is treated as a centre control.
 */
#include "product/editor/VelmoranMCPanelControls.h"

#include <string>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "product/editor/CTQSlowAnimKnob.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace VelmoranMC::Panel {
namespace {
// Used only to turn knob sweep degrees into the radians the knob takes.
constexpr double kPi = 3.14159265358979323846;
// A channel row with this parameter takes the channel number itself (0 or 1) as its index, not a
// block parameter.
constexpr int32_t kChannelMeter = -1;
// Flags for the in/out lamps of the channel half, which are both indicators and inverted.
constexpr uint32_t kLampInOut = kTagIndicator | kTagInverted;

// Drag switches: horizontal with full travel and a hit area inset w/6, fh/4, unless stated.
PanelControlSpec lever(const char* image, int32_t frames, double distance, double y, uint32_t flags,
                       int32_t k) {
    // Sliders made here drag horizontally (direction 1) over full travel. Example of the inset: a
    // 60-wide frame 40 high gets the hit area (10, 10, 50, 30).
    return {Kind::kSlider, image, false, frames, distance, y, flags, k, 1, 1.0f, 1.0 / 6, 1.0 / 4, 0};
}
PanelControlSpec knob(const char* stem, int32_t frames, double distance, double y, int32_t k, double degrees,
                      bool inset = true) {
    // Knob stems are handed, so makePanelControl appends "Left.png" or "Right.png"; `degrees` is
    // the sweep. With inset false both insets are 0 and the hit area is left as is.
    return {Kind::kKnob,         stem,   true, frames, distance, y, 0, k, 0, 0, inset ? 1.0 / 6 : 0,
            inset ? 1.0 / 6 : 0, degrees};
}
PanelControlSpec movie(const char* image, int32_t frames, double distance, double y, uint32_t flags,
                       int32_t k) {
    // Movies get no inset, so makePanelControl never sets a hit area for them.
    return {Kind::kMovie, image, false, frames, distance, y, flags, k, 0, 0, 0, 0, 0};
}
} // namespace

// Centre rows use their parameter as the index unchanged, and `distance` as the absolute x
// (kCentreX here).
const std::vector<PanelControlSpec>& centreTopControls() {
    static const std::vector<PanelControlSpec> controls = {
        movie("LightsInOut.png", 2, kCentreX, 315, kTagInverted, 0),
        movie("LightsMode.png", 2, kCentreX, 268, 0, 25),
        movie("MeterEye.png", 16, kCentreX, 413, kTagMeter, 2),
    };
    return controls;
}

const std::vector<PanelControlSpec>& channelControls() {
    // Each `parameter` is an offset in the channel block. Example: the KnobBig24 row (offset 8,
    // distance 175) becomes parameter 9 at x = 337 for channel 0, and parameter 21 at x = 687 for
    // channel 1. The SwitchTransformer row is the only vertical slider, with half travel and a 1/5
    // by 1/8 inset.
    static const std::vector<PanelControlSpec> controls = {
        movie("MeterVU.png", 91, 118, 99, kTagMeter, kChannelMeter),
        movie("LightsInOut.png", 2, 390, 139, kLampInOut, 0),
        movie("LightsInOut.png", 2, 115, 261, kLampInOut, 3),
        movie("LightsTransformer.png", 3, 84, 385, kTagIndicator, 10),
        movie("LightsMeter.png", 3, 298, 45, 0, 11),
        {Kind::kSlider, "SwitchTransformer.png", false, 3, 55, 390, 0, 10, 2, 0.5f, 1.0 / 5, 1.0 / 8, 0},
        {Kind::kSlider, "KnobSmall3", true, 3, 299, 88, 0, 11, 1, 0.8f, 1.0 / 6, 1.0 / 4, 0},
        knob("KnobSmall6", 6, 298, 304, 6, 150),
        knob("KnobSmall6", 6, 298, 410, 7, 150),
        knob("KnobMedium6", 6, 403, 289, 5, 150),
        knob("KnobMedium24", 24, 403, 70, 1, 345),
        knob("KnobMedium24", 24, 300, 190, 2, 345),
        knob("KnobMedium24", 24, 403, 411, 4, 345),
        knob("KnobBig24", 24, 175, 395, 8, 345),
        lever("Switch.png", 2, 391, 168, kTagInverted, 0),
        lever("Switch.png", 2, 115, 290, kTagInverted, 3),
        lever("Switch.png", 2, 205, 273, kTagInverted, 9),
    };
    return controls;
}

const std::vector<PanelControlSpec>& centreBottomControls() {
    // These two levers drive the same indices (25 and 0) that the mode and bypass lamps in
    // centreTopControls show.
    static const std::vector<PanelControlSpec> controls = {
        lever("KnobTiny2.png", 2, kCentreX, 280, 0, 25),
        lever("Switch.png", 2, kCentreX, 344, kTagInverted, 0),
    };
    return controls;
}

CPoint panelCentre(const PanelControlSpec& row, int32_t channel) {
    // Membership is decided by pointer range, not by content, so identical rows in other tables
    // stay centre controls.
    const bool channelControl =
        &row >= channelControls().data() && &row < channelControls().data() + channelControls().size();
    if (!channelControl) return CPoint(row.distance, row.y);
    // Channel 0 sits left of the centre line and channel 1 right. Example: distance 118 gives x =
    // 394 or x = 630.
    return CPoint(channel == 0 ? kCentreX - row.distance : kCentreX + row.distance, row.y);
}

int32_t panelTag(const PanelControlSpec& row, int32_t channel) {
    const bool channelControl =
        &row >= channelControls().data() && &row < channelControls().data() + channelControls().size();
    int32_t index = row.parameter;
    // Example: the lever at offset 9 on channel 1 gets index 22, and the VU meter row gets index
    // 1.
    if (channelControl)
        index = row.parameter == kChannelMeter ? channel : channelParameter(channel, row.parameter);
    // The flags are ORed over the index. Example: that lever's tag is kTagInverted | 22.
    return static_cast<int32_t>(row.flags | static_cast<uint32_t>(index));
}

CControl* makePanelControl(const PanelControlSpec& row, IControlListener* listener, int32_t channel) {
    std::string file = row.image;
    // Handed rows name a stem, so the hand completes the file name; other rows name the full file.
    if (row.handed) file += channel == 0 ? "Left.png" : "Right.png";
    CBitmap* bitmap = getBitmap(file.c_str());
    const double width = bitmap->getWidth();
    // The bitmap is a vertical filmstrip, so one frame is its height divided by the frame count. A
    // zero frame count gives a zero height instead of dividing.
    const double frameHeight = row.frames > 0 ? bitmap->getHeight() / row.frames : 0;
    const CPoint centre = panelCentre(row, channel);
    // The control is one frame tall and centred on its point. Example: a 40-wide, 4-frame,
    // 160-high bitmap at (337, 395) gives the rect (317, 375, 357, 415).
    const CRect size(centre.x - width / 2, centre.y - frameHeight / 2, centre.x + width / 2,
                     centre.y + frameHeight / 2);
    const int32_t tag = panelTag(row, channel);
    CControl* control = nullptr;
    // Set in every case to the same object as `control`, seen through its extended base, so the
    // hit area can be set once after the switch.
    CTQExtendedControl* extended = nullptr;
    switch (row.kind) {
    case Kind::kMovie: {
        auto* movie = new CTQExtendedMovieBitmap(size, listener, tag, row.frames, bitmap);
        control = movie;
        extended = movie;
        break;
    }
    case Kind::kSlider: {
        auto* slider = new CTQAnimSlider(size, listener, tag, row.frames, bitmap);
        slider->setDragDirection(row.dragDirection);
        slider->setTravelFraction(row.travel);
        slider->setWheelZoom(4.0f);
        control = slider;
        extended = slider;
        break;
    }
    case Kind::kKnob: {
        auto* knob = new CTQSlowAnimKnob(size, listener, tag, row.frames, bitmap);
        // Example: 345 degrees gives about 6.02 radians, and 150 degrees about 2.62.
        knob->setKnobRangeAngle(static_cast<float>(row.rangeDegrees * kPi / 180.0));
        control = knob;
        extended = knob;
        break;
    }
    }
    // Releases this function's hold on the bitmap once the control has been given it.
    bitmap->forget();
    if (row.insetX > 0 || row.insetY > 0) {
        const double dx = width * row.insetX;
        const double dy = frameHeight * row.insetY;
        // The hit area is in the control's own coordinates from (0, 0), shrunk by the inset on
        // every side.
        extended->setHitArea(CRect(dx, dy, width - dx, frameHeight - dy));
    }
    return control;
}

} // namespace VelmoranMC::Panel
