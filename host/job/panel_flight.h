// A flight without drawing: a panel file's gauges placed on the host and a scenario flown
// over them, the gauges updated at the host's tick rate and a frame handed to the
// flight's outputs (sinks) every few updates. No cairo: it builds wherever the host does,
// the 32-bit Windows host too. The main job draws its frames from the same flight.
#pragma once

#include "panel_file.h"
#include "scenario.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace job {

// Places every gauge of the panel file; a gauge the host refuses is reported with the
// file and line that names it.
struct PlacedPanel {
    std::vector<host::PlacedGauge*> gauges; // in panel-file order
    int width = 0, height = 0;
};
PlacedPanel place_panel(host::PanelHost& panel, const PanelFile& file);

// The host with the panel's gauges placed and the scenario's player, flown frame by
// frame: the first frame shows the gauges after one update at time 0, each later frame
// after `updates_per_frame()` updates of 1 / (frame rate x updates per frame) seconds.
// Off Windows the platform library's sound device runs on the flight's clock.
class PanelFlight {
public:
    // Loads and places the panel's gauges; throws FileError naming the line of a gauge
    // the host refuses or of a click on a gauge the panel does not place.
    PanelFlight(const std::string& gauges_folder, const PanelFile& panel_file, Scenario scenario);
    PanelFlight(const PanelFlight&) = delete;
    PanelFlight& operator=(const PanelFlight&) = delete;

    // Brings the gauges to the next frame; false once the last frame has been flown.
    bool next_frame();

    int frame() const { return frame_; } // the frame the gauges show, from 0 (-1 before the first)
    double time() const { return time_; } // seconds from the start
    int frame_count() const { return frame_count_; }
    int updates_per_frame() const { return updates_per_frame_; }

    host::PanelHost& panel() { return panel_; }
    const host::PanelHost& panel() const { return panel_; }
    const PlacedPanel& placed() const { return placed_; }
    const Scenario& scenario() const { return scenario_; }

private:
    const Scenario scenario_;
    host::PanelHost panel_;
    const PlacedPanel placed_;
    ScenarioPlayer player_;
    const int updates_per_frame_;
    const double update_seconds_;
    const int frame_count_;
    int frame_ = -1;
    double time_ = 0;
};

// An output of a flight: takes every frame, then completes when the flight is over.
class FlightSink {
public:
    virtual ~FlightSink() = default;
    virtual void frame(const PanelFlight& flight) = 0;
    // Completes the output; throws when it cannot be written whole.
    virtual void finish(const PanelFlight& flight) = 0;
};

// The trace: one CSV line per element per frame (frame, time, gauge, element index,
// chain step, kind, visible, failure action, value, needle angle, icon picture, the
// three axis outputs of what moves, a readout's text). It is written beside its path
// and takes its name only when finished, so an interrupted flight leaves any earlier
// trace as it was.
class TraceSink : public FlightSink {
public:
    explicit TraceSink(std::filesystem::path path);
    ~TraceSink() override;
    void frame(const PanelFlight& flight) override;
    void finish(const PanelFlight& flight) override;

private:
    std::filesystem::path path_, partial_;
    std::ofstream out_;
};

// Flies every frame of the flight, handing each to every sink in order, then finishes
// them in order.
void fly(PanelFlight& flight, const std::vector<FlightSink*>& sinks);

} // namespace job
