// A flight without drawing: a scenario flown over a cockpit on the job's clock, every
// frame handed to the flight's outputs (sinks). No cairo: it builds wherever the host does,
// the 32-bit Windows host too. The main job flies a drawing cockpit the same way.
#pragma once

#include "cockpit.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

namespace job {

// The job's clock over a scenario: gauge updates at the host's tick rate, every few of them
// ending one of the scenario's frames. The first update, at time 0, passes no time and ends frame 0; each later
// frame ends `updates_per_frame()` updates (round(18 / frame rate), at least one) of
// 1 / (frame rate x updates per frame) seconds later. Holds no reference to the scenario.
class FlightClock {
public:
    explicit FlightClock(const Scenario& scenario);

    // On to the next update; false once the last frame has ended.
    bool next_update();

    double time() const; // of the update, seconds from the start
    double update_seconds() const { return update_ == 0 ? 0 : update_seconds_; } // what the update passes
    double update_rate() const { return 1 / update_seconds_; } // updates a second
    int frame_count() const { return frame_count_; }
    int updates_per_frame() const { return updates_per_frame_; }

private:
    const int updates_per_frame_;
    const double update_seconds_;
    const int frame_count_;
    long long update_ = -1; // from 0; -1 before the first
};

// An output of a flight: takes frames at its own rate, then completes when the flight is
// over.
class FlightSink {
public:
    virtual ~FlightSink() = default;
    virtual void frame(const FlightFrame& frame) = 0;
    // Completes the output once the flight is over; throws when it cannot be written whole.
    virtual void finish(const Cockpit& cockpit) = 0;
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
    void frame(const FlightFrame& frame) override;
    void finish(const Cockpit& cockpit) override;

private:
    std::filesystem::path path_, partial_;
    std::ofstream out_;
};

// The faults the host recorded, a line each: "fault: module!gauge: what".
void write_faults(std::ostream& out, const host::PanelHost& host);

// A sink and how often it takes a frame: every `updates` gauge updates from the first (1:
// every update; the clock's updates_per_frame(): the scenario's frames).
struct SinkRate {
    FlightSink* sink;
    int updates = 1;
};

// Flies the cockpit on the clock: at each update the scenario comes to the update's time
// and every gauge updates (off Windows the platform library's sound device runs on this
// clock); where a sink's rate falls, the cockpit makes the frame (drawn once however many
// take it) and the sinks due take it in order, each numbering its own frames; once the
// flight is over the sinks finish in order. Returns the updates flown.
int fly(Cockpit& cockpit, FlightClock clock, const std::vector<SinkRate>& sinks);

} // namespace job
