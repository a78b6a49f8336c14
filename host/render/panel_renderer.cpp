#include "panel_renderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace render {

PanelRenderer::PanelRenderer(host::PanelHost& panel, PictureCache& pictures, int width, int height, std::uint32_t background)
    : panel_(panel), pictures_(pictures), width_(width), height_(height), background_(background) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        throw std::invalid_argument("panel size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
    }
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

PanelRenderer::~PanelRenderer() {
    for (auto& slot : slots_) {
        cairo_surface_destroy(slot->picture);
        for (auto& [key, face] : slot->faces) cairo_surface_destroy(face);
    }
    cairo_surface_destroy(surface_);
}

void PanelRenderer::add(host::PlacedGauge& gauge, int x, int y, int width) {
    const double scale = scale_for_width(gauge, width);
    const int drawn_width = std::max(1, static_cast<int>(std::lround(gauge.face_width * scale)));
    const int drawn_height = std::max(1, static_cast<int>(std::lround(gauge.face_height * scale)));
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawn_width, drawn_height);
    slots_.push_back(std::make_unique<Slot>(Slot{&gauge, x, y, drawn_width, drawn_height, scale, picture, {}}));
    drawn_once_ = false;
}

int PanelRenderer::render(bool everything) {
    const bool lights_on = panel_lights_on(panel_);
    // The background changes with the lights: then everything is drawn again.
    everything = everything || !drawn_once_ || lights_on != last_lights_;
    last_lights_ = lights_on;
    drawn_once_ = true;
    drawn_areas_.clear();

    int drawn = 0;
    for (auto& slot : slots_) {
        const PaintContext context{nullptr, panel_, *slot->gauge->module, pictures_, lights_on};
        GaugeLook::Changes changes = slot->look.changes(context, *slot->gauge);
        if (!changes.any() && !everything) continue;
        ++drawn;
        if (everything || changes.whole) {
            const PanelArea whole = redraw(*slot, {0, 0, double(slot->gauge->face_width), double(slot->gauge->face_height)}, lights_on);
            if (!everything) drawn_areas_.push_back(whole);
            continue;
        }
        for (const Extent& area : changes.areas) drawn_areas_.push_back(redraw(*slot, area, lights_on));
    }
    if (everything) drawn_areas_ = {{0, 0, width_, height_}};
    for (const PanelArea& area : drawn_areas_) compose(area, lights_on);
    return drawn;
}

PanelArea PanelRenderer::redraw(Slot& slot, const Extent& face_area, bool lights_on) {
    // Whole pixels of the gauge's picture, so the redrawn part matches a whole redraw.
    const int x0 = std::max(0, static_cast<int>(std::floor(face_area.x0 * slot.scale)));
    const int y0 = std::max(0, static_cast<int>(std::floor(face_area.y0 * slot.scale)));
    const int x1 = std::min(slot.width, static_cast<int>(std::ceil(face_area.x1 * slot.scale)));
    const int y1 = std::min(slot.height, static_cast<int>(std::ceil(face_area.y1 * slot.scale)));
    if (x1 <= x0 || y1 <= y0) return {slot.x, slot.y, 0, 0};
    cairo_t* cr = cairo_create(slot.picture);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const host::ElementState& state : slot.gauge->elements) {
        if (state.depth != 0 || !state.visible) continue;
        cairo_set_source_surface(cr, face_picture(slot, state, lights_on), 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, slot.scale, slot.scale);
    const Extent within{x0 / slot.scale, y0 / slot.scale, x1 / slot.scale, y1 / slot.scale};
    draw_gauge(cr, panel_, *slot.gauge, pictures_, lights_on, {&within, true});
    cairo_destroy(cr);
    cairo_surface_flush(slot.picture);
    return {slot.x + x0, slot.y + y0, x1 - x0, y1 - y0};
}

cairo_surface_t* PanelRenderer::face_picture(Slot& slot, const host::ElementState& face, bool lights_on) {
    const auto key = std::pair{static_cast<const ElementHeader*>(face.element), lighting_of(*face.element, lights_on)};
    if (auto found = slot.faces.find(key); found != slot.faces.end()) return found->second;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, slot.width, slot.height);
    cairo_t* cr = cairo_create(picture);
    cairo_scale(cr, slot.scale, slot.scale);
    if (const ElementPainter* painter = painter_for(face.element->kind)) painter->paint({cr, panel_, *slot.gauge->module, pictures_, lights_on}, face);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    return slot.faces[key] = picture;
}

// Paints the background and every gauge that overlaps the rectangle, in panel order.
void PanelRenderer::compose(const PanelArea& area, bool lights_on) {
    if (area.width <= 0 || area.height <= 0) return;
    cairo_t* cr = cairo_create(surface_);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    const Rgb background = lit_colour(background_, lights_on ? Lighting::DARK : Lighting::DAY);
    cairo_set_source_rgb(cr, background.red, background.green, background.blue);
    cairo_paint(cr);
    for (const auto& slot : slots_) {
        const bool overlaps = slot->x < area.x + area.width && area.x < slot->x + slot->width && slot->y < area.y + area.height &&
                              area.y < slot->y + slot->height;
        if (!overlaps) continue;
        cairo_set_source_surface(cr, slot->picture, slot->x, slot->y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

} // namespace render
