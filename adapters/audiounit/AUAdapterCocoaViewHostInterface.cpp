#include "adapters/audiounit/AUAdapterCocoaViewHostInterface.h"

#include "sdk/appkit/AKView.h"

AUAdapterCocoaViewHostInterface::AUAdapterCocoaViewHostInterface(TQHostInterface* inner, NSView* view)
    : TQDefaultHostInterface(nullptr, inner), view_(view) {}

bool AUAdapterCocoaViewHostInterface::ResizeEditor(int32_t width, int32_t height) {
    if (view_ == nullptr) return false;
    // The new size is the editor's own wish: no autoresizing rule may bend it on the way.
    const uint32_t mask = view_->autoresizingMask();
    view_->setAutoresizingMask(NSViewNotSizable);
    view_->setFrame({view_->frame().origin, {static_cast<double>(width), static_cast<double>(height)}});
    view_->setAutoresizingMask(mask);
    return true;
}
