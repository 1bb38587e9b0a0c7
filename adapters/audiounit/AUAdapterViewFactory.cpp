#include "adapters/audiounit/AUAdapterViewFactory.h"

#include "adapters/audiounit/AUAdapterCocoaView.h"

CFStringRef AUAdapterViewFactory::description() {
    return CFSTR("Cocoa View");
}

NSView* AUAdapterViewFactory::uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize,
                                                 AKWindowID parentWindow) {
    return VelmoranMC_1_5_1_AUCocoaView::initWithAudioUnit(unit, preferredSize, parentWindow);
}
