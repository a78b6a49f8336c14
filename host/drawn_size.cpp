/*
 * Converts a placed gauge's face size into the pixel size it is drawn at.
 */
#include "drawn_size.h"

#include <algorithm>
#include <cmath>

namespace host {

double scale_for_width(const PlacedGauge& gauge, int width) {
    return width > 0 && gauge.face_width > 0 ? double(width) / gauge.face_width : 1.0;
}

DrawnSize drawn_size(const PlacedGauge& gauge, double scale) {
    auto side = [scale](int pixels) {
        const double drawn = std::round(pixels * scale);
        // Rounds each side, then keeps it within 1..MAX_DRAWN_SIDE: 50 pixels at scale 0.005 round
        // to 0 and are drawn as 1.
        return drawn >= MAX_DRAWN_SIDE ? MAX_DRAWN_SIDE : std::max(1, static_cast<int>(drawn));
    };
    return {side(gauge.face_width), side(gauge.face_height)};
}

} // namespace host
