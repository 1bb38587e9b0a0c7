/*
 * Paints the faceplate at the panel's size. First comes a shaded, grained plate with rack ears,
 * slotted mounting holes, edge highlights and a side vignette. Then recesses under the meters from
 * panelControls and engraved rules in each half. Then the tick scales from panelPrint. Last, when
 * options.legends is set, the printed legends, each with a faint shadow. Layers are painted in
 * that order, each over the last.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/PanelLegends.h"

namespace VelmoranMC::PanelArt {

namespace {

// Width of each rack ear; each fold line is measured inward from the panel centre by kPanelCentreX
// minus this.
constexpr double kEarWidth = 40.0;

// Draws a light copy offset 0.5 right and 0.6 down first, then the dark line over it, so the line
// reads as cut into the plate.
void engravedLine(cairo_t* cr, Point from, Point to) {
    cairo_set_line_width(cr, 0.7);
    setColour(cr, Palette::kEngraveLight);
    cairo_move_to(cr, from.x + 0.5, from.y + 0.6);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.6);
    cairo_stroke(cr);
    setColour(cr, Palette::kEngraveDark);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
}

void drawPlate(Canvas& canvas) {
    cairo_t* cr = canvas.context();
    // The plate goes from 1.12 times the faceplate colour at the top, through the plain colour at
    // mid-height, to 0.86 times at the bottom.
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, kPanelHeight);
    addStop(plate, 0, Palette::kFaceplate.scaled(1.12));
    addStop(plate, 0.5, Palette::kFaceplate);
    addStop(plate, 1, Palette::kFaceplate.scaled(0.86));
    cairo_set_source(cr, plate);
    cairo_paint(cr);
    cairo_pattern_destroy(plate);
    brushGrain(canvas.surface(), 0, static_cast<int>(kPanelHeight * kPixelsPerPoint), 0.045, 0x5EED);

    // Rack ears: a fold line and two slotted mounting holes with their screws on each side.
    for (double side : {-1.0, 1.0}) {
        // Example: side -1 puts the fold at 512 - 472 = 40 and the ear's centre at 20; side +1
        // puts them at 984 and 1004.
        const double foldX = kPanelCentreX + side * (kPanelCentreX - kEarWidth);
        engravedLine(cr, {foldX, 0}, {foldX, kPanelHeight});
        const double earX = kPanelCentreX + side * (kPanelCentreX - kEarWidth / 2);
        for (double y : {62.0, kPanelHeight - 62.0}) {
            // The corner radius of 5.5 is half the 11-point width, so the slot's ends are fully
            // round.
            const Rect slot = Rect::centred({earX, y}, 11, 26);
            roundedRect(cr, slot, 5.5);
            cairo_pattern_t* hole = cairo_pattern_create_linear(0, slot.top, 0, slot.bottom);
            addStop(hole, 0, Colour::rgb(0x050506));
            addStop(hole, 1, Colour::rgb(0x17181A));
            cairo_set_source(cr, hole);
            cairo_fill(cr);
            cairo_pattern_destroy(hole);
            cairo_set_line_width(cr, 0.6);
            setColour(cr, Palette::kEngraveLight.withAlpha(0.18));
            // A faint highlight, slightly wider and 0.6 lower than the slot, lights the slot's
            // lower rim.
            roundedRect(cr, {slot.left - 0.3, slot.top + 0.6, slot.right + 0.3, slot.bottom + 0.6}, 5.8);
            cairo_stroke(cr);
            // The screw is drawn 5 points below the slot's centre, inside the slot.
            drawScrew(cr, {earX, y + 5}, 6.5);
        }
    }
    // Edges of the folded plate.
    cairo_set_line_width(cr, 1.0);
    // Both edge lines sit half a point inside the plate, so the whole 1-point line stays on it;
    // the top edge is light and the bottom edge dark.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_move_to(cr, 0, 0.5);
    cairo_line_to(cr, kPanelWidth, 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_move_to(cr, 0, kPanelHeight - 0.5);
    cairo_line_to(cr, kPanelWidth, kPanelHeight - 0.5);
    cairo_stroke(cr);
    cairo_pattern_t* vignette = cairo_pattern_create_linear(0, 0, kPanelWidth, 0);
    // Darkens only the outer 2 percent of the width at each side, fading to clear.
    addStop(vignette, 0, {0, 0, 0, 0.35});
    addStop(vignette, 0.02, {0, 0, 0, 0});
    addStop(vignette, 0.98, {0, 0, 0, 0});
    addStop(vignette, 1, {0, 0, 0, 0.35});
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

// Cut-outs the meters sit in, and shallow wells under the lamps and levers.
void drawRecesses(cairo_t* cr, const std::vector<PanelControl>& controls) {
    // Only meter controls get a recess here, whatever the comment above says of lamps and levers.
    for (const PanelControl& control : controls) {
        if (control.kind != ControlKind::kMeter) continue;
        const Rect r = controlRect(control);
        for (int ring = 0; ring < 4; ++ring) {
            // Four fills growing 3.5, 2.5, 1.5 and 0.5 points and set 1 point low stack inward.
            // The meter's own rect gets all four layers: 1 - 0.84^4, about 50 percent black.
            const double grow = 3.5 - ring;
            roundedRect(cr, {r.left - grow, r.top - grow + 1, r.right + grow, r.bottom + grow + 1}, 7 + grow);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
            cairo_fill(cr);
        }
    }
}

// Every step gets the same tick, so both halves' scales (copies, not mirror images) keep the plate
// symmetric; the legends say which is which.
// Engraved rules between the optical stage above and the discrete stage below, in each half.
void drawSectionRules(cairo_t* cr) {
    // Example for the left half: inner is 260 and outer is 512 - 464 = 48. The min and max keep
    // each line drawn left to right.
    for (double side : {-1.0, 1.0}) {
        const double inner = kPanelCentreX + side * 252;
        const double outer = kPanelCentreX + side * (kPanelCentreX - kEarWidth - 8);
        engravedLine(cr, {std::min(inner, outer), 243}, {std::max(inner, outer), 243});
    }
}

void drawScaleTicks(cairo_t* cr, const KnobScale& scale) {
    // All ticks go into one path and are stroked once, after the loop.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 0.8);
    setColour(cr, Palette::kLegend.withAlpha(0.9));
    for (int step = 0; step < scale.steps; ++step) {
        const double angle = knobStepDegrees(scale.rangeDegrees, step, scale.steps);
        const Point from = onDial(scale.centre, scale.tickInner, angle);
        const Point to = onDial(scale.centre, scale.tickOuter, angle);
        cairo_move_to(cr, from.x, from.y);
        cairo_line_to(cr, to.x, to.y);
    }
    cairo_stroke(cr);
    // A fine arc joins the ticks of the short scales.
    if (scale.rangeDegrees < 180) {
        cairo_set_line_width(cr, 0.5);
        setColour(cr, Palette::kLegend.withAlpha(0.6));
        cairo_new_sub_path(cr);
        cairo_arc(cr, scale.centre.x, scale.centre.y, scale.tickInner, radians(-scale.rangeDegrees / 2 - 90),
                  radians(scale.rangeDegrees / 2 - 90));
        cairo_stroke(cr);
    }
}

Colour legendColour(LegendRole role) {
    // Stage, maker and product legends print in the accent colour; every other role prints in the
    // legend colour.
    switch (role) {
    case LegendRole::kStage:
    case LegendRole::kMaker:
    case LegendRole::kProduct:
        return Palette::kAccent;
    default:
        return Palette::kLegend;
    }
}

} // namespace

std::unique_ptr<Canvas> paintBackground(const EffectTexts& texts, BackgroundOptions options) {
    auto canvas = std::make_unique<Canvas>(kPanelWidth, kPanelHeight);
    cairo_t* cr = canvas->context();
    drawPlate(*canvas);
    const std::vector<PanelControl> controls = panelControls();
    drawRecesses(cr, controls);
    drawSectionRules(cr);
    const PanelPrint print = panelPrint(texts);
    for (const KnobScale& scale : print.scales)
        drawScaleTicks(cr, scale);
    // Without legends the canvas still has its plate, recesses, rules and tick scales.
    if (!options.legends) return canvas;
    for (const PanelLegend& legend : print.legends) {
        // Screen print sits on the plate with the faintest shadow, so it reads on the grain.
        setColour(cr, {0, 0, 0, 0.35});
        // The shadow copy sits half a point below the legend, and the coloured legend is drawn
        // over it.
        drawTextCentred(cr, legend.text, legend.style, {legend.centre.x, legend.centre.y + 0.5});
        setColour(cr, legendColour(legend.role));
        drawTextCentred(cr, legend.text, legend.style, legend.centre);
    }
    return canvas;
}

} // namespace VelmoranMC::PanelArt
