/*
 * Draws the editor frame without a window. drawFrameToBitmap renders the whole frame at a given
 * scale into a new offscreen bitmap, which the caller then owns. drawInvalidated draws only the
 * rectangles TQEditorFrame has collected into a context the caller provides. encodePNG turns a
 * bitmap into PNG bytes through the platform factory. writeFramePNG chains drawing and encoding
 * and writes the result to a file.
 */
#include "editor/framework/TQHeadlessDraw.h"

#include <cstdio>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorFrame.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cgraphicstransform.h"
#include "vstgui/lib/coffscreencontext.h"
#include "vstgui/lib/platform/platformfactory.h"

using namespace VSTGUI;

namespace TQEditorHelpers {

CBitmap* drawFrameToBitmap(CFrame* frame, double scale) {
    // Writing !(scale > 0) also rejects NaN.
    if (frame == nullptr || !(scale > 0.0)) return nullptr;
    const CRect size = frame->getViewSize();
    // Sizes round up: 500 by 300 at 1.5 gives 750 by 450, and 300.4 wide at 1 gives 301.
    const CPoint pixels(std::ceil(size.getWidth() * scale), std::ceil(size.getHeight() * scale));
    if (pixels.x < 1 || pixels.y < 1) return nullptr;
    // The images at the resolution drawn (the cache may hold only copies for the scales shown).
    prepareBitmapsForScale(scale * frame->getZoom());
    // The offscreen context ignores its own scale factor here: draw at 1 and scale by hand.
    auto context = COffscreenContext::create(pixels, 1.0);
    if (!context) return nullptr;
    context->beginDraw();
    {
        // The transform lives in its own block, so it is undone before endDraw.
        CDrawContext::Transform transform(*context, CGraphicsTransform().scale(scale, scale));
        frame->drawRect(context, size);
    }
    context->endDraw();
    CBitmap* bitmap = context->getBitmap();
    if (bitmap == nullptr) return nullptr;
    // The caller owns one reference and must release it with forget, as writeFramePNG does.
    bitmap->remember();
    return bitmap;
}

// The rectangles are already in frame pixels and drawn with no transform. Taking them empties the
// frame's queue, so each is drawn once. The result adds up each rectangle's area, and an empty
// queue returns 0 without starting a draw.
double drawInvalidated(TQEditorFrame* frame, CDrawContext* context) {
    if (frame == nullptr || context == nullptr) return 0;
    const std::vector<CRect> dirty = frame->takeDirtyRects();
    if (dirty.empty()) return 0;
    double pixels = 0;
    context->beginDraw();
    for (const CRect& rect : dirty) {
        context->setClipRect(rect);
        frame->drawRect(context, rect);
        pixels += rect.getWidth() * rect.getHeight();
    }
    context->endDraw();
    return pixels;
}

std::vector<uint8_t> encodePNG(CBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->getPlatformBitmap() == nullptr) return {};
    auto buffer = getPlatformFactory().createBitmapMemoryPNGRepresentation(bitmap->getPlatformBitmap());
    // An empty buffer gives an empty vector, which writeFramePNG treats as failure.
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

bool writeFramePNG(CFrame* frame, const std::string& path, double scale) {
    CBitmap* bitmap = drawFrameToBitmap(frame, scale);
    if (bitmap == nullptr) return false;
    const std::vector<uint8_t> png = encodePNG(bitmap);
    // The bitmap is released before the file is opened, so it is freed on every later path.
    bitmap->forget();
    if (png.empty()) return false;
    FILE* file = openFile(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = fwrite(png.data(), 1, png.size(), file) == png.size();
    // The file is always closed. A short write or a failed close answers false.
    return fclose(file) == 0 && written;
}

} // namespace TQEditorHelpers
