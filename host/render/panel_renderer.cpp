/*
 * Keeps one ARGB picture per added gauge, clipped to the panel, and composes them over a
 * background colour onto an RGB24 panel surface. render reads the panel lights, asks each slot's
 * GaugeLook what changed, turns the changed face areas into non-overlapping picture rectangles
 * with picture_parts, and redraws them with redraw. redraw lays the cached face pictures from
 * face_picture under a clip, then calls draw_gauge for everything else with the faces left out.
 * compose finally repaints only the panel rectangles drawn again. Adding a gauge resets
 * drawn_once_, so the next render draws everything.
 */
#include "panel_renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace render {

namespace {

// A gauge whose changed parts come to more than this share of it is drawn whole.
constexpr double WHOLE_REDRAW_SHARE = 0.6;

// Whether every pixel of an ARGB32 picture is fully opaque.
bool fully_opaque(cairo_surface_t* picture) {
    // In ARGB32 each pixel is one native 32-bit word with alpha in the top byte; rows lie stride
    // bytes apart, which may exceed width * 4.
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < cairo_image_surface_get_height(picture); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < cairo_image_surface_get_width(picture); ++x) {
            if (row[x] >> 24 != 0xFF) return false;
        }
    }
    return true;
}

} // namespace

PanelRenderer::PanelRenderer(host::PanelHost& panel, PictureCache& pictures, int width, int height, std::uint32_t background)
    : panel_(panel), pictures_(pictures), width_(width), height_(height), background_(background) {
    // Each side must be 1 to 16384 pixels; anything else throws before a surface is made.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        throw std::invalid_argument("panel size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
    }
    // RGB24 has no alpha, so the panel itself is opaque and the background is painted under the
    // gauges.
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

void PanelRenderer::add(host::PlacedGauge& gauge, int x, int y, int width) {
    const double scale = host::scale_for_width(gauge, width);
    const host::DrawnSize drawn = host::drawn_size(gauge, scale);
    // A picture no larger than the panel, whatever size the gauge is drawn at.
    const int left = std::clamp(x, 0, width_), top = std::clamp(y, 0, height_);
    // Summed in long long so a large x plus the drawn width cannot overflow int before clamping.
    // E.g. x = -50, drawn width 200 on a 100-wide panel: left 0, right clamp(150) = 100.
    const int right = static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + drawn.width, 0, width_));
    const int bottom = static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + drawn.height, 0, height_));
    const std::string name = gauge.module->name + "!" + gauge.name();
    CairoOwner<cairo_surface_t> picture;
    // Empty when the gauge lies wholly left of, above, right of or below the panel.
    if (right <= left || bottom <= top) {
        undrawn_.push_back(name + " lies wholly outside the " + std::to_string(width_) + "x" + std::to_string(height_) + " panel");
    } else {
        picture.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top));
        // cairo returns an error surface rather than null; it is reported and dropped.
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
            undrawn_.push_back(name + ": a picture of " + std::to_string(right - left) + "x" + std::to_string(bottom - top) +
                               " pixels cannot be had: " + cairo_status_to_string(cairo_surface_status(picture.get())));
            picture.reset();
        }
    }
    // A slot is kept even without a picture; render skips such slots.
    slots_.push_back(
        std::make_unique<Slot>(Slot{&gauge, x, y, left, top, right - left, bottom - top, scale, std::move(picture), {}, {}}));
    // The new gauge is not on the panel yet, so the next render draws everything.
    drawn_once_ = false;
}

