// Owners of cairo objects: each destroys its object when it goes, so a throw between
// making an object and letting it go leaks nothing.
#pragma once

#include <cairo.h>

#include <memory>

namespace render {

// Destroys whichever cairo object it is handed.
struct CairoDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
    void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
    void operator()(cairo_rectangle_list_t* list) const { cairo_rectangle_list_destroy(list); }
};

template <typename CairoObject>
using CairoOwner = std::unique_ptr<CairoObject, CairoDestroy>;

} // namespace render
