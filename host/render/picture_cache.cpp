/*
 * Converts module bitmaps, read as 0xRRGGBB words with pure black as no paint, into cairo image
 * surfaces under a lighting model, and memoises per-bitmap measurements. lit maps one colour for
 * DAY, DARK or GLOW, and surface applies it pixel by pixel in the layout the layer asks for. Every
 * cache is a std::map keyed by the module's address, so entries are found again only while that
 * module object lives. keep_lighting_of trims converted surfaces when the lights switch; reaches
 * and paint boxes are kept.
 */
#include "picture_cache.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace render {

namespace {

// Night. The panel's flood light shows every part dimly, in its own colours. Lit
// artwork is lit from within as well: its markings (the bright paint) glow, white ones
// in the warm colour of the lamps and coloured ones in their own colour, so a red line
// stays red; its dark paint (dial, case) stays as dim as the rest of the panel.
constexpr Rgb FLOOD = {0.42, 0.44, 0.50};
constexpr Rgb LAMP = {1.00, 0.84, 0.60};
constexpr double GLOW_FROM = 0.40, GLOW_FULL = 0.75; // brightness of paint that starts to glow, and glows fully

// Hermite smoothstep: 0 below from, 1 above to, easing between. E.g. brightness 0.575 gives t =
// 0.5 and a result of 0.5.
double smoothstep(double from, double to, double x) {
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

Rgb lit(Rgb c, Lighting lighting) {
    switch (lighting) {
    case Lighting::DAY: return c;
    case Lighting::DARK: return {c.red * FLOOD.red, c.green * FLOOD.green, c.blue * FLOOD.blue};
    case Lighting::GLOW: {
        const double brightest = std::max({c.red, c.green, c.blue});
        const double darkest = std::min({c.red, c.green, c.blue});
        // Zero for grey, white and black paint.
        const double saturation = brightest > 0 ? (brightest - darkest) / brightest : 0;
        const double glow = smoothstep(GLOW_FROM, GLOW_FULL, brightest);
        auto channel = [&](double own, double flood, double lamp) {
            // Grey paint (saturation 0) emits the lamp colour scaled by its brightness, fully
            // saturated paint emits its own colour, and paint between blends linearly.
            const double emitted = lamp * brightest + (own - lamp * brightest) * saturation;
            // Moves from the flood-lit colour at glow 0 to the emitted one at glow 1. E.g. white:
            // brightest 1, saturation 0, glow 1, giving LAMP (1.00, 0.84, 0.60); black stays
            // black.
            return own * flood + (emitted - own * flood) * glow;
        };
        return {channel(c.red, FLOOD.red, LAMP.red), channel(c.green, FLOOD.green, LAMP.green),
                channel(c.blue, FLOOD.blue, LAMP.blue)};
    }
    }
    // Only a value outside the enumerators reaches here; the colour is returned unchanged.
    return c;
}

// E.g. 0.5 * 255 = 127.5, which lround rounds away from zero to 128.
std::uint32_t byte_of(double channel) { return static_cast<std::uint32_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0)); }

} // namespace

Rgb lit_colour(std::uint32_t rgb, Lighting lighting) {
    // Splits 0x00RRGGBB into channels of 0..1; the top byte is ignored.
    return lit({((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0}, lighting);
}

// Not cached: the panel is asked on each call.
std::pair<int, int> PictureCache::size(host::PanelHost& panel, host::LoadedModule& module, u32 id) {
    const host::Picture* picture = panel.picture(module, id);
    return picture ? std::pair{picture->width, picture->height} : std::pair{0, 0};
}

std::array<int, 4> PictureCache::paint_box(host::PanelHost& panel, host::LoadedModule& module, u32 id) {
    const auto key = std::pair{static_cast<const host::LoadedModule*>(&module), id};
    if (auto found = paint_boxes_.find(key); found != paint_boxes_.end()) return found->second;
    std::array<int, 4> box{0, 0, 0, 0};
    if (const host::Picture* picture = panel.picture(module, id)) {
        // Starts inverted, left and top at the far edges, right and bottom at 0, so the first
        // painted pixel sets all four.
        box = {picture->width, picture->height, 0, 0};
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                // Only the low 24 bits are tested; the top byte is ignored.
                if ((picture->pixels[static_cast<std::size_t>(y) * picture->width + x] & 0xFFFFFF) == 0) continue;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
            }
        }
        // With no painted pixel right stays 0 and the box becomes all zeros; a missing bitmap
        // caches zeros too.
        if (box[2] <= box[0]) box = {0, 0, 0, 0};
    }
    return paint_boxes_[key] = box;
}