int PanelRenderer::render(bool everything) {
    const bool lights_on = panel_lights_on(panel_);
    // The background changes with the lights: then everything is drawn again.
    if (drawn_once_ && lights_on != last_lights_) {
        // Pictures made for the other lighting would only hold memory until the lights switch back.
        for (auto& slot : slots_) slot->faces.clear();
        pictures_.keep_lighting_of(lights_on);
    }
    // Everything is drawn when asked, on the first frame, or when the lights switched.
    everything = everything || !drawn_once_ || lights_on != last_lights_;
    last_lights_ = lights_on;
    drawn_once_ = true;
    drawn_areas_.clear();

    int drawn = 0;
    for (auto& slot : slots_) {
        if (slot->picture == nullptr) continue;
        // No cairo_t here: changes only asks painters for extents.
        const PaintContext context{nullptr, panel_, *slot->gauge->module, pictures_, lights_on};
        // Asked for every pictured slot each frame, even on full frames, so each GaugeLook stays
        // in step with its gauge.
        const GaugeLook::Changes changes = slot->look.changes(context, *slot->gauge);
        if (!changes.any() && !everything) continue;
        ++drawn;
        // An empty parts list means the whole shown part.
        std::vector<PanelArea> parts = everything || changes.whole ? std::vector<PanelArea>{} : picture_parts(*slot, changes.areas);
        // When the parts come to most of the gauge, it is drawn whole.
        long long covered = 0;
        for (const PanelArea& part : parts) covered += static_cast<long long>(part.width) * part.height;
        // E.g. a 100x100 shown part whose parts cover 6100 pixels exceeds 0.6 * 10000 = 6000 and
        // is drawn whole.
        if (parts.empty() || covered > WHOLE_REDRAW_SHARE * slot->shown_width * slot->shown_height) {
            parts = {{0, 0, slot->shown_width, slot->shown_height}};
        }
        redraw(*slot, parts, lights_on);
        // On a full frame the per-slot rectangles are not collected, since the whole panel is
        // recomposed below.
        if (everything) continue;
        // Picture pixels become panel pixels by adding the slot's shown origin.
        for (const PanelArea& part : parts) drawn_areas_.push_back({slot->shown_x + part.x, slot->shown_y + part.y, part.width, part.height});
    }
    if (everything) drawn_areas_ = {{0, 0, width_, height_}};
    compose(drawn_areas_, lights_on);
    return drawn;
}

std::vector<PanelArea> PanelRenderer::picture_parts(const Slot& slot, const std::vector<Extent>& face_areas) const {
    // Whole pixels of the gauge's picture, so a part drawn again matches a whole redraw;
    // the picture holds only the gauge's part on the panel, from (shown_x - x, shown_y - y).
    const int shift_x = slot.x - slot.shown_x, shift_y = slot.y - slot.shown_y;
    const CairoOwner<cairo_region_t> owned_region(cairo_region_create());
    cairo_region_t* region = owned_region.get();
    for (const Extent& area : face_areas) {
        // Face units times scale give pixels of the whole gauge; the shift, zero or negative,
        // moves them into the picture. floor and ceil widen to whole pixels, then the box is
        // clamped to the picture. E.g. x0 = 10.3, scale 2, shift -30: floor(20.6) - 30 = -10,
        // clamped to 0.
        const double x0 = std::max(0.0, std::floor(area.x0 * slot.scale) + shift_x);
        const double y0 = std::max(0.0, std::floor(area.y0 * slot.scale) + shift_y);
        const double x1 = std::min(double(slot.shown_width), std::ceil(area.x1 * slot.scale) + shift_x);
        const double y1 = std::min(double(slot.shown_height), std::ceil(area.y1 * slot.scale) + shift_y);
        // Areas empty or wholly outside the picture are dropped.
        if (!(x1 > x0 && y1 > y0)) continue;
        const cairo_rectangle_int_t box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        cairo_region_union_rectangle(region, &box);
    }
    // The union as rectangles that do not overlap: no pixel is drawn twice.
    std::vector<PanelArea> parts(static_cast<std::size_t>(cairo_region_num_rectangles(region)));
    for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(region, i, &box);
        parts[static_cast<std::size_t>(i)] = {box.x, box.y, box.width, box.height};
    }
    return parts;
}

