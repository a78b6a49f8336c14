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
    slots_.push_back(std::make_unique<Slot>(
        Slot{&gauge, x, y, left, top, right - left, bottom - top, scale, picture, {}}));
    drawn_once_ = false;
}

int PanelRenderer::render(bool everything) {
    const bool lights_on = panel_lights_on(panel_);
    // The background changes with the lights: then everything is drawn again.
    everything = everything || !drawn_once_ || lights_on != last_lights_;
    last_lights_ = lights_on;
    drawn_once_ = true;

    std::vector<const Slot*> redrawn;
    for (auto& slot : slots_) {
        if (slot->picture == nullptr) continue;
        const bool changed = slot->look.changed(*slot->gauge, lights_on);
        if (!changed && !everything) continue;
        cairo_t* cr = cairo_create(slot->picture);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_translate(cr, slot->x - slot->shown_x, slot->y - slot->shown_y);
        cairo_scale(cr, slot->scale, slot->scale);
        draw_gauge(cr, panel_, *slot->gauge, pictures_, lights_on);
        cairo_destroy(cr);
        cairo_surface_flush(slot->picture);
        redrawn.push_back(slot.get());
    }
    if (everything) compose(0, 0, width_, height_, lights_on);
    else {
        for (const Slot* slot : redrawn) compose(slot->shown_x, slot->shown_y, slot->shown_width, slot->shown_height, lights_on);
    }
    return static_cast<int>(redrawn.size());
}

// Paints the background and every gauge that overlaps the rectangle, in panel order.
void PanelRenderer::compose(int x, int y, int width, int height, bool lights_on) {
    cairo_t* cr = cairo_create(surface_);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    const Rgb background = lit_colour(background_, lights_on ? Lighting::DARK : Lighting::DAY);
    cairo_set_source_rgb(cr, background.red, background.green, background.blue);
    cairo_paint(cr);
    for (const auto& slot : slots_) {
        const bool overlaps = slot->shown_x < x + width && x < slot->shown_x + slot->shown_width && slot->shown_y < y + height &&
                              y < slot->shown_y + slot->shown_height;
        if (slot->picture == nullptr || !overlaps) continue;
        cairo_set_source_surface(cr, slot->picture, slot->shown_x, slot->shown_y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

} // namespace render