double PictureCache::reach(host::PanelHost& panel, host::LoadedModule& module, u32 id, int from_x, int from_y) {
    const auto key = std::tuple{&module, id, from_x, from_y};
    if (auto found = reaches_.find(key); found != reaches_.end()) return found->second;
    double farthest = 0;
    if (const host::Picture* picture = panel.picture(module, id)) {
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                if ((picture->pixels[static_cast<std::size_t>(y) * picture->width + x] & 0xFFFFFF) == 0) continue;
                // Distance to the centre of each painted pixel. E.g. from (0, 0), pixel (3, 4)
                // gives hypot(3.5, 4.5), about 5.70.
                farthest = std::max(farthest, std::hypot(x + 0.5 - from_x, y + 0.5 - from_y));
            }
        }
    }
    return reaches_[key] = farthest;
}

void PictureCache::keep_lighting_of(bool lights_on) {
    // Lights on drops DAY surfaces; lights off drops DARK and GLOW ones.
    std::erase_if(surfaces_, [lights_on](const auto& entry) {
        const bool day_picture = std::get<Lighting>(entry.first) == Lighting::DAY;
        return day_picture == lights_on;
    });
}

cairo_surface_t* PictureCache::surface(host::PanelHost& panel, host::LoadedModule& module, u32 id, Layer layer,
                                       Lighting lighting) {
    const Key key{&module, id, layer, lighting};
    if (auto found = surfaces_.find(key); found != surfaces_.end()) return found->second.get();
    const host::Picture* picture = panel.picture(module, id);
    // Missing or empty pictures are not cached, so they are looked up again on the next call.
    if (picture == nullptr || picture->width <= 0 || picture->height <= 0) return nullptr;

    const cairo_format_t format = layer == Layer::FACE ? CAIRO_FORMAT_RGB24 : layer == Layer::SHAPE ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
    CairoOwner<cairo_surface_t> owner(cairo_image_surface_create(format, picture->width, picture->height));
    cairo_surface_t* surface = owner.get();
    // A failed surface is not cached; its owner releases it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    // Flush before writing the data directly; mark_dirty below tells cairo it changed.
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture->height; ++y) {
        auto* bytes = data + static_cast<std::ptrdiff_t>(y) * stride;
        auto* row = reinterpret_cast<std::uint32_t*>(bytes);
        for (int x = 0; x < picture->width; ++x) {
            const std::uint32_t rgb = picture->pixels[static_cast<std::size_t>(y) * picture->width + x] & 0xFFFFFF;
            if (layer == Layer::SHAPE) {
                // A8 holds one byte per pixel, so it is written through bytes, not row.
                bytes[x] = rgb == 0 ? 0 : 0xFF;
                continue;
            }
            if (layer == Layer::OVERLAY && rgb == 0) {
                // Zero is fully transparent, which premultiplied ARGB32 requires of every channel.
                row[x] = 0; // transparent
                continue;
            }
            const Rgb shown = lit_colour(rgb, lighting);
            // Alpha is 0xFF, so premultiplication leaves the colour as is; for FACE, RGB24 ignores
            // the top byte.
            row[x] = 0xFF000000u | byte_of(shown.red) << 16 | byte_of(shown.green) << 8 | byte_of(shown.blue);
        }
    }
    cairo_surface_mark_dirty(surface);
    // The returned pointer stays valid until keep_lighting_of erases the entry or the cache is
    // destroyed.
    surfaces_.emplace(key, std::move(owner));
    return surface;
}

} // namespace render
