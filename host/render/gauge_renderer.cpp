/*
 * Turns a placed gauge's element states into cairo drawing. drawing_order ranks the elements,
 * measuring needle reach through the PictureCache. draw_gauge walks that order through the painter
 * for each element kind, and render_gauge runs it on a fresh ARGB surface at a scale. GaugeLook
 * keeps a fingerprint of each element between calls, so each call compares against the frame
 * before it; it is meant to be asked once per frame about the same gauge.
 */
#include "gauge_renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace render {

bool panel_lights_on(host::PanelHost& panel) {
    const double lights = panel.sim().value(VAR_PANEL_LIGHTS);
    // A NaN reading counts as off, like zero; any other value, negative included, counts as on.
    return lights != 0.0 && !std::isnan(lights);
}

std::vector<std::size_t> drawing_order(host::PanelHost& panel, const host::PlacedGauge& gauge, PictureCache& pictures) {
    const auto& elements = gauge.elements;
    auto fills_window = [](const host::ElementState& state) {
        return state.element->kind == ELEMENT_SPRITE || state.element->kind == ELEMENT_MOVING;
    };
    auto is_needle = [](const host::ElementState& state) { return state.element->kind == ELEMENT_NEEDLE; };
    auto same_pivot = [](const host::ElementState& a, const host::ElementState& b) {
        return a.element->position_x == b.element->position_x && a.element->position_y == b.element->position_y;
    };
    // Reach is measured in bitmap pixels from the element's offset_x/offset_y point, and the cache
    // memoises it per module, bitmap and point.
    auto reach = [&](std::size_t index) {
        const ElementHeader& e = *elements[index].element;
        return pictures.reach(panel, *gauge.module, e.bitmap_id, e.offset_x, e.offset_y);
    };
    std::vector<std::size_t> order;
    order.reserve(elements.size());
    // Separate passes over the list keep tree order within each group: depth-0 elements first,
    // then deeper sprites and moving images.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].depth == 0) order.push_back(i);
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].depth > 0 && fills_window(elements[i])) order.push_back(i);
    }
    // Marks needles already emitted with an earlier needle of the same pivot, so each shaft is
    // added once, where its first needle stands.
    std::vector<bool> placed(elements.size(), false);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].depth == 0 || fills_window(elements[i]) || placed[i]) continue;
        if (!is_needle(elements[i])) {
            order.push_back(i);
            continue;
        }
        std::vector<std::size_t> shaft;
        // The scan starts at i, so only this needle and later ones join; an earlier needle on the
        // same pivot would already have claimed this one.
        for (std::size_t j = i; j < elements.size(); ++j) {
            if (is_needle(elements[j]) && same_pivot(elements[i], elements[j])) {
                shaft.push_back(j);
                placed[j] = true;
            }
        }
        // Ascending reach puts the farthest-reaching needle last, so on top; stable sorting keeps
        // tree order among equal reaches. E.g. reaches 40, 25, 40 give 25, then the first 40, then
        // the second.
        std::ranges::stable_sort(shaft, {}, reach);
        order.insert(order.end(), shaft.begin(), shaft.end());
    }
    return order;
}

void draw_gauge(cairo_t* cr, host::PanelHost& panel, host::PlacedGauge& gauge, PictureCache& pictures, bool lights_on,
                Leaving leaving) {
    const PaintContext context{cr, panel, *gauge.module, pictures, lights_on};
    for (std::size_t index : drawing_order(panel, gauge, pictures)) {
        const host::ElementState& state = gauge.elements[index];
        // With leaving.faces every depth-0 element is skipped, whatever its kind.
        if (!state.visible || (leaving.faces && state.depth == 0)) continue;
        const ElementPainter* painter = painter_for(state.element->kind);
        // Kinds without a painter are not drawn.
        if (painter == nullptr) continue;
        // With an outside list, an element is painted only if its extent meets at least one listed
        // area; an empty list skips every element.
        if (leaving.outside != nullptr) {
            const Extent touched = painter->extent(context, state);
            if (std::ranges::none_of(*leaving.outside, [&touched](const Extent& area) { return touched.meets(area); })) continue;
        }
        painter->paint(context, state);
    }
}

