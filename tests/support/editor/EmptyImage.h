#pragma once

#include "vstgui/lib/vstguifwd.h"

// A bitmap object without pixels, as a missing image file gives: controls that need a bitmap
// (the toolkit asserts on none in debug builds) get this in tests that do not look at them.
// The bitmap cache keeps it alive; a control takes its own reference.
VSTGUI::CBitmap* emptyImage();
