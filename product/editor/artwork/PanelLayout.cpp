/*
 * Holds the panel's fixed tables: the one-frame size and frame count of each image file, and each
 * control's file, kind, centre, parameter, channel and knob travel. Lookups by file name scan
 * these tables in order and abort when nothing matches. Knob body radii, lamp offsets and radii,
 * and control rectangles are all derived from the file name and these tables.
 */
#include "product/editor/artwork/PanelLayout.h"

#include <cstdlib>

#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC::PanelArt {

namespace {

// Knob travel in degrees: 150 for the six-step knobs and 345 for the 24-step ones, which leaves a
// 15 degree gap at the bottom.
constexpr double kRange6 = 150.0;
constexpr double kRange24 = 345.0;

// "Left.png" and "Right.png" are tested before ".png", so "KnobBig24Left.png" becomes "KnobBig24"
// and not "KnobBig24Left". A name with none of the suffixes comes back unchanged.
std::string_view family(std::string_view file) {
    for (std::string_view suffix : {"Left.png", "Right.png", ".png"})
        if (file.ends_with(suffix)) return file.substr(0, file.size() - suffix.size());
    return file;
}

// Channel 0 takes the Left file and any other channel the Right one: sided("KnobSmall6", 1) gives
// "KnobSmall6Right.png".
std::string sided(std::string_view family, int channel) {
    return std::string(family) + (channel == 0 ? "Left.png" : "Right.png");
}

} // namespace

const std::vector<ImageSpec>& panelImages() {
    // The table is built once, on the first call, and lives until the program ends, so references
    // that imageSpec returns stay valid. The file views point at string literals.
    static const std::vector<ImageSpec> images = {
        {"Background.png", kPanelWidth, kPanelHeight, 1},
        {"MeterVU.png", 212, 140, 91},
        {"LightsInOut.png", 18, 18, 2},
        {"LightsTransformer.png", 14, 54, 3},
        {"LightsMeter.png", 88, 16, 3},
        {"LightsMode.png", 74, 14, 2},
        {"SwitchTransformer.png", 24, 62, 3},
        {"Switch.png", 36, 24, 2},
        {"KnobSmall3Left.png", 34, 34, 3},
        {"KnobSmall3Right.png", 34, 34, 3},
        {"KnobSmall6Left.png", 34, 34, 6},
        {"KnobSmall6Right.png", 34, 34, 6},
        {"KnobMedium6Left.png", 46, 46, 6},
        {"KnobMedium6Right.png", 46, 46, 6},
        {"KnobMedium24Left.png", 46, 46, 24},
        {"KnobMedium24Right.png", 46, 46, 24},
        {"KnobBig24Left.png", 64, 64, 24},
        {"KnobBig24Right.png", 64, 64, 24},
        {"MeterEye.png", 48, 48, 16},
        {"KnobTiny2.png", 22, 22, 2},
        {"About.png", 600, 440, 1},
        {"Mix.png", 24, 24, 1},
        {"SideChain.png", 24, 24, 1},
        {"keyInToolbar.png", 48, 24, 2},
    };
    return images;
}

// Needs an exact name match, with the channel suffix included.
const ImageSpec& imageSpec(std::string_view file) {
    for (const ImageSpec& image : panelImages())
        if (image.file == file) return image;
    std::abort(); // a name missing from the table is a programming error
}

// Chosen by family prefix, so Left and Right variants share a radius. Anything that is not Big,
// Medium or Small gets 9, including KnobTiny2.png and any unknown name.
double knobBodyRadius(std::string_view file) {
    const std::string_view name = family(file);
    if (name.starts_with("KnobBig")) return 27.0;
    if (name.starts_with("KnobMedium")) return 19.5;
    if (name.starts_with("KnobSmall")) return 14.0;
    return 9.0; // KnobTiny
}

