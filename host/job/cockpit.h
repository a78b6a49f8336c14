// The cockpit: the host with a panel file's gauges placed on it and what feeds them, built
// in one place and one order for every program that flies a panel (the main job, the live
// panel, `gaugehost fly`, the tests and benchmarks). No cairo: it builds wherever the host
// does, the 32-bit Windows host too; drawn_cockpit.h adds the renderer on top.
//
// A cockpit's parts and their order (members are declared in it, so the language builds
// them first to last and tears them down last to first):
//   1. the scenario, shared, read by the player;
//   2. the host: modules, placed gauges, simulation state;
//   3. the placed panel: the host's gauges in panel-file order and the panel's size;
//   4. the feed: the scenario's player, which sets the host's variables and clicks its
//      gauges (none for a panel fed by packets);
//   then, in a drawing cockpit, 5. the picture cache and 6. the renderer.
// Each part refers only to parts before it, so it is gone before they are: the renderer
// before the pictures it draws with, both before the gauges they read, the player before
// the gauges it clicks; the gauges' kill routines and the modules' deinit run last, when
// nothing is left that could reach them.
#pragma once

#include "panel_file.h"
#include "scenario.h"

#include <memory>
#include <optional>
#include <vector>

namespace job {

// Every gauge of a panel file on a host, in panel-file order, and the panel's size.
struct PlacedPanel {
    std::vector<host::PlacedGauge*> gauges;
    int width = 0, height = 0;
};

class Cockpit;
struct PanelPicture; // drawn_cockpit.h

// One frame as a flight's outputs take it.
struct FlightFrame {
    int index;                   // the output's own count of the frames it took, from 0
    int update;                  // the gauge update it shows, from 0
    double time;                 // seconds from the start
    const Cockpit& cockpit;      // the gauges as this frame shows them
    const PanelPicture* picture; // the panel as drawn; null from a cockpit that does not draw
};

// Reads and writes: the host's simulation state and gauges (through the player and the
// caller), nothing outside the host. Not thread-safe: one caller at a time.
class Cockpit {
public:
    // Loads and places the panel's gauges and, with a scenario, starts its player at time 0
    // without applying anything yet. Throws FileError naming the panel line of a gauge the
    // host refuses or that has no face to draw, or the scenario line of a click on a gauge
    // the panel does not place.
    Cockpit(const std::string& gauges_folder, const PanelFile& panel_file, std::shared_ptr<const Scenario> scenario);
    virtual ~Cockpit() = default;
    Cockpit(const Cockpit&) = delete;
    Cockpit& operator=(const Cockpit&) = delete;

    // Brings the scenario's aircraft to `time` (never back): its actions due since the last
    // call, then its variables. Nothing without a scenario.
    void feed_to(double time);
    // One gauge update: `seconds` pass on the host's clock and every gauge updates.
    void step(double seconds);
    // The frame the outputs take now, showing gauge update `update` (its index too until an
    // output counts its own); a drawing cockpit draws what changed first.
    virtual FlightFrame frame(int update, double time);

    host::PanelHost& host() { return host_; }
    const host::PanelHost& host() const { return host_; }
    const PlacedPanel& placed() const { return placed_; }
    // The scenario flown, or null for a panel fed by packets.
    const Scenario* scenario() const { return scenario_.get(); }

private:
    const std::shared_ptr<const Scenario> scenario_;
    host::PanelHost host_;
    const PlacedPanel placed_;
    std::optional<ScenarioPlayer> player_;
};

} // namespace job
