// The mouse: which of a gauge's areas lies under a point, its clicks and its help.
#include "host_services.h"

#include <string>

namespace host {

MouseHit hit_test(const MouseRect* areas, int width, int height, int x, int y) {
    MouseHit hit;
    if (areas == nullptr) return hit;
    bool inside_stack[MAX_MOUSE_ENTRIES + 1] = {true};
    std::size_t depth = 0;
    std::size_t function_depth = 0, help_depth = 0;
    auto contains = [&](const MouseRect& area) {
        if (area.width == 0 && area.height == 0 && area.x == 0 && area.y == 0) {
            return x >= 0 && y >= 0 && (width == 0 || x < width) && (height == 0 || y < height);
        }
        return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
    };
    auto consider = [&](const MouseRect& area, std::size_t at_depth) {
        if (area.function != nullptr && at_depth > function_depth) {
            hit.area = &area;
            function_depth = at_depth;
        }
        if (area.help_id != 0 && at_depth > help_depth) {
            hit.help_id = area.help_id;
            help_depth = at_depth;
        }
    };
    for (std::size_t i = 0; i < MAX_MOUSE_ENTRIES && areas[i].type != MOUSE_END; ++i) {
        const MouseRect& area = areas[i];
        switch (area.type) {
        case MOUSE_PARENT: {
            bool inside = inside_stack[depth] && contains(area);
            inside_stack[++depth] = inside;
            if (inside) consider(area, depth);
            break;
        }
        case MOUSE_CHILD:
            if (inside_stack[depth] && contains(area)) consider(area, depth + 1);
            break;
        case MOUSE_PARENT_END:
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return hit;
}

const MouseRect* PanelHost::click(PlacedGauge& gauge, int x, int y) {
    if (gauge.gauge->version_610 && !gauge.mouse_registered) return nullptr;
    MouseHit hit = hit_test(gauge.mouse_areas, gauge.face_width, gauge.face_height, x, y);
    if (hit.area == nullptr || (hit.area->flags & MOUSE_FLAG_CLICK) == 0) return nullptr;
    ServiceScope scope(this, gauge.module, &gauge);
    u32 result = hit.area->function(static_cast<u32>(x), static_cast<u32>(y));
    if (result != 0) fault("mouse function returned " + std::to_string(result) + ", not 0");
    return hit.area;
}

u32 PanelHost::help_at(PlacedGauge& gauge, int x, int y) {
    if (gauge.gauge->version_610 && !gauge.mouse_registered) return 0;
    return hit_test(gauge.mouse_areas, gauge.face_width, gauge.face_height, x, y).help_id;
}

} // namespace host
