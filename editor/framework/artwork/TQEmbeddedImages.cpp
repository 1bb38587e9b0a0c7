#include "editor/framework/artwork/TQEmbeddedImages.h"

#include <cstring>

namespace TQEditorHelpers {

// Written by EmbedImages.cmake from the generator's PNG files.
extern const TQEmbeddedImage kEmbeddedImages[];
extern const int32_t kEmbeddedImageCount;

const TQEmbeddedImage* findEmbeddedImage(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < kEmbeddedImageCount; ++i)
        if (std::strcmp(kEmbeddedImages[i].name, name) == 0) return &kEmbeddedImages[i];
    return nullptr;
}

} // namespace TQEditorHelpers
