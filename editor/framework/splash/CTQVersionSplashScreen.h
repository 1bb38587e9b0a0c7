#pragma once

#include <cstdint>
#include <string>

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/csplashscreen.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/events.h"

namespace TQEditorHelpers {

// A splash screen whose page also draws a version text. A click in its area opens the page
// as the frame's modal view; a click on the page closes it.
class CTQVersionSplashScreen : public VSTGUI::CSplashScreen {
public:
    enum Alignment : int32_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

    // The page is made by the caller (it takes the caller's reference).
    CTQVersionSplashScreen(const VSTGUI::CRect& clickArea, VSTGUI::IControlListener* listener, int32_t tag,
                           VSTGUI::CView* page);

    void setPageRect(const VSTGUI::CRect& rect);
    VSTGUI::CRect pageRect() const;
    const char* versionText() const { return hasText_ ? text_.c_str() : nullptr; }
    void setVersionText(const char* text);
    VSTGUI::CPoint textPosition() const { return position_; }
    VSTGUI::CColor textColour() const { return colour_; }
    void setTextColour(const VSTGUI::CColor& colour) { colour_ = colour; }
    int32_t alignment() const { return alignment_; }
    VSTGUI::CFontRef font() const { return font_; }
    double fontSize() const { return fontSize_; }
    VSTGUI::CPoint secondPosition() const { return second_; }
    void setFont(VSTGUI::CFontRef font, double size, const VSTGUI::CPoint& position);
    VSTGUI::CView* page() const { return modalView; }
    bool isOpen() const { return static_cast<bool>(modalViewSessionID); }
    // Shows the page as the frame's modal view, when the frame accepts one.
    bool open();
    void close() { unSplash(); }

    CLASS_METHODS(CTQVersionSplashScreen, CSplashScreen)

private:
    std::string text_;
    bool hasText_ = false;
    VSTGUI::CPoint position_;
    VSTGUI::CPoint second_;
    VSTGUI::CColor colour_{0, 0, 0, 255};
    int32_t alignment_ = kAlignLeft;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font_;
    double fontSize_ = 0;
};

// The page: its image, then the splash's version text. A left click closes it.
class CTQVersionSplashScreenView : public VSTGUI::CControl {
public:
    CTQVersionSplashScreenView(const VSTGUI::CRect& size, VSTGUI::CBitmap* image);
    void setSplash(CTQVersionSplashScreen* splash) { splash_ = splash; }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    CLASS_METHODS(CTQVersionSplashScreenView, CControl)

private:
    CTQVersionSplashScreen* splash_ = nullptr;
};

// Draws the splash's version text into a page of this size.
void drawVersionText(VSTGUI::CDrawContext* context, const CTQVersionSplashScreen& splash,
                     const VSTGUI::CRect& pageSize);

// A page that holds controls; a left click that none of them takes closes it.
class CTQSplashScreenContainerView : public VSTGUI::CViewContainer {
public:
    CTQSplashScreenContainerView(const VSTGUI::CRect& size, VSTGUI::CBitmap* image);
    void setSplash(CTQVersionSplashScreen* splash) { splash_ = splash; }
    void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect) override;
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    CLASS_METHODS(CTQSplashScreenContainerView, CViewContainer)

private:
    CTQVersionSplashScreen* splash_ = nullptr;
};

// A splash whose page holds controls, opened also by clicks in a second area.
class CTQSplashScreenContainer : public CTQVersionSplashScreen {
public:
    CTQSplashScreenContainer(const VSTGUI::CRect& clickArea, VSTGUI::IControlListener* listener, int32_t tag,
                             CTQSplashScreenContainerView* page);
    void setSecondArea(const VSTGUI::CRect& area) { secondArea_ = area; }
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::Event& event) override;
    CTQSplashScreenContainerView* containerPage() const;
    CLASS_METHODS(CTQSplashScreenContainer, CTQVersionSplashScreen)

private:
    VSTGUI::CRect secondArea_;
};

} // namespace TQEditorHelpers
