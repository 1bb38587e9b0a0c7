#include "editor/framework/TQFonts.h"

namespace TQEditorHelpers {
namespace {
// Family names as the font system knows the bundle's files (the weight is part of the name).
VSTGUI::SharedPointer<VSTGUI::CFontDesc> font(const char* family, double size, int32_t style = 0) {
    return VSTGUI::makeOwned<VSTGUI::CFontDesc>(family, size, style);
}
} // namespace

const TQFontSet& fonts() {
    static const TQFontSet* set = new TQFontSet{
        font("Roboto Black", 14),
        font("Roboto Black", 12),
        font("Roboto", 14),
        font("Roboto", 12),
        font("Roboto", 14, VSTGUI::kUnderlineFace),
        font("Roboto Light", 14),
        font("Roboto Light", 24),
        font("Roboto Medium", 12),
    };
    return *set;
}

const VSTGUI::SharedPointer<VSTGUI::CFontDesc>& toolbarFont() {
    return fonts().regular14;
}

} // namespace TQEditorHelpers
