#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vstgui/lib/vstguifwd.h"

// One process-wide cache of decoded images, shared by every editor and control. The images are made
// at two pixels per point; the cache keeps each at the resolutions the scales shown so far need
// (a panel at 100 % or less loads the one-pixel-per-point copy made with it). Main thread only,
// apart from `cachedBitmapCount`.
namespace TQEditorHelpers {

enum TQBitmapSourceKind : int32_t {
    kTQBitmapResourceNumber = 0,
    kTQBitmapFile = 1,   // a file in the bundle's resource folder
    kTQBitmapMemory = 2, // PNG bytes in memory
};

struct TQBitmapSource {
    int32_t kind = kTQBitmapFile;
    int32_t number = 0;
    std::string name;
    const void* address = nullptr;
    int64_t byteCount = 0;
    int32_t resolution = 2;

    static TQBitmapSource file(const char* name, int32_t resolution = 2);
    static TQBitmapSource memory(const void* address, int64_t byteCount, int32_t resolution = 2);
};
bool operator<(const TQBitmapSource& a, const TQBitmapSource& b);

// The bitmap with one reference for the caller (release it; a control that keeps it takes its
// own). Never null: a source that cannot be read or decoded gives an empty (0 x 0) bitmap.
VSTGUI::CBitmap* getBitmap(const TQBitmapSource& source);
VSTGUI::CBitmap* getBitmap(const char* fileName);

// Where kind-1 sources are read from (the bundle's Contents/Resources).
void setBitmapResourceFolder(const std::string& folder);
std::string bitmapResourceFolder();

// A bitmap from PNG bytes at a resolution factor (pixels per point); null when the bytes do not
// decode to an image. The caller owns the reference.
VSTGUI::CBitmap* decodePNG(const void* bytes, int64_t byteCount, int32_t resolution);

// The files asked for so far that could not be read or decoded (an incomplete bundle).
std::vector<std::string> unreadableBitmapFiles();

// Gives every cached image, and every image cached from now on, a copy at `pixelsPerPoint` when
// that is its decoded resolution divided by a whole number (2 -> 1, 2 -> 0.5): drawing at that
// scale then copies pixels instead of scaling the large image down on every draw. Once per scale
// shown in the process, shared by every editor.
void prepareBitmapsForScale(double pixelsPerPoint);

int32_t cachedBitmapCount();
// Drops the cache's own references (bitmaps that controls still hold stay alive with them).
void releaseCachedBitmaps();

} // namespace TQEditorHelpers
