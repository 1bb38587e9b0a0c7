/*
 * Paints the About page card at the size imageSpec gives for "About.png". First comes a dark
 * rounded card with grain and an accent border. Then the maker and product titles, and a five-box
 * signal path whose stage names come from channel 0's bypass parameter names. Then two lines of
 * description, the second listing the transformer's step texts. Last, the caption and dark well
 * around the reference-level field and the rule above the version label; the editor later places
 * its own field and label in those spots. The caller owns the returned canvas.
 */
#include <string>
#include <vector>

#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/Typeface.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC::PanelArt {

namespace {

// The editor puts the reference level's text field and the version label on the card here.
constexpr Rect kReferenceField{265, 343, 335, 359};
// Top of the version label; the rule is drawn 6 points above it.
constexpr double kVersionTop = 410;

// Fills the whole canvas as a card with an 8-point corner radius and a top-to-bottom gradient,
// then adds grain and a translucent accent border inset 4.5 points with radius 5.
void drawCard(Canvas& canvas) {
    cairo_t* cr = canvas.context();
    const Rect card{0, 0, canvas.width(), canvas.height()};
    roundedRect(cr, card, 8);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, card.bottom);
    addStop(fill, 0, Colour::rgb(0x26282C));
    addStop(fill, 1, Colour::rgb(0x141517));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // The row bound is converted to surface pixels with kPixelsPerPoint, since the grain works on
    // the surface rather than the scaled context.
    brushGrain(canvas.surface(), 0, static_cast<int>(card.bottom * kPixelsPerPoint), 0.03, 0xAB0);
    cairo_set_line_width(cr, 1.0);
    setColour(cr, Palette::kAccent.withAlpha(0.7));
    roundedRect(cr, {card.left + 4.5, card.top + 4.5, card.right - 4.5, card.bottom - 4.5}, 5);
    cairo_stroke(cr);
}

// The signal path as the unit runs it, box by box.
void drawSignalPath(cairo_t* cr, double width, const std::vector<std::string>& stages, double y) {
    const double gap = 16;
    // The boxes share the width left after 22-point margins on each side and 16-point gaps.
    // Example: width 600 and five stages give (600 - 44 - 64) / 5 = 98.4 points per box.
    const double boxWidth =
        (width - 44 - gap * (static_cast<double>(stages.size()) - 1)) / static_cast<double>(stages.size());
    const double boxHeight = 34;
    const TextStyle style{Weight::kMedium, 6.6, 0.9};
    for (size_t i = 0; i < stages.size(); ++i) {
        const double left = 22 + static_cast<double>(i) * (boxWidth + gap);
        const Rect box{left, y, left + boxWidth, y + boxHeight};
        roundedRect(cr, box, 3);
        setColour(cr, Colour::rgb(0x0C0D0E, 0.8));
        // fill_preserve keeps the rounded path so the same outline can then be stroked.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        setColour(cr, Palette::kLegend.withAlpha(0.55));
        cairo_stroke(cr);
        const std::string& text = stages[i];
        const size_t split = text.find('\n');
        setColour(cr, Palette::kLegend);
        // The text before the first newline goes on the upper line and the rest on the lower line,
        // 5 points either side of the box's centre.
        drawTextCentred(cr, text.substr(0, split), style, {left + boxWidth / 2, y + boxHeight / 2 - 5});
        drawTextCentred(cr, text.substr(split + 1), style, {left + boxWidth / 2, y + boxHeight / 2 + 5});
        // Each box but the last gets an arrow in the gap. The shaft runs from 3 points past the
        // box to 5 points short of the next box, and a filled head 3.5 points long ends 3 points
        // short of it.
        if (i + 1 < stages.size()) {
            const double x0 = box.right + 3;
            const double x1 = box.right + gap - 3;
            const double ym = y + boxHeight / 2;
            setColour(cr, Palette::kAccent);
            cairo_set_line_width(cr, 1.0);
            cairo_move_to(cr, x0, ym);
            cairo_line_to(cr, x1 - 2, ym);
            cairo_stroke(cr);
            cairo_move_to(cr, x1, ym);
            cairo_line_to(cr, x1 - 3.5, ym - 2.2);
            cairo_line_to(cr, x1 - 3.5, ym + 2.2);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
}

} // namespace

std::unique_ptr<Canvas> paintAbout(const EffectTexts& texts) {
    const ImageSpec& shape = imageSpec("About.png");
    auto canvas = std::make_unique<Canvas>(shape.width, shape.height);
    cairo_t* cr = canvas->context();
    drawCard(*canvas);
    // The card is as wide as twice the field's centre, so everything centres on the field.
    const double middle = shape.width / 2;

    setColour(cr, Palette::kAccent);
    drawTextCentred(cr, "CORVANE", {Weight::kBlack, 10.0, 6.0}, {middle, 46});
    setColour(cr, Palette::kLegend);
    drawTextCentred(cr, "VELMORAN", {Weight::kLight, 36.0, 11.0}, {middle, 92});
    setColour(cr, Palette::kAccent);
    drawTextCentred(cr, "MASTERING COMPRESSOR", {Weight::kMedium, 9.5, 4.5}, {middle, 126});

    // Each stage is named by the first word of its bypass parameter's name, upper-cased.
    const std::string optical = upperCase(texts.stageName(channelParameter(0, kOpticalBypass)));
    const std::string discrete = upperCase(texts.stageName(channelParameter(0, kDiscreteBypass)));
    drawSignalPath(cr, shape.width,
                   {"INPUT\nTRANSFORMER", optical + "\nSTAGE", discrete + "\nVCA STAGE", "LINE\nSTAGE",
                    "OUTPUT\nTRANSFORMER"},
                   176);

    std::string colours;
    const std::vector<std::string> transformer = texts.stepTexts(channelParameter(0, kTransformer));
    for (size_t i = 0; i < transformer.size(); ++i)
        colours += (i == 0 ? "" : i + 1 == transformer.size() ? " and " : ", ") + transformer[i];
    const TextStyle body{Weight::kRegular, 8.5, 0.3};
    setColour(cr, Palette::kLegend.withAlpha(0.85));
    drawTextCentred(cr, "Two channels, two compressor stages in series, stereo or dual mono.", body,
                    {middle, 246});
    drawTextCentred(cr, "Output transformer colours: " + colours + ".", body, {middle, 262});

    // The reference level: caption above its field, the meaning below.
    setColour(cr, Palette::kAccent);
    // The caption sits 11 points above the field's top.
    drawTextCentred(cr, upperCase(texts.name(kVUReferenceLevel)), {Weight::kBlack, 7.5, 1.8},
                    {middle, kReferenceField.top - 11});
    // The dark well is 3 points larger than the field on every side, so the field sits inside it.
    roundedRect(cr,
                {kReferenceField.left - 3, kReferenceField.top - 3, kReferenceField.right + 3,
                 kReferenceField.bottom + 3},
                3);
    setColour(cr, Colour::rgb(0x000000, 0.55));
    cairo_fill(cr);
    setColour(cr, Palette::kLegend.withAlpha(0.7));
    drawTextCentred(cr, "the sine peak level that reads 0 VU", {Weight::kRegular, 7.0, 0.2},
                    {middle, kReferenceField.bottom + 13});

    cairo_set_line_width(cr, 0.6);
    setColour(cr, Palette::kAccent.withAlpha(0.35));
    // The rule is 240 points wide and centred on the card.
    cairo_move_to(cr, middle - 120, kVersionTop - 6);
    cairo_line_to(cr, middle + 120, kVersionTop - 6);
    cairo_stroke(cr);
    return canvas;
}

} // namespace VelmoranMC::PanelArt
