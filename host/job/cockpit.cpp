#include "cockpit.h"

#include "drawn_size.h"

#include <algorithm>

namespace job {

namespace {

// Places every gauge of the panel file; a gauge the host refuses, or one without a face
// to draw, is reported as a FileError with the file and line that names it.
PlacedPanel place_panel(host::PanelHost& host, const PanelFile& file) {
    PlacedPanel placed;
    placed.width = file.width;
    placed.height = file.height;
    int right = 0, bottom = 0;
    for (const PanelGaugeLine& line : file.gauges) {
        host::PlacedGauge* gauge = nullptr;
        try {
            gauge = &host.place(line.module_and_gauge);
        } catch (const std::exception& error) {
            throw FileError(file.path, line.line, error.what());
        }
        if (gauge->face_width <= 0 || gauge->face_height <= 0) {
            throw FileError(file.path, line.line, line.module_and_gauge + " has no face bitmap to draw");
        }
        const host::DrawnSize size = host::drawn_size(*gauge, host::scale_for_width(*gauge, line.width));
        right = std::max(right, line.x + size.width);
        bottom = std::max(bottom, line.y + size.height);
        placed.gauges.push_back(gauge);
    }
    // Without a size the panel takes the gauges' extent and a margin.
    constexpr int MARGIN = 16;
    if (placed.width == 0) placed.width = right + MARGIN;
    if (placed.height == 0) placed.height = bottom + MARGIN;
    return placed;
}

} // namespace

Cockpit::Cockpit(const std::string& gauges_folder, const PanelFile& panel_file, std::shared_ptr<const Scenario> scenario)
    : scenario_(std::move(scenario)), host_(gauges_folder), placed_(place_panel(host_, panel_file)) {
    if (scenario_) player_.emplace(*scenario_, host_);
}

void Cockpit::feed_to(double time) {
    if (player_) player_->advance_to(time);
}

void Cockpit::step(double seconds) { host_.step(seconds); }

FlightFrame Cockpit::frame(int update, double time) { return {update, update, time, *this, nullptr}; }

} // namespace job
