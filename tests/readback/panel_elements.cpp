/*
 * Looks up a placed gauge's elements by walking gauge.elements in tree order. shown and
 * shown_of_kind keep only visible elements, and shown_one indexes into shown's result, while
 * drawing ignores visibility. bitmap_size and window_of ask the panel for a module picture and
 * size an element's window from the bitmap whose id follows the element's own.
 */
#include "panel_elements.h"

#include <stdexcept>
#include <string>

namespace readback {

std::vector<const host::ElementState*> shown(const host::PlacedGauge& gauge, u32 id) {
    std::vector<const host::ElementState*> found;
    for (const host::ElementState& state : gauge.elements) {
        // An icon is matched by the picture it currently shows as well as by its own bitmap id, so
        // either id finds it.
        const u32 drawn = state.element->kind == ELEMENT_ICON ? state.picture_bitmap : state.element->bitmap_id;
        if (state.visible && (drawn == id || state.element->bitmap_id == id)) found.push_back(&state);
    }
    return found;
}

const host::ElementState& shown_one(const host::PlacedGauge& gauge, u32 id, int occurrence) {
    const std::vector<const host::ElementState*> found = shown(gauge, id);
    // Asking for occurrence 2 when only two elements match (indexes 0 and 1) throws rather than
    // reading past the vector.
    if (occurrence >= int(found.size())) {
        throw std::out_of_range(gauge.name() + " shows no element " + std::to_string(occurrence) + " of bitmap " + std::to_string(id));
    }
    return *found[occurrence];
}

const ElementHeader& drawing(const host::PlacedGauge& gauge, u32 id) {
    for (const host::ElementState& state : gauge.elements) {
        // Returns the first match in tree order, visible or not.
        if (state.element->bitmap_id == id) return *state.element;
    }
    throw std::out_of_range(gauge.name() + " has no element of bitmap " + std::to_string(id));
}

std::vector<const host::ElementState*> shown_of_kind(const host::PlacedGauge& gauge, ElementKind kind) {
    std::vector<const host::ElementState*> found;
    for (const host::ElementState& state : gauge.elements) {
        if (state.visible && state.element->kind == kind) found.push_back(&state);
    }
    return found;
}

std::pair<int, int> bitmap_size(host::PanelHost& panel, host::PlacedGauge& gauge, u32 bitmap) {
    const host::Picture* p = panel.picture(*gauge.module, bitmap);
    // A null picture gives (0, 0), so a window built from it has no area.
    return p == nullptr ? std::pair{0, 0} : std::pair{p->width, p->height};
}

Box window_of(host::PanelHost& panel, host::PlacedGauge& gauge, const host::ElementState& element) {
    // The window's size comes from the bitmap whose id is one past the element's own; its corner
    // is the element's position.
    const auto [width, height] = bitmap_size(panel, gauge, element.element->bitmap_id + 1);
    return {element.element->position_x, element.element->position_y, width, height};
}

} // namespace readback
