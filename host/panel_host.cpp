// The panel host's core: its life, the update cycle of placed gauges and direct calls
// to a gauge's callback.
#include "host_services.h"

#include <utility>

namespace host {

// Searches linearly and returns the first element at that step.
ElementState* PlacedGauge::at_step(int step) {
    for (ElementState& state : elements) {
        if (state.step == step) return &state;
    }
    return nullptr;
}

PanelHost::PanelHost(std::string gauges_folder) : gauges_folder_(std::move(gauges_folder)) {}

// Unloads from the last module back until none are left.
PanelHost::~PanelHost() {
    while (!modules_.empty()) unload_module(*modules_.back());
}

void PanelHost::update(PlacedGauge& gauge) {
    // While the scope lives, the services these routines call are charged to this module and
    // gauge.
    ServiceScope scope(this, gauge.module, &gauge);
    GaugeHeader* header = gauge.gauge->header;
    header->routines.update();
    // Version-610 gauges get no update service. The order is update routine, service, then draw,
    // so drawing sees the values refreshed in this cycle.
    if (!gauge.gauge->version_610 && header->callback) header->callback(header, SERVICE_UPDATE, 0);
    header->routines.draw();
    ++gauge.update_count;
}

void PanelHost::update_all() {
    for (auto& gauge : placed_) update(*gauge);
}

void PanelHost::step(double seconds) {
    // Time advances before the cycle, so every gauge updates against the new time.
    sim_.advance_time(seconds);
    update_all();
}

void PanelHost::call_gauge_callback(PlacedGauge& gauge, u32 service, u32 extra) {
    // Version-610 gauges and gauges with no callback are skipped without a fault.
    if (gauge.gauge->version_610 || gauge.gauge->header->callback == nullptr) return;
    ServiceScope scope(this, gauge.module, &gauge);
    gauge.gauge->header->callback(gauge.gauge->header, service, extra);
}

} // namespace host
