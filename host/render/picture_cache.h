// Module bitmaps as cairo surfaces, ready to paint: converted once per lighting and
// per layer, then reused every frame.
#pragma once

#include "cairo_owner.h"
#include "panel_host.h"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <map>
#include <tuple>

namespace render {

// How the panel lights change a picture: by day it is drawn as painted; at night the
// panel's flood light shows it dimly (DARK), and lit artwork glows as well (GLOW).
enum class Lighting : std::uint8_t { DAY, DARK, GLOW };

// The face is opaque; everything drawn over it treats pure black as transparent; a
// window's shape is only where its bitmap is not pure black (an alpha mask).
enum class Layer : std::uint8_t { FACE, OVERLAY, SHAPE };

// One colour as the lighting shows it, each channel 0..1.
struct Rgb {
    double red, green, blue;
};
Rgb lit_colour(std::uint32_t rgb, Lighting lighting);

// Keyed by the loaded module: a cache lives no longer than the modules it draws.
class PictureCache {
public:
    PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The bitmap as a surface, or nullptr when the module has no bitmap of that id.
    cairo_surface_t* surface(host::PanelHost& panel, host::LoadedModule& module, u32 id, Layer layer, Lighting lighting);
    // The bitmap's size without converting it; {0, 0} when it does not exist.
    std::pair<int, int> size(host::PanelHost& panel, host::LoadedModule& module, u32 id);
    // The box of the bitmap's paint (its pixels that are not pure black), in its pixels:
    // left, top, right and bottom edges (exclusive); all 0 when it has none.
    std::array<int, 4> paint_box(host::PanelHost& panel, host::LoadedModule& module, u32 id);
    // How far the bitmap's paint reaches from a point of it, in its pixels; 0 when it has
    // none.
    double reach(host::PanelHost& panel, host::LoadedModule& module, u32 id, int from_x, int from_y);
    // Lets go of the pictures made for the other state of the panel lights (the day's once
    // the lights are on, the night's once they are off); they are made again when needed.
    // The lights change seldom, and a panel's pictures under one lighting are many megabytes.
    void keep_lighting_of(bool lights_on);

private:
    using Key = std::tuple<const host::LoadedModule*, u32, Layer, Lighting>;
    std::map<Key, CairoOwner<cairo_surface_t>> surfaces_;
    std::map<std::tuple<const host::LoadedModule*, u32, int, int>, double> reaches_;
    std::map<std::pair<const host::LoadedModule*, u32>, std::array<int, 4>> paint_boxes_;
};

} // namespace render
