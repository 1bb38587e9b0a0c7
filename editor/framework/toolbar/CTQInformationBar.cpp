/*
 * Builds the black strip along the bottom of the editor frame and turns its clicks into actions: a
 * logo kick button at the left and two image menus at the right. The constructor adds an optional
 * information entry only when the effect supplies a non-empty path or URL for it. valueChanged
 * passes the chosen entry's title to perform(), which matches it against the same literal strings,
 * so a title must be identical in both places. Paths and report text go through a zero-filled
 * buffer one byte longer than the length passed to the effect.
 */
#include "editor/framework/toolbar/CTQInformationBar.h"

#include <cmath>
#include <cstring>

#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/info/TQInfoReport.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
constexpr int32_t kPathLength = 1023;
const CColor kClear(0, 0, 0, 0);

COptionMenu* makeMenu(const char* image, IControlListener* listener) {
    CBitmap* bitmap = builtInImage(image);
    // The menu is half the bitmap's height tall, as with the other image buttons; without an image
    // it falls back to 24 by 24.
    const double w = bitmap != nullptr && bitmap->getWidth() > 0 ? bitmap->getWidth() : 24;
    const double h = bitmap != nullptr && bitmap->getHeight() > 0 ? bitmap->getHeight() / 2 : 24;
    auto* menu = new COptionMenu(CRect(0, 0, w, h), listener, -1, bitmap, nullptr, COptionMenu::kNoDrawStyle);
    if (bitmap != nullptr) bitmap->forget();
    menu->setFontColor(kClear);
    menu->setBackColor(kClear);
    menu->setFrameColor(kClear);
    return menu;
}

void place(CView* view, double x, double barHeight) {
    CRect size = view->getViewSize();
    // Centres vertically and rounds down: a 20-point view in a 24-point bar lands at y = 2. The
    // mouseable area is moved along with the rect.
    size.moveTo(x, std::floor((barHeight - size.getHeight()) / 2));
    view->setViewSize(size);
    view->setMouseableArea(size);
}
} // namespace

// The bar's rect comes from the frame height: for 300 it spans floor(276.5) = 276 to floor(300.5)
// = 300, so it is 24 points tall and as wide as the frame.
CTQInformationBar::CTQInformationBar(const CRect& frameSize, TQEffectInterface* effect, TQHostInterface* host)
    : CViewContainer(CRect(0, std::floor(frameSize.getHeight() - 23.5), frameSize.getWidth(),
                           std::floor(frameSize.getHeight() + 0.5))),
      effect_(effect), host_(host) {
    setBackgroundColor(CColor(0, 0, 0, 255));
    setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeBottom);
    const double width = getViewSize().getWidth();
    const double height = getViewSize().getHeight();

    CBitmap* logoImage = builtInImage("VendorLogo");
    const double logoWidth = logoImage != nullptr && logoImage->getWidth() > 0 ? logoImage->getWidth() : 24;
    const double logoHeight =
        logoImage != nullptr && logoImage->getHeight() > 0 ? logoImage->getHeight() / 2 : 24;
    logo_ = new CKickButton(CRect(0, 0, logoWidth, logoHeight), this, -1, logoImage);
    if (logoImage != nullptr) logoImage->forget();
    place(logo_, 0, height);
    addView(logo_);

    infoMenu_ = makeMenu("InfoMenuButton", this);
    char text[kPathLength + 1] = {};
    // Each optional entry needs both a true return and a non-empty string, and the same buffer is
    // reused for every query.
    if (effect_ != nullptr && effect_->getManualPath(text, kPathLength) && text[0] != '\0') {
        infoMenu_->addEntry("Open Manual...");
        infoMenu_->addSeparator();
    }
    if (effect_ != nullptr && effect_->getProductPageURL(text, kPathLength) && text[0] != '\0')
        infoMenu_->addEntry("Product Info...");
    if (effect_ != nullptr && effect_->getDownloadsURL(text, kPathLength) && text[0] != '\0')
        infoMenu_->addEntry("Download Updates...");
    infoMenu_->addEntry("Legal Info...");
    infoMenu_->addEntry("Corvane Website...");
    // Right-aligned with a 2-point margin; the plug-in menu is placed 4 points to the left of this
    // one, so this menu must be positioned first.
    place(infoMenu_, width - 2 - infoMenu_->getViewSize().getWidth(), height);
    infoMenu_->setAutosizeFlags(kAutosizeRight);
    addView(infoMenu_);

    pluginMenu_ = makeMenu("PluginInfoMenuButton", this);
    pluginMenu_->addEntry("Plugin Info...");
    place(pluginMenu_, infoMenu_->getViewSize().left - 4 - pluginMenu_->getViewSize().getWidth(), height);
    pluginMenu_->setAutosizeFlags(kAutosizeRight);
    addView(pluginMenu_);
}

void CTQInformationBar::valueChanged(CControl* control) {
    if (control == logo_) {
        // A kick button reports both press and release, and only the change above 0.5 opens the
        // site.
        if (control->getValue() > 0.5f) openURL(kVendorWebsite);
        return;
    }
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (menu == nullptr) return;
    if (CMenuItem* item = menu->getCurrent()) perform(item->getTitle().data());
}

bool CTQInformationBar::perform(const char* title) {
    // A missing effect rejects every title, including the website and legal entries that never
    // query it.
    if (title == nullptr || effect_ == nullptr) return false;
    char text[kPathLength + 1] = {};
    if (std::strcmp(title, "Open Manual...") == 0) {
        if (effect_->getManualPath(text, kPathLength)) openURL(text);
    } else if (std::strcmp(title, "Product Info...") == 0) {
        if (effect_->getProductPageURL(text, kPathLength)) openURL(text);
    } else if (std::strcmp(title, "Download Updates...") == 0) {
        if (effect_->getDownloadsURL(text, kPathLength)) openURL(text);
    } else if (std::strcmp(title, "Corvane Website...") == 0) {
        openURL(kVendorWebsite);
    } else if (std::strcmp(title, "Legal Info...") == 0) {
        showMessageBox("Legal Info", "VST PlugIn (Interface) Technology by Steinberg Media Technologies");
    } else if (std::strcmp(title, "Plugin Info...") == 0) {
        // The report is written into the same buffer and shown as the message body.
        TQPluginInfoReport(*effect_, host_, TQCurrentSystemFacts(), text, kPathLength);
        showMessageBox("Plugin Info", text);
    } else {
        return false;
    }
    return true;
}

} // namespace TQEditorHelpers
