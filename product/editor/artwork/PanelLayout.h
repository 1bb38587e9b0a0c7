#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "product/editor/artwork/ArtGeometry.h"

// The panel: the images the editor loads and where each control sits (centres in points on the
// background; channel 2 mirrors channel 1 about x = 512).
namespace VelmoranMC::PanelArt {

constexpr double kPanelWidth = 1024.0;
constexpr double kPanelHeight = 464.0;

// One frame's size in points; the file holds `frames` frames stacked vertically.
struct ImageSpec {
    std::string_view file;
    double width;
    double height;
    int frames;
};

const std::vector<ImageSpec>& panelImages();
// The sizes of a file name such as "KnobBig24Left.png"; the channel variants share one size.
const ImageSpec& imageSpec(std::string_view file);

enum class ControlKind { kMeter, kLamp, kKnob, kSelector, kLever, kEye, kSplash };

struct PanelControl {
    std::string file;
    ControlKind kind;
    Point centre;
    int32_t parameter;         // -1 for the meters
    int channel;               // 0, 1, or -1 for the centre section
    double rangeDegrees = 0.0; // knobs: the travel, clockwise with the gap at the bottom
};

// Every control in the editor's creation order.
std::vector<PanelControl> panelControls();
Rect controlRect(const PanelControl& control);

// Knob bodies: the radius of the turning part inside each knob image.
double knobBodyRadius(std::string_view file);

// The lamps inside a lamp image, relative to its centre; frame k lights lamp k (the in/out lamp has one,
// lit in its first frame).
std::vector<Point> lampPositions(std::string_view file);
double lampRadius(std::string_view file);

// The first control of channel 0 (or of the centre) showing `file`; used to line artwork up with its
// neighbours.
const PanelControl& firstControl(const std::vector<PanelControl>& controls, std::string_view file);

// x of a channel's control that sits `distance` from the centre line.
inline double channelX(int channel, double distance) {
    return kPanelCentreX + (channel == 0 ? -distance : distance);
}

} // namespace VelmoranMC::PanelArt