double scale_for_default_size(const host::PlacedGauge& gauge, double pixels_per_mm) {
    const double wanted = gauge.gauge->header->default_size_mm * pixels_per_mm;
    // Falls back to 1.0 when the wanted size is zero, negative, NaN or infinite, or the face has
    // no width. E.g. 50 mm at 4 px/mm over a 400-pixel face gives 200 / 400 = 0.5.
    return wanted > 0 && gauge.face_width > 0 && std::isfinite(wanted) ? wanted / gauge.face_width : 1.0;
}

CairoOwner<cairo_surface_t> render_gauge(host::PanelHost& panel, host::PlacedGauge& gauge, PictureCache& pictures, double scale) {
    const host::DrawnSize size = host::drawn_size(gauge, scale);
    // The surface size comes from drawn_size at the same scale passed to cairo_scale, so the
    // scaled drawing fills its pixels.
    CairoOwner<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    {
        // The inner scope destroys the context before the flush, so all drawing has finished.
        const CairoOwner<cairo_t> cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        draw_gauge(cr.get(), panel, gauge, pictures, panel_lights_on(panel));
    }
    cairo_surface_flush(surface.get());
    return surface;
}

GaugeLook::Changes GaugeLook::changes(const PaintContext& context, const host::PlacedGauge& gauge) {
    std::vector<ElementLook> looks(gauge.elements.size());
    for (std::size_t i = 0; i < gauge.elements.size(); ++i) {
        const host::ElementState& state = gauge.elements[i];
        ElementLook& look = looks[i];
        // Bit 0 holds visibility and the image flags sit above it, so showing, hiding or a flag
        // change all mark the element changed.
        look.words[0] = state.visible | std::uint64_t(state.element->image_flags) << 1;
        // A hidden element keeps zero words and an empty extent, so an element hidden in both
        // frames adds no area.
        if (!state.visible) continue;
        switch (state.element->kind) {
        // Angles compare by bit pattern, so any change of the double counts, even 0.0 against
        // -0.0.
        case ELEMENT_NEEDLE: look.words[1] = std::bit_cast<std::uint64_t>(state.needle_shown_angle); break;
        case ELEMENT_ICON: look.words[1] = state.picture_bitmap; break;
        // The whole text buffer is copied from word 4 on, which the array's size leaves room for.
        case ELEMENT_STRING: std::memcpy(&look.words[4], state.text.data(), READOUT_TEXT_CAPACITY); break;
        case ELEMENT_SLIDER:
        case ELEMENT_MOVING:
        case ELEMENT_SPRITE:
            for (int axis = 0; axis < 3; ++axis) look.words[1 + axis] = std::bit_cast<std::uint64_t>(state.axis_output[axis]);
            break;
        case ELEMENT_STATIC: break;
        }
        // Without a painter the extent stays empty and contributes no area.
        if (const ElementPainter* painter = painter_for(state.element->kind)) look.extent = painter->extent(context, state);
    }
    Changes changes;
    // A count change makes indexes no longer line up with last_, so it forces a whole redraw too.
    changes.whole = !known_ || context.lights_on != last_lights_ || looks.size() != last_.size();
    for (std::size_t i = 0; i < looks.size() && !changes.whole; ++i) {
        if (looks[i] == last_[i]) continue;
        // Both the old and the new extent are reported, so the place an element leaves is redrawn
        // as well as the place it enters.
        for (const Extent& area : {last_[i].extent, looks[i].extent}) {
            if (!area.empty()) changes.areas.push_back(area);
        }
    }
    // State is stored even when whole is set, so the next call compares against this frame.
    known_ = true;
    last_lights_ = context.lights_on;
    last_ = std::move(looks);
    return changes;
}

} // namespace render
