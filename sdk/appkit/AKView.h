#pragma once

#include <cstdint>
#include <memory>

#include "sdk/appkit/AKObject.h"
#include "sdk/corefoundation/CFData.h"

struct NSPoint {
    double x = 0;
    double y = 0;
};
struct NSSize {
    double width = 0;
    double height = 0;
};
struct NSRect {
    NSPoint origin;
    NSSize size;
};

// An X11 window id; 0 is none. What an X11 toolkit takes as the parent of its own window.
typedef uint32_t AKWindowID;

// Autoresizing masks. The stand-in keeps the mask for its owner; no superview resizes views here.
enum : uint32_t {
    NSViewNotSizable = 0,
    NSViewMinXMargin = 1,
    NSViewWidthSizable = 2,
    NSViewMaxXMargin = 4,
    NSViewMinYMargin = 8,
    NSViewHeightSizable = 16,
    NSViewMaxYMargin = 32,
};

class NSView;
// Told after every change of a view's frame (the platform's frame-changed notification).
typedef void (*AKViewFrameObserver)(NSView* view, void* context);

// A view. On Linux a view shown in a window owns a child X11 window of the window the host gives,
// placed at the view's frame (origin from the parent's top left, one pixel per point); a view made
// without a parent has no window and can only draw into pictures. Main thread only.
class NSView : public NSObject {
public:
    // With a parent window that cannot be reached (no X server, no such window) the view has no
    // window of its own: `window()` answers 0 while `parentWindow()` names the parent.
    NSView(NSRect frame, AKWindowID parentWindow);

    NSRect frame() const { return frame_; }
    // Non-finite numbers read as 0; the window takes whole pixels, sizes from 1 to 32767.
    void setFrame(NSRect frame);
    void setFrameSize(NSSize size);
    uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(uint32_t mask) { autoresizingMask_ = mask; }
    virtual bool isFlipped() const { return false; }

    AKWindowID parentWindow() const { return parentWindow_; }
    AKWindowID window() const;
    // One observer at a time; a null observer removes it.
    void setFrameObserver(AKViewFrameObserver observer, void* context);

    // Linux: the view's picture as PNG bytes at `pixelsPerPoint` (the caller releases them); null
    // when the view cannot draw one. The base view draws nothing.
    virtual CFDataRef copyPNGRepresentation(double pixelsPerPoint);

protected:
    ~NSView() override;

private:
    struct X11Window;

    NSRect frame_;
    uint32_t autoresizingMask_ = NSViewNotSizable;
    AKWindowID parentWindow_;
    std::unique_ptr<X11Window> x11_;
    AKViewFrameObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
};
