/*
 * Wraps a cairo image surface, loaded from a PNG file or shared with a painted surface, and reads
 * its pixels back as unpremultiplied colour with alpha. pixel takes pixel coordinates, while at
 * takes points at two pixels per point and can step down to a frame of a vertical filmstrip. Each
 * object holds one cairo reference and releases it on destruction, so copying is disabled.
 */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// A PNG read back for its pixels (cairo's premultiplied ARGB, unpremultiplied on access).
class PngImage {
public:
    // For a missing or unreadable file cairo returns an error surface rather than null, which
    // loaded() reports.
    explicit PngImage(const std::string& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    // Takes its own reference so the caller keeps its own, and flushes so pending drawing reaches
    // the data before it is read.
    explicit PngImage(cairo_surface_t* borrowed) : surface_(cairo_surface_reference(borrowed)) {
        cairo_surface_flush(surface_);
    }
    ~PngImage() { cairo_surface_destroy(surface_); }
    // A copy would release the same reference twice.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    bool loaded() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    struct Pixel {
        double r, g, b, a;
        // Weighted sum of the unpremultiplied channels, with green weighted most: white gives 1,
        // black 0.
        double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    };
    Pixel pixel(int x, int y) const {
        // Rows lie stride bytes apart, which may be more than four bytes per pixel.
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
        // Each pixel is one native-endian 32-bit word: alpha in the top byte, then red, green and
        // blue.
        const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
        const double a = ((value >> 24) & 0xFF) / 255.0;
        // Dividing by alpha undoes premultiplication; a fully transparent pixel reads as black
        // with alpha 0.
        const auto channel = [&](int shift) { return a > 0 ? ((value >> shift) & 0xFF) / 255.0 / a : 0.0; };
        return {channel(16), channel(8), channel(0), a};
    }
    // The colour of a point in points, inside frame `frame` of `frameHeight` points.
    Pixel at(double xPoints, double yPoints, int frame = 0, double frameHeight = 0) const {
        // Points double to pixels and truncate, so (10.3, 4) in frame 2 of a 20-point frame reads
        // pixel (20, 88).
        return pixel(static_cast<int>(xPoints * 2), static_cast<int>((yPoints + frame * frameHeight) * 2));
    }

private:
    cairo_surface_t* surface_;
};
