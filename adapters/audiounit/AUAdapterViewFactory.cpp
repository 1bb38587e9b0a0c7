#include "adapters/audiounit/AUAdapterViewFactory.h"

#include "adapters/audiounit/AUAdapterCocoaView.h"

CFStringRef VelmoranMC_1_5_1_AUViewFactory::description() {
    return CFSTR("Cocoa View");
}

NSView* VelmoranMC_1_5_1_AUViewFactory::uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize,
                                                           AKWindowID parentWindow) {
    return VelmoranMC_1_5_1_AUCocoaView::initWithAudioUnit(unit, preferredSize, parentWindow);
}
