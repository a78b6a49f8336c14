// Finding a placed gauge's elements by the bitmaps they draw, and their places on the
// face: how the read-back tests and the panel reader know where to look, from the
// module's own records.
#pragma once

#include "panel_host.h"
#include "reading.h"

#include <utility>
#include <vector>

namespace readback {

// The shown elements drawing bitmap `id`, in tree order.
std::vector<const host::ElementState*> shown(const host::PlacedGauge& gauge, u32 id);
// The `occurrence`-th shown element drawing bitmap `id`; throws std::out_of_range when
// there is none.
const host::ElementState& shown_one(const host::PlacedGauge& gauge, u32 id, int occurrence = 0);
// The first element drawing bitmap `id`, shown or not; throws std::out_of_range when none.
const ElementHeader& drawing(const host::PlacedGauge& gauge, u32 id);
// Every shown element of a kind.
std::vector<const host::ElementState*> shown_of_kind(const host::PlacedGauge& gauge, ElementKind kind);

inline Point position_of(const host::ElementState& element) {
    return {double(element.element->position_x), double(element.element->position_y)};
}
// A bitmap's size; (0, 0) when the module has none of that id.
std::pair<int, int> bitmap_size(host::PanelHost& panel, host::PlacedGauge& gauge, u32 bitmap);
// The window of a moving image or a sprite: at the element's place, of its companion
// bitmap's size.
Box window_of(host::PanelHost& panel, host::PlacedGauge& gauge, const host::ElementState& element);

} // namespace readback
