// Turned and scaled pictures painted with bilinear smoothing, fast.
//
// cairo hands such paints to pixman's generic per-pixel sampler, which is most of the
// cost of a frame in which needles turn and attitude spheres roll. This does the same
// paint in one pass, eight pixels at a time where the processor has AVX2, with pixman's
// arithmetic: sample points at pixel centres in 16.16 fixed point stepped along the row,
// 7-bit bilinear weights, sums truncated, and OVER with its rounding. Sample points may
// differ from cairo's by a few 1/65536 of a pixel, so a pixel may differ by a level or
// two; nothing a pilot can see.
#pragma once

#include <cairo.h>

#include <span>

namespace render {

// A rectangle of whole target pixels, x0, y0 inclusive to x1, y1 exclusive.
struct PixelBox {
    int x0, y0, x1, y1;
};

// An A8 coverage picture laid on the target with its top left corner at (x, y); the
// paint shows in proportion to it, and not at all beyond it.
struct Coverage {
    cairo_surface_t* picture;
    int x, y;
};

struct FilteredPaint {
    cairo_surface_t* picture;          // premultiplied ARGB32
    cairo_matrix_t target_to_picture;  // where each target pixel looks in the picture
    bool pad_edges;                    // edges drawn on outwards, else transparent beyond them
    const Coverage* coverage;          // or null
};

// Paints `paint` OVER `target` (an ARGB32 image) inside `boxes`, which must not overlap.
// Returns false, painting nothing, when the surfaces are of another format or the
// picture would be looked at so far out that the fixed-point steps could overflow; the
// caller then paints through cairo.
bool paint_filtered(cairo_surface_t* target, const FilteredPaint& paint, std::span<const PixelBox> boxes);

// The same paint without the vector path, for comparing the two.
bool paint_filtered_plain(cairo_surface_t* target, const FilteredPaint& paint, std::span<const PixelBox> boxes);

} // namespace render
