/*
 * Extends VSTGUI's splash screen with a version text drawn on its page. There are two kinds of
 * page: a plain control, and a container whose own controls get clicks first. Each page keeps a
 * back pointer to its splash, draws the text with drawVersionText and closes the splash on a left
 * click. The container splash can also be opened from a second area. The page rectangle, the text
 * and its font are held in the splash, and the pages read them at draw time.
 */
#include "editor/framework/splash/CTQVersionSplashScreen.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

using namespace VSTGUI;

namespace TQEditorHelpers {

CTQVersionSplashScreen::CTQVersionSplashScreen(const CRect& clickArea, IControlListener* controlListener,
                                               int32_t controlTag, CView* page)
    : CSplashScreen(clickArea, controlListener, controlTag, page), font_(kNormalFontSmall) {
    // Opening uses toDisplay, so by default the page shows at its own size.
    if (page != nullptr) toDisplay = page->getViewSize();
}

void CTQVersionSplashScreen::setPageRect(const CRect& rect) {
    toDisplay = rect;
    if (modalView != nullptr) {
        // Keeps an existing page's size and clickable area the same as the shown rectangle.
        modalView->setViewSize(rect);
        modalView->setMouseableArea(rect);
    }
}

CRect CTQVersionSplashScreen::pageRect() const {
    return toDisplay;
}

void CTQVersionSplashScreen::setVersionText(const char* text) {
    // hasText_ tells "no text" apart from an empty text: versionText returns null only when the
    // text was never set or was set to null.
    hasText_ = text != nullptr;
    text_ = text != nullptr ? text : "";
}

void CTQVersionSplashScreen::setFont(CFontRef font, double size, const CPoint& position) {
    // A null font falls back to the small normal font. A size of 0 or less keeps the font's own
    // size when drawing.
    font_ = font != nullptr ? SharedPointer<CFontDesc>(font) : SharedPointer<CFontDesc>(kNormalFontSmall);
    fontSize_ = size;
    position_ = position;
}

bool CTQVersionSplashScreen::open() {
    // A splash that is already open answers true. A splash without a page answers false.
    if (isOpen() || modalView == nullptr) return isOpen();
    CFrame* frame = getFrame();
    if (frame == nullptr) return false;
    modalViewSessionID = frame->beginModalViewSession(modalView);
    // The frame may refuse a modal session, for example while another is running. The page is then
    // neither retained nor shown.
    if (!modalViewSessionID) return false;
    modalView->remember();
    // The control's value goes to its maximum while the page is shown.
    value = getMax();
    return true;
}

void drawVersionText(CDrawContext* context, const CTQVersionSplashScreen& splash, const CRect& pageSize) {
    const char* text = splash.versionText();
    if (text == nullptr || splash.font() == nullptr) return;
    SharedPointer<CFontDesc> font(splash.font());
    if (splash.fontSize() > 0) {
        // A size override draws with a copy, so the splash's shared font keeps its own size.
        font = makeOwned<CFontDesc>(*splash.font());
        font->setSize(splash.fontSize());
    }
    const double height = font->getSize();
    const double width = pageSize.getWidth();
    const CPoint at = splash.textPosition();
    // The text position is an anchor for a box as wide as the page. Centre puts the box's middle
    // on x: for a 400-wide page with x 200, the box runs from 0 to 400. Right ends the box at x.
    const double left = splash.alignment() == CTQVersionSplashScreen::kAlignCentre  ? at.x - width / 2
                        : splash.alignment() == CTQVersionSplashScreen::kAlignRight ? at.x - width
                                                                                    : at.x;
    // y is the text's baseline area, and the box reaches one point below it and one font size
    // above.
    const double bottom = at.y + 1;
    CRect box(left, bottom - height, left + width, bottom);
    // The position is relative to the page, so the box is moved to the page's origin.
    box.offset(pageSize.left, pageSize.top);
    context->setFont(font);
    context->setFontColor(splash.textColour());
    const CHoriTxtAlign align = splash.alignment() == CTQVersionSplashScreen::kAlignCentre  ? kCenterText
                                : splash.alignment() == CTQVersionSplashScreen::kAlignRight ? kRightText
                                                                                            : kLeftText;
    context->drawString(UTF8String(text).getPlatformString(), box, align);
}

CTQVersionSplashScreenView::CTQVersionSplashScreenView(const CRect& size, CBitmap* image) : CControl(size) {
    setBackground(image);
}

void CTQVersionSplashScreenView::draw(CDrawContext* context) {
    if (CBitmap* image = getDrawBackground()) image->draw(context, getViewSize());
    if (splash_ != nullptr) drawVersionText(context, *splash_, getViewSize());
    // Everything is drawn in one pass, so the view is clean afterwards.
    setDirty(false);
}

CMouseEventResult CTQVersionSplashScreenView::onMouseDown(CPoint&, const CButtonState& buttons) {
    // Other buttons pass through, and the splash stays open.
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    if (splash_ != nullptr) splash_->close();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CTQSplashScreenContainerView::CTQSplashScreenContainerView(const CRect& size, CBitmap* image)
    : CViewContainer(size) {
    setBackground(image);
}

void CTQSplashScreenContainerView::drawBackgroundRect(CDrawContext* context, const CRect& rect) {
    CViewContainer::drawBackgroundRect(context, rect);
    if (splash_ != nullptr) {
        CRect page = getViewSize();
        // Container backgrounds are drawn in the container's own coordinates, so the page is moved
        // to the origin.
        page.originize();
        drawVersionText(context, *splash_, page);
    }
}

void CTQSplashScreenContainerView::onMouseDownEvent(MouseDownEvent& event) {
    CViewContainer::onMouseDownEvent(event);
    // Controls on the page get the click first. Only a left click that none of them took closes
    // the page.
    if (event.consumed || !event.buttonState.isLeft()) return;
    if (splash_ != nullptr) splash_->close();
    event.consumed = true;
}

CTQSplashScreenContainer::CTQSplashScreenContainer(const CRect& clickArea, IControlListener* controlListener,
                                                   int32_t controlTag, CTQSplashScreenContainerView* page)
    : CTQVersionSplashScreen(clickArea, controlListener, controlTag, page) {
    // Gives the page the back pointer it needs to draw the text and close the splash.
    if (page != nullptr) page->setSplash(this);
}

bool CTQSplashScreenContainer::hitTest(const CPoint& where, const Event& event) {
    if (CTQVersionSplashScreen::hitTest(where, event)) return true;
    if (secondArea_.isEmpty() || !secondArea_.pointInside(where)) return false;
    auto* mouse = asMouseEvent(event);
    // Inside the second area, an event without mouse data counts as a hit, while a mouse event
    // counts only for the left button.
    return mouse == nullptr || mouse->buttonState.isLeft();
}

CTQSplashScreenContainerView* CTQSplashScreenContainer::containerPage() const {
    // Null when the page is not a container page or there is no page.
    return dynamic_cast<CTQSplashScreenContainerView*>(modalView);
}

} // namespace TQEditorHelpers
