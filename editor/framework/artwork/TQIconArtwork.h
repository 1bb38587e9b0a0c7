#pragma once

#include <cairo.h>

// The framework's built-in icons, drawn with cairo in points onto a surface of twice the size.
namespace TQArtwork {

struct IconDrawing {
    const char* name; // the PNG's file name without ".png"; also its name in the library
    double width;     // points
    double height;    // points
    void (*draw)(cairo_t* cairo);
};

// Every icon the generator writes; the list ends with a null name.
const IconDrawing* iconDrawings();

void drawLockIcon(cairo_t* cairo);

} // namespace TQArtwork