// The controls come in creation order: three centre controls, then the seventeen controls of each
// channel in turn, then the centre selector and bypass lever.
std::vector<PanelControl> panelControls() {
    using K = ControlKind;
    std::vector<PanelControl> controls = {
        {"LightsInOut.png", K::kLamp, {512, 315}, kHardwireBypass, -1},
        {"LightsMode.png", K::kLamp, {512, 268}, kMode, -1},
        {"MeterEye.png", K::kEye, {512, 413}, -1, -1},
    };
    for (int channel = 0; channel < kNumSets; ++channel) {
        const auto p = [channel](ChannelControl control) { return channelParameter(channel, control); };
        // Mirrors about the centre line: x(118) gives 512 - 118 = 394 for channel 0 and 630 for
        // channel 1.
        const auto x = [channel](double distance) { return channelX(channel, distance); };
        const std::vector<PanelControl> half = {
            {"MeterVU.png", K::kMeter, {x(118), 99}, -1, channel},
            {"LightsInOut.png", K::kLamp, {x(390), 139}, p(kOpticalBypass), channel},
            {"LightsInOut.png", K::kLamp, {x(115), 261}, p(kDiscreteBypass), channel},
            {"LightsTransformer.png", K::kLamp, {x(84), 385}, p(kTransformer), channel},
            {"LightsMeter.png", K::kLamp, {x(298), 45}, p(kMeterSelect), channel},
            {"SwitchTransformer.png", K::kLever, {x(55), 390}, p(kTransformer), channel},
            {sided("KnobSmall3", channel), K::kSelector, {x(299), 88}, p(kMeterSelect), channel},
            {sided("KnobSmall6", channel), K::kKnob, {x(298), 304}, p(kDiscreteAttack), channel, kRange6},
            {sided("KnobSmall6", channel), K::kKnob, {x(298), 410}, p(kDiscreteRecover), channel, kRange6},
            {sided("KnobMedium6", channel), K::kKnob, {x(403), 289}, p(kDiscreteRatio), channel, kRange6},
            {sided("KnobMedium24", channel), K::kKnob, {x(403), 70}, p(kOpticalThreshold), channel, kRange24},
            {sided("KnobMedium24", channel), K::kKnob, {x(300), 190}, p(kOpticalGain), channel, kRange24},
            {sided("KnobMedium24", channel),
             K::kKnob,
             {x(403), 411},
             p(kDiscreteThreshold),
             channel,
             kRange24},
            {sided("KnobBig24", channel), K::kKnob, {x(175), 395}, p(kDiscreteGain), channel, kRange24},
            {"Switch.png", K::kLever, {x(391), 168}, p(kOpticalBypass), channel},
            {"Switch.png", K::kLever, {x(115), 290}, p(kDiscreteBypass), channel},
            {"Switch.png", K::kLever, {x(205), 273}, p(kSidechainFilter), channel},
        };
        controls.insert(controls.end(), half.begin(), half.end());
    }
    controls.push_back({"KnobTiny2.png", K::kSelector, {512, 280}, kMode, -1});
    controls.push_back({"Switch.png", K::kLever, {512, 344}, kHardwireBypass, -1});
    return controls;
}

std::vector<Point> lampPositions(std::string_view file) {
    if (file == "LightsTransformer.png") return {{0, 18}, {0, 0}, {0, -18}}; // Steel at the bottom
    if (file == "LightsMeter.png") return {{-36, 0}, {0, 0}, {36, 0}};
    if (file == "LightsMode.png") return {{-30, 0}, {30, 0}};
    return {{0, 0}};
}

double lampRadius(std::string_view file) {
    return file == "LightsInOut.png" ? 5.0 : 4.2;
}

// The test channel <= 0 admits channel 0 and the centre (-1) and skips channel 1, so the first
// match in creation order wins.
const PanelControl& firstControl(const std::vector<PanelControl>& controls, std::string_view file) {
    for (const PanelControl& control : controls)
        if (control.file == file && control.channel <= 0) return control;
    std::abort();
}

// The rectangle is centred on the control with its file's one-frame size. For example,
// KnobMedium24Left.png at (109, 70) spans x 86 to 132 and y 47 to 93.
Rect controlRect(const PanelControl& control) {
    const ImageSpec& image = imageSpec(control.file);
    return Rect::centred(control.centre, image.width, image.height);
}

} // namespace VelmoranMC::PanelArt
