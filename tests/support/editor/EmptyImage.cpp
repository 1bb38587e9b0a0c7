/*
 * Fetches a cached bitmap for an absent file and drops the reference that getBitmap handed out.
 */
#include "editor/EmptyImage.h"

#include "editor/framework/TQBitmapCache.h"
#include "vstgui/lib/cbitmap.h"

VSTGUI::CBitmap* emptyImage() {
    VSTGUI::CBitmap* bitmap = TQEditorHelpers::getBitmap("no image for tests.png");
    bitmap->forget(); // the cache's own reference stays
    return bitmap;
}
