/*
 * Lays a cockpit's placed gauges out on the renderer and hands each frame its drawn picture.
 * DrawnCockpit builds the base cockpit, takes the layout from the rule, builds the renderer at the
 * layout's size and adds each gauge at its spot.
 */
#include "drawn_cockpit.h"

#include <stdexcept>

namespace job {

PanelLayout file_layout(const PanelFile& file, const PlacedPanel& placed) {
    PanelLayout layout;
    // One spot per panel line, in the same order in which place_panel placed the gauges.
    for (const PanelGaugeLine& line : file.gauges) layout.spots.push_back({line.x, line.y, line.width});
    layout.width = placed.width;
    layout.height = placed.height;
    return layout;
}

void lay_out(render::PanelRenderer& renderer, const PanelLayout& layout, const PlacedPanel& placed) {
    if (layout.spots.size() != placed.gauges.size()) throw std::logic_error("a layout has a spot for every placed gauge");
    for (std::size_t i = 0; i < layout.spots.size(); ++i) {
        const PanelLayout::Spot& spot = layout.spots[i];
        renderer.add(*placed.gauges[i], spot.x, spot.y, spot.width);
    }
}

const PanelPicture& picture_of(const FlightFrame& frame) {
    if (frame.picture == nullptr) throw std::logic_error("an output that shows the panel takes frames of a cockpit that draws it");
    return *frame.picture;
}

DrawnCockpit::DrawnCockpit(const std::string& gauges_folder, const PanelFile& panel_file, std::shared_ptr<const Scenario> scenario,
                           LayoutRule layout)
    : Cockpit(gauges_folder, panel_file, std::move(scenario)), layout_(layout(panel_file, placed())),
      renderer_(host(), pictures_, layout_.width, layout_.height, panel_file.background) {
    // Runs in the body, once renderer_ exists.
    lay_out(renderer_, layout_, placed());
}

FlightFrame DrawnCockpit::frame(int update, double time) {
    renderer_.render();
    // picture_ is overwritten on every frame, so an earlier frame's picture pointer now shows this
    // one.
    picture_ = {renderer_.surface(), pixels_of(renderer_.surface()), renderer_.drawn_areas()};
    return {update, update, time, *this, &picture_};
}

} // namespace job
