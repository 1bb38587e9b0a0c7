/*
 * Lays out and draws single-line text with pango on cairo, using a font map loaded only from the
 * bundled face files. The font map and the pango context are each built once, on first use, and
 * shared by every call; each call builds a fresh layout, measures or shows it, and unrefs it.
 * Widths are the layout's advance less the trailing letter spacing, and heights come from a fixed
 * cap-height ratio times the size rather than from the layout. So centring places the cap-height
 * box, not the ascent-to-descent box, on the given point.
 */
#include "product/editor/artwork/Typeface.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cctype>
#include <string>

namespace VelmoranMC::PanelArt {

namespace {

// Roboto's cap height is 1456 of 2048 units per em.
constexpr double kCapHeightPerEm = 1456.0 / 2048.0;

PangoFontMap* robotoFontMap() {
    // A function-local static, initialised once even when first reached from several threads, and
    // never freed. A fresh config holding only the four face files means family lookups can
    // resolve only to these.
    static PangoFontMap* fontMap = [] {
        FcConfig* config = FcConfigCreate();
        for (const char* face : {"Light", "Regular", "Medium", "Black"}) {
            const std::string path = std::string(VMC_ROBOTO_DIR) + "/Roboto-" + face + ".ttf";
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
        }
        PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        FcConfigDestroy(config);
        // At 72 dpi one point is one device unit, so sizes in points map directly onto cairo
        // units.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
        return map;
    }();
    return fontMap;
}

PangoContext* textContext() {
    static PangoContext* context = [] {
        PangoContext* created = pango_font_map_create_context(robotoFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting off, unhinted metrics and unrounded glyph positions keep widths proportional to
        // the size, independent of the pixel grid.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(created, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(created, FALSE);
        return created;
    }();
    return context;
}

PangoWeight pangoWeight(Weight weight) {
    switch (weight) {
    case Weight::kLight:
        return PANGO_WEIGHT_LIGHT;
    case Weight::kRegular:
        return PANGO_WEIGHT_NORMAL;
    case Weight::kMedium:
        return PANGO_WEIGHT_MEDIUM;
    case Weight::kBlack:
        return PANGO_WEIGHT_HEAVY;
    }
    // Fallback for a value outside the enum's named cases.
    return PANGO_WEIGHT_NORMAL;
}

// A layout of one line; the caller unrefs it.
PangoLayout* makeLayout(const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_layout_new(textContext());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Roboto");
    pango_font_description_set_weight(font, pangoWeight(style.weight));
    // An absolute size is in device units, which are points at this resolution, scaled to pango
    // units: 7.5 becomes 7.5 × PANGO_SCALE.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (style.tracking != 0.0) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes,
                               pango_attr_letter_spacing_new(static_cast<int>(style.tracking * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    // A length of -1 makes pango read up to the terminating nul.
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Letter spacing also follows the last letter; the visible text ends before it.
double advanceWidth(PangoLayout* layout, const TextStyle& style) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Pango adds the letter spacing after the last glyph too, so one tracking amount comes off:
    // "KEY IN" at tracking 0.8 ends up 0.8 narrower than the logical width.
    return static_cast<double>(logical.width) / PANGO_SCALE - style.tracking;
}

void showLayout(cairo_t* cr, PangoLayout* layout, Point baselineLeft) {
    // The baseline is the distance from the layout's top down to its first line's baseline, and
    // show_layout draws from the top-left at the current point. Moving up by that distance puts
    // the baseline on baselineLeft.y.
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_save(cr);
    cairo_move_to(cr, baselineLeft.x, baselineLeft.y - baseline);
    // The shared context takes on this cr's transform, and the layout must be told its context
    // changed before showing, or it keeps the layout made for the old state.
    pango_cairo_update_context(cr, textContext());
    pango_layout_context_changed(layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

} // namespace

TextExtent measureText(const std::string& text, const TextStyle& style) {
    PangoLayout* layout = makeLayout(text, style);
    // Only the width needs the layout; the cap height is the size times the ratio, e.g. 8 × 1456 /
    // 2048 ≈ 5.69.
    const TextExtent extent{advanceWidth(layout, style), style.size * kCapHeightPerEm};
    g_object_unref(layout);
    return extent;
}

Rect textBox(const std::string& text, const TextStyle& style, Point centre) {
    const TextExtent extent = measureText(text, style);
    return Rect::centred(centre, extent.width, extent.capHeight);
}

void drawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, Point centre) {
    PangoLayout* layout = makeLayout(text, style);
    const double width = advanceWidth(layout, style);
    const double capHeight = style.size * kCapHeightPerEm;
    // The left edge sits at centre.x − width / 2 and the baseline at centre.y + capHeight / 2, so
    // the capitals span centre.y ± capHeight / 2.
    showLayout(cr, layout, {centre.x - width / 2, centre.y + capHeight / 2});
    g_object_unref(layout);
}

void drawTextAt(cairo_t* cr, const std::string& text, const TextStyle& style, Point baselineLeft) {
    PangoLayout* layout = makeLayout(text, style);
    showLayout(cr, layout, baselineLeft);
    g_object_unref(layout);
}

std::string upperCase(std::string text) {
    // Works byte by byte; the cast to unsigned char keeps negative char values out of
    // std::toupper.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace VelmoranMC::PanelArt
