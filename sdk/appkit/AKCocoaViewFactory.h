#pragma once

#include <cstdint>

#include "sdk/appkit/AKView.h"
#include "sdk/audiounit/AUComponent.h"
#include "sdk/corefoundation/CFString.h"
#include "sdk/corefoundation/CFURL.h"

// The Audio Unit Cocoa view factory protocol. A unit names its factory class and bundle in its
// Cocoa user interface property; the host makes a factory of that class and asks it for a view.
//
// On Linux a class is a C function that the bundle's binary exports under the class's name: it
// takes nothing and answers a new factory object (one reference, for the caller to release).
// A view cannot exist in X11 without a parent, so the host names its window when it asks for the
// view; with no window (0) the view draws only into pictures (`NSView::copyPNGRepresentation`).
class AUCocoaUIBase : public NSObject {
public:
    virtual uint32_t interfaceVersion() = 0;
    // Not retained: valid while the factory lives.
    virtual CFStringRef description() = 0;
    // A new view of the unit (one reference, for the caller to release); null when none can be
    // made. The view may take another size than the one preferred.
    virtual NSView* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize, AKWindowID parentWindow) = 0;
};

typedef AUCocoaUIBase* (*AUCocoaUIFactoryFunction)(void);

// A new factory of the class `className` from the bundle at `bundleLocation`: its binary
// (Contents/MacOS/, named by the bundle's executable entry) is loaded and stays loaded, as classes
// do. Null when the bundle, its binary or the class cannot be found. Main thread.
AUCocoaUIBase* AKCreateViewFactory(CFURLRef bundleLocation, CFStringRef className);
