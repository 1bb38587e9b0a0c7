#pragma once

#include <string>

#include "editor/framework/artwork/TQIconArtwork.h"

// Host-tool helpers of the artwork generator: rendering an icon and a review sheet of all of them.
namespace TQArtwork {

inline constexpr double kPixelsPerPoint = 2.0;

// The icon drawn at kPixelsPerPoint; the caller destroys the surface.
cairo_surface_t* renderIcon(const IconDrawing& icon);

// Every icon with its frames side by side on black, then mock toolbars and an information bar at
// 2x and at 1x (the 2x images scaled down, as a host at 100% shows them).
bool writeContactSheet(const IconDrawing* icons, const std::string& path);

} // namespace TQArtwork
