// The size a placed gauge takes on a panel: plain arithmetic on its face, shared by the
// panel placement, the renderer and the live panel.
#pragma once

#include "panel_host.h"

namespace host {

// The scale that draws the gauge `width` pixels wide (its native size when 0).
double scale_for_width(const PlacedGauge& gauge, int width);

// The gauge's size in pixels at a scale, each side from 1 to MAX_DRAWN_SIDE.
inline constexpr int MAX_DRAWN_SIDE = 1 << 20;
struct DrawnSize {
    int width, height;
};
DrawnSize drawn_size(const PlacedGauge& gauge, double scale);

} // namespace host
