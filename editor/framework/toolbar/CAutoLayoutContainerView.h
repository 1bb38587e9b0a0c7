#pragma once

#include "vstgui/lib/cviewcontainer.h"

namespace VSTGUI {

// A container that lays its children out again whenever it is attached, resized, or a child
// comes or goes; while detached it does nothing.
class CAutoLayoutContainerView : public CViewContainer {
public:
    explicit CAutoLayoutContainerView(const CRect& size) : CViewContainer(size) {}
    virtual void layout() = 0;

    bool attached(CView* parent) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    bool addView(CView* view, CView* before = nullptr) override;
    bool removeView(CView* view, bool withForget = true) override;

protected:
    void relayout();

private:
    bool inLayout_ = false;
};

} // namespace VSTGUI
