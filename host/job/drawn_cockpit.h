// The cockpit drawn: the cairo-free cockpit (cockpit.h) with the picture cache and the
// renderer built on top, for every program that shows the panel (the main job, the live
// panel, the read-back tests and the frame benchmarks).
//
// The cockpit is the base, so the language builds it, gauges placed and feed ready, before
// the picture cache and the renderer, and tears it down after them: the renderer reads
// the cache's pictures and the host's gauges, the cache keys its pictures by the host's
// modules, and both are gone before any gauge's kill routine runs.
#pragma once

#include "cockpit.h"
#include "panel_renderer.h"
#include "png_writer.h"

#include <span>

namespace job {

// Where the renderer draws each placed gauge, and the picture's size.
struct PanelLayout {
    struct Spot {
        int x, y;  // the gauge's top left corner
        int width; // 0: the face's native size
    };
    std::vector<Spot> spots; // in the placed panel's order
    int width = 0, height = 0;
};
using LayoutRule = PanelLayout (*)(const PanelFile& file, const PlacedPanel& placed);
// As the panel file places the gauges, on the panel's size.
PanelLayout file_layout(const PanelFile& file, const PlacedPanel& placed);
// Adds the placed gauges to the renderer at the layout's spots.
void lay_out(render::PanelRenderer& renderer, const PanelLayout& layout, const PlacedPanel& placed);

// The panel as the renderer drew it for a frame; valid until the next frame is drawn.
struct PanelPicture {
    cairo_surface_t* surface;
    PixelView pixels;
    std::span<const render::PanelArea> drawn; // drawn again since the cockpit's last frame; nothing outside them changed
};
// The picture a frame carries; throws std::logic_error for a frame of a cockpit that does
// not draw, rather than hand an output that shows the panel nothing to show.
const PanelPicture& picture_of(const FlightFrame& frame);

// The areas drawn again as another kind of rectangle with the same four fields.
template <typename Area>
std::vector<Area> drawn_areas_as(const PanelPicture& picture) {
    std::vector<Area> areas;
    areas.reserve(picture.drawn.size());
    for (const render::PanelArea& area : picture.drawn) areas.push_back({area.x, area.y, area.width, area.height});
    return areas;
}

// Reads and writes what a cockpit does; draws into its own picture, which it reads from
// the host's element states and the cache. Not thread-safe: one caller at a time.
class DrawnCockpit : public Cockpit {
public:
    // The cockpit, then its gauges laid out on the renderer by the rule (as the panel file
    // places them by default). Throws what the cockpit throws.
    DrawnCockpit(const std::string& gauges_folder, const PanelFile& panel_file, std::shared_ptr<const Scenario> scenario,
                 LayoutRule layout = file_layout);

    // Draws what changed since the last frame, then hands the frame with its picture.
    FlightFrame frame(int update, double time) override;

    render::PictureCache& pictures() { return pictures_; }
    render::PanelRenderer& renderer() { return renderer_; }
    const render::PanelRenderer& renderer() const { return renderer_; }
    const PanelLayout& layout() const { return layout_; }

private:
    render::PictureCache pictures_;
    const PanelLayout layout_;
    render::PanelRenderer renderer_; // reads pictures_ and layout_: declared after them
    PanelPicture picture_{};
};

} // namespace job
