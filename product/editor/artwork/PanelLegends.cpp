/*
 * Lays out every text printed on the faceplate. First come each knob's scale legends and title,
 * then for each channel the stage names, lever positions, meter-source and transformer labels and
 * channel number, then the centre's mode labels, bypass and badge. Printer turns a text, a style
 * and an anchor edge into a centred legend with its box and role, appending it to the PanelPrint
 * it was built on. Positions come from the control table and the rectangles of the controls' image
 * files.
 */
#include "product/editor/artwork/PanelLegends.h"

#include <algorithm>

#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC::PanelArt {

namespace {

constexpr double kGap = 2.5; // between a control's rectangle and its text

const TextStyle kTitleStyle{Weight::kMedium, 7.5, 1.1};
const TextStyle kStageStyle{Weight::kBlack, 7.5, 1.6};
const TextStyle kPositionStyle{Weight::kMedium, 6.8, 0.6};
const TextStyle kUnitStyle{Weight::kRegular, 6.5, 0.3};

// Each placement method turns an edge into a centre using the measured text. above sets the centre
// half a cap height over `bottom`, so the capitals end at `bottom`: with a cap height of 5 and a
// bottom of 100, the centre y is 97.5. leftOf and rightOf do the same with half the width.
class Printer {
public:
    explicit Printer(PanelPrint& print) : print_(print) {}

