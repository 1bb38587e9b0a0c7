#pragma once

#include "vstgui/lib/cfont.h"

// The framework's fonts, made once per process from the Roboto files the bundle carries.
namespace TQEditorHelpers {

struct TQFontSet {
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> black14;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> black12;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> regular14;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> regular12;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> regular14Underlined;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> light14;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> light24;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> medium12;
};

const TQFontSet& fonts();
// The toolbar's font: Roboto Regular 14.
const VSTGUI::SharedPointer<VSTGUI::CFontDesc>& toolbarFont();

} // namespace TQEditorHelpers
