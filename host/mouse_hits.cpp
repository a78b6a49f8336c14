// The mouse: which of a gauge's areas lies under a point, its clicks and its help.
#include "host_services.h"

#include <algorithm>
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

namespace {

// What the pointer meets at a point: the area a click runs and the help shown.
struct PointerHit {
    const MouseRect* clicked = nullptr;
    u32 help_id = 0;
    bool operator==(const PointerHit&) const = default;
};

// A version-610 gauge's areas count only while it has them registered.
PointerHit pointer_hit(const PlacedGauge& gauge, int x, int y) {
    if (gauge.gauge->version_610 && !gauge.mouse_registered) return {};
    const MouseHit hit = hit_test(gauge.mouse_areas, gauge.face_width, gauge.face_height, x, y);
    const bool clicks = hit.area != nullptr && (hit.area->flags & MOUSE_FLAG_CLICK) != 0;
    return {clicks ? hit.area : nullptr, hit.help_id};
}

// Where an area's edges fall along one axis of the face, clipped to it.
void add_edges(std::vector<int>& edges, long long start, long long length, int face) {
    for (const long long edge : {start, start + length}) edges.push_back(static_cast<int>(std::clamp<long long>(edge, 0, face)));
}

} // namespace

const MouseRect* area_clicked_at(const PlacedGauge& gauge, int x, int y) { return pointer_hit(gauge, x, y).clicked; }

const MouseRect* PanelHost::click(PlacedGauge& gauge, int x, int y) {
    const MouseRect* area = area_clicked_at(gauge, x, y);
    if (area == nullptr) return nullptr;
    ServiceScope scope(this, gauge.module, &gauge);
    u32 result = area->function(static_cast<u32>(x), static_cast<u32>(y));
    if (result != 0) fault("mouse function returned " + std::to_string(result) + ", not 0");
    return area;
}

u32 PanelHost::help_at(PlacedGauge& gauge, int x, int y) { return pointer_hit(gauge, x, y).help_id; }

// Every area's edges cut the face into a grid; within a cell no edge is crossed, so the
// hit test at the cell's corner holds for all of it. Runs of cells alike along a row
// become one region.
std::vector<MouseRegion> mouse_regions(const PlacedGauge& gauge) {
    std::vector<int> xs = {0, gauge.face_width}, ys = {0, gauge.face_height};
    for (std::size_t i = 0; gauge.mouse_areas != nullptr && i < MAX_MOUSE_ENTRIES && gauge.mouse_areas[i].type != MOUSE_END; ++i) {
        const MouseRect& area = gauge.mouse_areas[i];
        if (area.type != MOUSE_PARENT && area.type != MOUSE_CHILD) continue;
        add_edges(xs, area.x, area.width, gauge.face_width);
        add_edges(ys, area.y, area.height, gauge.face_height);
    }
    for (std::vector<int>* edges : {&xs, &ys}) {
        std::ranges::sort(*edges);
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    std::vector<MouseRegion> regions;
    for (std::size_t row = 0; row + 1 < ys.size(); ++row) {
        PointerHit run;
        for (std::size_t column = 0; column + 1 < xs.size(); ++column) {
            const PointerHit hit = pointer_hit(gauge, xs[column], ys[row]);
            if (hit.clicked == nullptr && hit.help_id == 0) continue;
            MouseRegion* last = regions.empty() ? nullptr : &regions.back();
            if (column > 0 && last != nullptr && last->y == ys[row] && last->x + last->width == xs[column] && hit == run) {
                last->width = xs[column + 1] - last->x;
                continue;
            }
            regions.push_back({xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], hit.clicked,
                               hit.clicked != nullptr ? hit.clicked->cursor : CURSOR_NONE, hit.help_id});
            run = hit;
        }
    }
    return regions;
}

} // namespace host
