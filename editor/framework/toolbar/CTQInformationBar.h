#pragma once

#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/cviewcontainer.h"

class TQEffectInterface;
class TQHostInterface;

namespace TQEditorHelpers {

// The 24-point bar below the panel: the vendor logo (the vendor's website), the information
// menu (manual, product page, updates, legal text, website) and the plug-in report.
class CTQInformationBar : public VSTGUI::CViewContainer, public VSTGUI::IControlListener {
public:
    static constexpr const char* kVendorWebsite = "https://www.corvane.com/";

    // Spans the bottom 24 points of a frame of this size.
    CTQInformationBar(const VSTGUI::CRect& frameSize, TQEffectInterface* effect, TQHostInterface* host);

    void valueChanged(VSTGUI::CControl* control) override;
    // Carries out a menu entry by its title; false for an unknown title.
    bool perform(const char* title);

    VSTGUI::CKickButton* logo() const { return logo_; }
    VSTGUI::COptionMenu* informationMenu() const { return infoMenu_; }
    VSTGUI::COptionMenu* pluginInfoMenu() const { return pluginMenu_; }

    CLASS_METHODS_NOCOPY(CTQInformationBar, CViewContainer)

private:
    TQEffectInterface* effect_;
    TQHostInterface* host_;
    VSTGUI::CKickButton* logo_;
    VSTGUI::COptionMenu* infoMenu_;
    VSTGUI::COptionMenu* pluginMenu_;
};

} // namespace TQEditorHelpers
