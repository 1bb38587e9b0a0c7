#pragma once

#include "framework/effect/TQDefaultHostInterface.h"

class NSView;

// The editor's host interface while a view shows it: every request goes on to the adapter's
// interface (the inner one) except resizing, which the view answers by taking the new size.
class AUAdapterCocoaViewHostInterface : public TQDefaultHostInterface {
public:
    // `view` is not retained: the view owns this interface.
    AUAdapterCocoaViewHostInterface(TQHostInterface* inner, NSView* view);

    bool ResizeEditor(int32_t width, int32_t height) override;

private:
    NSView* view_;
};
