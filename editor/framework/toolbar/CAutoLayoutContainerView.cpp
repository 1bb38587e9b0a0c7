/*
 * Calls the subclass's layout() after each attach, resize, child addition or child removal, once
 * the base container has done its part; relayout() skips the pass when the view is detached or
 * already inside one.
 */
#include "editor/framework/toolbar/CAutoLayoutContainerView.h"

namespace VSTGUI {

void CAutoLayoutContainerView::relayout() {
    // Placing children resizes them, which must not start another pass.
    if (!isAttached() || inLayout_) return;
    inLayout_ = true;
    layout();
    inLayout_ = false;
}

bool CAutoLayoutContainerView::attached(CView* parent) {
    const bool result = CViewContainer::attached(parent);
    // The base attach runs first so that isAttached() already holds when relayout() checks it.
    relayout();
    return result;
}

void CAutoLayoutContainerView::setViewSize(const CRect& rect, bool invalid) {
    CViewContainer::setViewSize(rect, invalid);
    relayout();
}

bool CAutoLayoutContainerView::addView(CView* view, CView* before) {
    const bool added = CViewContainer::addView(view, before);
    relayout();
    return added;
}

bool CAutoLayoutContainerView::removeView(CView* view, bool withForget) {
    const bool removed = CViewContainer::removeView(view, withForget);
    relayout();
    return removed;
}

} // namespace VSTGUI