    // Every other placement method ends here, which stores the centre together with its measured
    // box.
    void centred(const std::string& text, const TextStyle& style, Point centre, LegendRole role) {
        print_.legends.push_back({text, style, centre, textBox(text, style, centre), role});
    }
    void above(const std::string& text, const TextStyle& style, double x, double bottom, LegendRole role) {
        centred(text, style, {x, bottom - measureText(text, style).capHeight / 2}, role);
    }
    void below(const std::string& text, const TextStyle& style, double x, double top, LegendRole role) {
        centred(text, style, {x, top + measureText(text, style).capHeight / 2}, role);
    }
    void leftOf(const std::string& text, const TextStyle& style, double right, double y, LegendRole role) {
        centred(text, style, {right - measureText(text, style).width / 2, y}, role);
    }
    void rightOf(const std::string& text, const TextStyle& style, double left, double y, LegendRole role) {
        centred(text, style, {left + measureText(text, style).width / 2, y}, role);
    }

private:
    // Held by reference, so a Printer must not outlive the PanelPrint it fills.
    PanelPrint& print_;
};

// A knob's scale and its name: above a scale that runs all the way round, under one with a gap below.
void printKnob(Printer& printer, PanelPrint& print, const PanelControl& knob, const EffectTexts& texts) {
    // Taken by value because it is moved into the print once its legends have been read.
    KnobScale scale = knobScale(knob, texts);
    for (const ScaleLegend& legend : scale.legends)
        printer.centred(legend.text, scale.legendStyle, legend.centre, LegendRole::kScale);
    const std::string title = upperCase(texts.controlTitle(knob.parameter));
    const Rect rect = controlRect(knob);
    // Travel over 180 degrees, which is the 345 degree knobs, puts the title above the highest
    // point of the tick ring and of every legend box, 3.5 points clear. Shorter travels leave the
    // gap at the bottom, so the unit, if there is one, and then the title stack under the knob's
    // rectangle.
    if (scale.rangeDegrees > 180) {
        double top = knob.centre.y - scale.tickOuter;
        for (const ScaleLegend& legend : scale.legends)
            top = std::min(top, legend.box.top);
        printer.above(title, kTitleStyle, knob.centre.x, top - 3.5, LegendRole::kTitle);
    } else {
        double top = rect.bottom + kGap;
        if (!scale.unit.empty()) {
            printer.below(scale.unit, kUnitStyle, knob.centre.x, top, LegendRole::kScale);
            // Moves the title down by the unit's cap height plus 3 points so the two lines do not
            // overlap.
            top += measureText(scale.unit, kUnitStyle).capHeight + 3.0;
        }
        printer.below(title, kTitleStyle, knob.centre.x, top, LegendRole::kTitle);
    }
    // Moved last, after its legends and tick ring have been read above.
    print.scales.push_back(std::move(scale));
}

// In on the left, out on the right, as the lever leans.
void printLeverPositions(Printer& printer, const PanelControl& lever, const EffectTexts& texts) {
    // Step 1 is printed left of the lever's rectangle and step 0 right of it, both on the lever's
    // centre line and kGap clear.
    const Rect rect = controlRect(lever);
    printer.leftOf(upperCase(texts.stepText(lever.parameter, 1)), kPositionStyle, rect.left - kGap,
                   lever.centre.y, LegendRole::kPosition);
    printer.rightOf(upperCase(texts.stepText(lever.parameter, 0)), kPositionStyle, rect.right + kGap,
                    lever.centre.y, LegendRole::kPosition);
}

// Returns the first control with both the same file and the same parameter, or null. The callers
// below dereference the result without a check, so each pair they ask for must be in the table.
const PanelControl* find(const std::vector<PanelControl>& controls, std::string_view file,
                         int32_t parameter) {
    for (const PanelControl& control : controls)
        if (control.file == file && control.parameter == parameter) return &control;
    return nullptr;
}

void printChannel(Printer& printer, const std::vector<PanelControl>& controls, int channel,
                  const EffectTexts& texts) {
    const auto p = [channel](ChannelControl control) { return channelParameter(channel, control); };

    // Stage lamps and their switches.
    for (ChannelControl bypass : {kOpticalBypass, kDiscreteBypass}) {
        // The lamp and its lever share the bypass parameter. The stage name goes above the lamp,
        // not the lever.
        const PanelControl* lamp = find(controls, "LightsInOut.png", p(bypass));
        const PanelControl* lever = find(controls, "Switch.png", p(bypass));
        printer.above(upperCase(texts.stageName(p(bypass))), kStageStyle, lamp->centre.x,
                      controlRect(*lamp).top - kGap, LegendRole::kStage);
        printLeverPositions(printer, *lever, texts);
    }
    const PanelControl* filter = find(controls, "Switch.png", p(kSidechainFilter));
    printer.above(upperCase(texts.name(p(kSidechainFilter), 9)), kTitleStyle, filter->centre.x,
                  controlRect(*filter).top - kGap, LegendRole::kTitle);
    printLeverPositions(printer, *filter, texts);

    // Meter source: names at the lamps the selector points to.
    const PanelControl* sourceLamps = find(controls, "LightsMeter.png", p(kMeterSelect));
    const Rect lampsRect = controlRect(*sourceLamps);
    const std::vector<Point> lamps = lampPositions(sourceLamps->file);
    // The middle lamp (k = 1) is labelled above the lamp strip and the two outer lamps below it,
    // each centred on its own lamp.
    for (size_t k = 0; k < lamps.size(); ++k) {
        const std::string text = upperCase(texts.stepText(p(kMeterSelect), static_cast<int32_t>(k)));
        const double x = sourceLamps->centre.x + lamps[k].x;
        if (k == 1)
            printer.above(text, kPositionStyle, x, lampsRect.top - kGap, LegendRole::kPosition);
        else
            printer.below(text, kPositionStyle, x, lampsRect.bottom + kGap, LegendRole::kPosition);
    }
    // Titles every selector bound to this channel's meter-select parameter, under its rectangle.
    for (const PanelControl& control : controls)
        if (control.kind == ControlKind::kSelector && control.parameter == p(kMeterSelect))
            printer.below(upperCase(texts.name(control.parameter, 5)), kTitleStyle, control.centre.x,
                          controlRect(control).bottom + kGap, LegendRole::kTitle);

    // Transformer colours beside their lamps, on the side away from the lever.
    const PanelControl* colourLamps = find(controls, "LightsTransformer.png", p(kTransformer));
    const PanelControl* colourLever = find(controls, "SwitchTransformer.png", p(kTransformer));
    const Rect colourRect = controlRect(*colourLamps);
    const std::vector<Point> rows = lampPositions(colourLamps->file);
    // Channel 0 puts its labels left of the lamps and channel 1 right of them, 1 point clear, each
    // on its lamp's row. The rows run +18, 0, -18, so step 0 is the lowest.
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string text = upperCase(texts.stepText(p(kTransformer), static_cast<int32_t>(k)));
        const double y = colourLamps->centre.y + rows[k].y;
        if (channel == 0)
            printer.leftOf(text, kPositionStyle, colourRect.left - 1.0, y, LegendRole::kPosition);
        else
            printer.rightOf(text, kPositionStyle, colourRect.right + 1.0, y, LegendRole::kPosition);
    }
    // The title is centred between lamps and lever, 3 points below whichever reaches lower. With
    // lamps 54 tall at y 385 (bottom 412) and the lever 62 tall at y 390 (bottom 421), the
    // capitals start at 424.
    const double bottom = std::max(colourRect.bottom, controlRect(*colourLever).bottom);
    printer.below(upperCase(texts.name(p(kTransformer))), kTitleStyle,
                  (colourLamps->centre.x + colourLever->centre.x) / 2, bottom + 3.0, LegendRole::kTitle);

