/*
 * Supplies the view factory's description text and builds the unit's view through
 * VMC_COCOA_VIEW_CLASS, passing the host's size and parent window unchanged.
 */
#include "adapters/audiounit/AUAdapterViewFactory.h"

#include "adapters/audiounit/AUAdapterCocoaView.h"

CFStringRef AUAdapterViewFactory::description() {
    return CFSTR("Cocoa View");
}

NSView* AUAdapterViewFactory::uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize,
                                                 AKWindowID parentWindow) {
    return VMC_COCOA_VIEW_CLASS::initWithAudioUnit(unit, preferredSize, parentWindow);
}
