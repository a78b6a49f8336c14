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
        if (slot->picture != nullptr) cairo_surface_destroy(slot->picture);
        for (auto& [key, face] : slot->faces) cairo_surface_destroy(face);
    }
    cairo_surface_destroy(surface_);
}

void PanelRenderer::add(host::PlacedGauge& gauge, int x, int y, int width) {
    const double scale = scale_for_width(gauge, width);
    const DrawnSize drawn = drawn_size(gauge, scale);
    // A picture no larger than the panel, whatever size the gauge is drawn at.
    const int left = std::clamp(x, 0, width_), top = std::clamp(y, 0, height_);
    const int right = static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + drawn.width, 0, width_));
    const int bottom = static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + drawn.height, 0, height_));
    const std::string name = gauge.module->name + "!" + gauge.name();
    cairo_surface_t* picture = nullptr;
    if (right <= left || bottom <= top) {
        undrawn_.push_back(name + " lies wholly outside the " + std::to_string(width_) + "x" + std::to_string(height_) + " panel");
    } else {
        picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            undrawn_.push_back(name + ": a picture of " + std::to_string(right - left) + "x" + std::to_string(bottom - top) +
                               " pixels cannot be had: " + cairo_status_to_string(cairo_surface_status(picture)));
            cairo_surface_destroy(picture);
            picture = nullptr;
        }
    }
    slots_.push_back(std::make_unique<Slot>(Slot{&gauge, x, y, left, top, right - left, bottom - top, scale, picture, {}, {}}));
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
        if (slot->picture == nullptr) continue;
        const PaintContext context{nullptr, panel_, *slot->gauge->module, pictures_, lights_on};
        const GaugeLook::Changes changes = slot->look.changes(context, *slot->gauge);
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
    // Whole pixels of the gauge's picture, so the redrawn part matches a whole redraw; the
    // picture holds only the gauge's part on the panel, from (shown_x - x, shown_y - y).
    const int shift_x = slot.x - slot.shown_x, shift_y = slot.y - slot.shown_y;
    const int x0 = std::max(0, static_cast<int>(std::floor(face_area.x0 * slot.scale)) + shift_x);
    const int y0 = std::max(0, static_cast<int>(std::floor(face_area.y0 * slot.scale)) + shift_y);
    const int x1 = std::min(slot.shown_width, static_cast<int>(std::ceil(face_area.x1 * slot.scale)) + shift_x);
    const int y1 = std::min(slot.shown_height, static_cast<int>(std::ceil(face_area.y1 * slot.scale)) + shift_y);
    if (x1 <= x0 || y1 <= y0) return {slot.shown_x, slot.shown_y, 0, 0};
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
    cairo_translate(cr, shift_x, shift_y);
    cairo_scale(cr, slot.scale, slot.scale);
    const Extent within{(x0 - shift_x) / slot.scale, (y0 - shift_y) / slot.scale, (x1 - shift_x) / slot.scale, (y1 - shift_y) / slot.scale};
    draw_gauge(cr, panel_, *slot.gauge, pictures_, lights_on, {&within, true});
    cairo_destroy(cr);
    cairo_surface_flush(slot.picture);
    return {slot.shown_x + x0, slot.shown_y + y0, x1 - x0, y1 - y0};
}

cairo_surface_t* PanelRenderer::face_picture(Slot& slot, const host::ElementState& face, bool lights_on) {
    const auto key = std::pair{static_cast<const ElementHeader*>(face.element), lighting_of(*face.element, lights_on)};
    if (auto found = slot.faces.find(key); found != slot.faces.end()) return found->second;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, slot.shown_width, slot.shown_height);
    cairo_t* cr = cairo_create(picture);
    cairo_translate(cr, slot.x - slot.shown_x, slot.y - slot.shown_y);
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
        const bool overlaps = slot->shown_x < area.x + area.width && area.x < slot->shown_x + slot->shown_width &&
                              slot->shown_y < area.y + area.height && area.y < slot->shown_y + slot->shown_height;
        if (slot->picture == nullptr || !overlaps) continue;
        cairo_set_source_surface(cr, slot->picture, slot->shown_x, slot->shown_y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

} // namespace render
