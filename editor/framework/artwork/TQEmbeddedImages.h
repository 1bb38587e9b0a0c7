#pragma once

#include <cstdint>

// PNG images drawn at build time by the artwork generator and compiled into the library.
namespace TQEditorHelpers {

struct TQEmbeddedImage {
    const char* name; // the file name without ".png"
    const unsigned char* bytes;
    int64_t size;
};

// Null for a name the library does not hold.
const TQEmbeddedImage* findEmbeddedImage(const char* name);

} // namespace TQEditorHelpers