    // Channel name under the meter.
    for (const PanelControl& control : controls)
        if (control.kind == ControlKind::kMeter && control.channel == channel)
            printer.below("CH " + std::to_string(channel + 1), kStageStyle, control.centre.x,
                          controlRect(control).bottom + 3.5, LegendRole::kStage);
}

void printCentre(Printer& printer, const std::vector<PanelControl>& controls, const EffectTexts& texts) {
    // One mode name above each lamp, all sharing the lamp image's top edge.
    const PanelControl* modeLamps = find(controls, "LightsMode.png", kMode);
    const std::vector<Point> lamps = lampPositions(modeLamps->file);
    for (size_t k = 0; k < lamps.size(); ++k)
        printer.above(upperCase(texts.stepText(kMode, static_cast<int32_t>(k))), kPositionStyle,
                      modeLamps->centre.x + lamps[k].x, controlRect(*modeLamps).top - kGap,
                      LegendRole::kPosition);

    const PanelControl* bypass = find(controls, "Switch.png", kHardwireBypass);
    printLeverPositions(printer, *bypass, texts);
    printer.below(upperCase(texts.name(kHardwireBypass)), kTitleStyle, bypass->centre.x,
                  controlRect(*bypass).bottom + 3.0, LegendRole::kTitle);

    // The three badge lines are centred on the panel's centre line at fixed heights.
    printer.centred("CORVANE", {Weight::kBlack, 8.0, 4.0}, {kPanelCentreX, 193}, LegendRole::kMaker);
    printer.centred("VELMORAN", {Weight::kLight, 21.0, 7.0}, {kPanelCentreX, 214}, LegendRole::kBrand);
    printer.centred("MASTERING COMPRESSOR", {Weight::kMedium, 6.5, 2.6}, {kPanelCentreX, 235},
                    LegendRole::kProduct);
}

} // namespace

// Knobs are printed first, in creation order across both channels, then each channel, then the
// centre. That sets the order of the legends in the print.
PanelPrint panelPrint(const EffectTexts& texts) {
    PanelPrint print;
    Printer printer(print);
    const std::vector<PanelControl> controls = panelControls();
    for (const PanelControl& control : controls)
        if (control.kind == ControlKind::kKnob) printKnob(printer, print, control, texts);
    for (int channel = 0; channel < kNumSets; ++channel)
        printChannel(printer, controls, channel, texts);
    printCentre(printer, controls, texts);
    return print;
}

} // namespace VelmoranMC::PanelArt
