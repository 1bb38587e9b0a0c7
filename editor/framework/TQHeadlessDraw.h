#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vstgui/lib/vstguifwd.h"

// Draws a frame without any window, for pictures and tests.
namespace TQEditorHelpers {

// The frame drawn at `scale` pixels per point into a new bitmap (the caller owns it); null when
// the frame is empty.
VSTGUI::CBitmap* drawFrameToBitmap(VSTGUI::CFrame* frame, double scale = 2.0);
class TQEditorFrame;
// Draws what the frame invalidated since the last call into `context` (an offscreen context of the
// frame's size in pixels, zoom included), as a window does on each update, and so clears the views'
// dirty marks. Answers the pixels drawn.
double drawInvalidated(TQEditorFrame* frame, VSTGUI::CDrawContext* context);
// PNG bytes of a bitmap; empty on failure.
std::vector<uint8_t> encodePNG(VSTGUI::CBitmap* bitmap);
// Draws and writes a PNG file; false with nothing written on failure.
bool writeFramePNG(VSTGUI::CFrame* frame, const std::string& path, double scale = 2.0);

} // namespace TQEditorHelpers