void PanelRenderer::redraw(Slot& slot, const std::vector<PanelArea>& parts, bool lights_on) {
    CairoOwner<cairo_t> context(cairo_create(slot.picture.get()));
    cairo_t* cr = context.get();
    // The clip is the union of the parts, so nothing outside them is touched.
    for (const PanelArea& part : parts) cairo_rectangle(cr, part.x, part.y, part.width, part.height);
    cairo_clip(cr);
    // The first face replaces what was there (as clearing and painting over would, in one
    // pass); later faces go over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    bool cleared = false;
    // Recomputed on every redraw from the faces visible now; compose relies on it.
    slot.opaque = false;
    for (const host::ElementState& state : slot.gauge->elements) {
        if (state.depth != 0 || !state.visible) continue;
        const Slot::Face& face = face_picture(slot, state, lights_on);
        // Face pictures already match the shown part's pixels, so they are painted at the origin
        // without scaling.
        cairo_set_source_surface(cr, face.picture.get(), 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        slot.opaque = slot.opaque || face.opaque;
        cleared = true;
    }
    // With no visible face the clipped parts are cleared to transparent, so old pixels do not show
    // through.
    if (!cleared) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // The same mapping from face units to picture pixels as in picture_parts and face_picture.
    const int shift_x = slot.x - slot.shown_x, shift_y = slot.y - slot.shown_y;
    cairo_translate(cr, shift_x, shift_y);
    cairo_scale(cr, slot.scale, slot.scale);
    std::vector<Extent> within;
    within.reserve(parts.size());
    // Each part turned back into face units, the inverse of picture_parts. E.g. part x = 0, shift
    // -30, scale 2: (0 + 30) / 2 = 15.
    for (const PanelArea& part : parts) {
        within.push_back({(part.x - shift_x) / slot.scale, (part.y - shift_y) / slot.scale, (part.x + part.width - shift_x) / slot.scale,
                          (part.y + part.height - shift_y) / slot.scale});
    }
    draw_gauge(cr, panel_, *slot.gauge, pictures_, lights_on, {&within, true});
    context.reset(); // finished drawing before the flush
    cairo_surface_flush(slot.picture.get());
}

const PanelRenderer::Slot::Face& PanelRenderer::face_picture(Slot& slot, const host::ElementState& face, bool lights_on) {
    // Keyed by the lighting the face is drawn under, so lights states that map to the same
    // lighting share one picture.
    const auto key = std::pair{static_cast<const ElementHeader*>(face.element), lighting_of(*face.element, lights_on)};
    if (auto found = slot.faces.find(key); found != slot.faces.end()) return found->second;
    // A picture of the shown part only, drawn with the same translate and scale as redraw.
    CairoOwner<cairo_surface_t> picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, slot.shown_width, slot.shown_height));
    {
        const CairoOwner<cairo_t> cr(cairo_create(picture.get()));
        cairo_translate(cr.get(), slot.x - slot.shown_x, slot.y - slot.shown_y);
        cairo_scale(cr.get(), slot.scale, slot.scale);
        if (const ElementPainter* painter = painter_for(face.element->kind)) {
            painter->paint({cr.get(), panel_, *slot.gauge->module, pictures_, lights_on}, face);
        }
    }
    cairo_surface_flush(picture.get());
    // Opacity is measured once, when the picture is cached.
    const bool opaque = fully_opaque(picture.get());
    // The returned reference into the map stays valid until the entry is erased, as the
    // lights-switch clear in render does.
    return slot.faces[key] = {std::move(picture), opaque};
}

// Paints the background and every gauge that overlaps the areas, in panel order. An
// opaque gauge picture is copied, not blended, and where such pictures hold every area no
// background is painted under them: the same pixels, in one pass.
void PanelRenderer::compose(const std::vector<PanelArea>& areas, bool lights_on) {
    if (areas.empty()) return;
    // The part lies wholly inside the slot's shown rectangle.
    auto holds = [](const Slot& slot, const PanelArea& part) {
        return slot.shown_x <= part.x && part.x + part.width <= slot.shown_x + slot.shown_width && slot.shown_y <= part.y &&
               part.y + part.height <= slot.shown_y + slot.shown_height;
    };
    // Strict overlap: rectangles that only share an edge do not meet.
    auto meets = [](const Slot& slot, const PanelArea& part) {
        return slot.shown_x < part.x + part.width && part.x < slot.shown_x + slot.shown_width && slot.shown_y < part.y + part.height &&
               part.y < slot.shown_y + slot.shown_height;
    };
    CairoOwner<cairo_t> context(cairo_create(surface_.get()));
    cairo_t* cr = context.get();
    for (const PanelArea& area : areas) cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    // Background is skipped only if each area lies wholly inside one opaque slot; an area split
    // between two opaque gauges still gets it.
    const bool covered = std::ranges::all_of(areas, [&](const PanelArea& area) {
        return std::ranges::any_of(slots_, [&](const auto& slot) { return slot->picture != nullptr && slot->opaque && holds(*slot, area); });
    });
    if (!covered) {
        // Lights on uses DARK and lights off DAY; the background never glows.
        const Rgb background = lit_colour(background_, lights_on ? Lighting::DARK : Lighting::DAY);
        cairo_set_source_rgb(cr, background.red, background.green, background.blue);
        cairo_paint(cr);
    }
    // Slots are painted in the order added, later ones over earlier ones.
    for (const auto& slot : slots_) {
        if (slot->picture == nullptr || std::ranges::none_of(areas, [&](const PanelArea& area) { return meets(*slot, area); })) continue;
        cairo_save(cr);
        // SOURCE copies the picture, and the clip to its own rectangle keeps SOURCE from clearing
        // pixels outside it; save and restore undo both for the next slot.
        if (slot->opaque) {
            cairo_rectangle(cr, slot->shown_x, slot->shown_y, slot->shown_width, slot->shown_height);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        }
        cairo_set_source_surface(cr, slot->picture.get(), slot->shown_x, slot->shown_y);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    context.reset(); // finished drawing before the flush
    cairo_surface_flush(surface_.get());
}

} // namespace render
