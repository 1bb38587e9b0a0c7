/*
 * Forwards the title and text to the AppKit alert call and answers its result.
 */
#include "framework/platform/TQPlatform.h"

#include "sdk/appkit/AppKit.h"

bool showMessageBox(const char* title, const char* text) {
    return NSAlertRunInformational(title, text);
}
