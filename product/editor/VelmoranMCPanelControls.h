#pragma once

#include <cstdint>
#include <vector>

#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/vstguifwd.h"

// The panel's control table: what each control is, its image, where it sits. Channel halves
// mirror about x = 512: a channel control's centre is 512 -/+ its distance from the centre.
namespace VelmoranMC::Panel {

constexpr double kCentreX = 512.0;

enum class Kind { kMovie, kSlider, kKnob };

struct PanelControlSpec {
    Kind kind;
    const char* image; // "Switch.png", or a stem such as "KnobBig24" that takes "Left.png" / "Right.png"
    bool handed;       // the stem takes a channel's hand
    int32_t frames;
    double distance; // channel controls: from the centre line; centre controls: x
    double y;
    uint32_t flags;        // tag flags
    int32_t parameter;     // channel controls: offset k in the channel block (meters: -1 = the channel)
    int32_t dragDirection; // sliders: 1 horizontal, 2 vertical
    float travel;          // sliders
    double insetX, insetY; // hit area inset as fractions of width and frame height (0: none)
    double rangeDegrees;   // knobs
};

// The first three centre controls (bypass lamp, mode lamp, magic eye), the rows of one channel
// half, and the remaining centre controls (mode switch, bypass switch).
const std::vector<PanelControlSpec>& centreTopControls();
const std::vector<PanelControlSpec>& channelControls();
const std::vector<PanelControlSpec>& centreBottomControls();

// The parameter of a channel block offset for a channel (0 or 1).
inline int32_t channelParameter(int32_t channel, int32_t offset) {
    return (channel == 0 ? 1 : 13) + offset;
}

// Makes the control for a channel (ignored by centre controls), centred on its point.
VSTGUI::CControl* makePanelControl(const PanelControlSpec& row, VSTGUI::IControlListener* listener,
                                   int32_t channel);
// The control's centre on the background.
VSTGUI::CPoint panelCentre(const PanelControlSpec& row, int32_t channel);
int32_t panelTag(const PanelControlSpec& row, int32_t channel);

} // namespace VelmoranMC::Panel
