/*
 * Runs a flight without drawing. FlightClock turns a scenario's duration and frame rate into a
 * count of equal gauge updates. fly() walks those updates, feeding the scenario and stepping the
 * cockpit at each one. It builds a frame only when some sink is due and hands each due sink a copy
 * numbered by that sink. TraceSink is one such sink: it writes its CSV to a .partial file and
 * renames it to its path in finish().
 */
#include "panel_flight.h"

#if !defined(_WIN32)
#include "platform_control.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace job {

namespace fs = std::filesystem;

// Example: at 6 frames a second with 18 ticks a second, there are 3 updates a frame of 1/18 s
// each, and a 10 s scenario has floor(60)+1 = 61 frames. The update length comes from the frame
// rate, so frames end exactly on updates. Above the tick rate, max keeps one update a frame.
FlightClock::FlightClock(const Scenario& scenario)
    : updates_per_frame_(std::max(1, static_cast<int>(std::lround(host::TICKS_PER_SECOND / scenario.frame_rate)))),
      update_seconds_(1.0 / (scenario.frame_rate * updates_per_frame_)),
      frame_count_(static_cast<int>(std::floor(scenario.duration * scenario.frame_rate)) + 1) {}

bool FlightClock::next_update() {
    // The last update is (frame_count - 1) x updates_per_frame: with 61 frames of 3 updates,
    // updates 0 to 180, 181 in all. The first call moves from -1 to 0.
    if (update_ >= static_cast<long long>(frame_count_ - 1) * updates_per_frame_) return false;
    ++update_;
    return true;
}

// Counted from the start rather than summed, so that no rounding gathers over a long flight.
double FlightClock::time() const { return static_cast<double>(update_) * update_seconds_; }

namespace {

// A readout's text as one CSV field: quoted, inner quotes doubled, control bytes as '?'.
std::string csv_text(const char* text) {
    std::string field = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"') field += "\"\"";
        else field += static_cast<unsigned char>(*c) < 0x20 ? '?' : *c;
    }
    return field + "\"";
}


} // namespace

TraceSink::TraceSink(fs::path path) : path_(std::move(path)), partial_(path_.string() + ".partial") {
    out_.open(partial_, std::ios::trunc);
    if (!out_) throw std::runtime_error(partial_.string() + ": cannot be written: " + std::strerror(errno));
    // Names the fifteen fields frame() writes, in the same order.
    out_ << "frame,time,gauge,element,step,kind,visible,failure,value,angle,picture,x,y,rotation,text\n";
}

TraceSink::~TraceSink() {
    // finish() has already closed the stream, so only an unfinished flight's partial file is
    // removed here.
    if (!out_.is_open()) return;
    out_.close();
    std::error_code ignored;
    fs::remove(partial_, ignored);
}

void TraceSink::frame(const FlightFrame& frame) {
    char line[512];
    for (const host::PlacedGauge* gauge : frame.cockpit.placed().gauges) {
        const std::string name = gauge->module->name + "!" + gauge->name();
        for (std::size_t index = 0; index < gauge->elements.size(); ++index) {
            const host::ElementState& state = gauge->elements[index];
            const ElementKind kind = state.element->kind;
            // Fields that do not apply to the element's kind are written as 0, and the text field
            // stays empty except for strings, so every line has the same fields.
            const bool moves = kind == ELEMENT_SLIDER || kind == ELEMENT_MOVING || kind == ELEMENT_SPRITE;
            std::snprintf(line, sizeof line, "%d,%.3f,%s,%zu,%d,%s,%d,%u,%.6g,%.3f,0x%X,%.4f,%.4f,%.3f,", frame.index, frame.time,
                          name.c_str(), index, state.step, host::kind_name(kind), state.visible ? 1 : 0,
                          static_cast<unsigned>(state.failure), state.value,
                          kind == ELEMENT_NEEDLE ? state.needle_shown_angle : 0.0,
                          kind == ELEMENT_ICON ? state.picture_bitmap : 0u, moves ? state.axis_output[host::AXIS_X] : 0.0,
                          moves ? state.axis_output[host::AXIS_Y] : 0.0, moves ? state.axis_output[host::AXIS_ROTATION] : 0.0);
            out_ << line << (kind == ELEMENT_STRING ? csv_text(state.text.data()) : std::string()) << '\n';
        }
    }
}

void TraceSink::finish(const Cockpit&) {
    // Closing flushes first, so a failed write shows in the stream state; the rename is tried only
    // when everything was written.
    out_.close();
    std::error_code error;
    if (out_) fs::rename(partial_, path_, error);
    if (!out_ || error) {
        // The message comes from the rename's error when there is one, otherwise from the errno of
        // the failed write.
        const std::string problem = error ? error.message() : std::strerror(errno);
        fs::remove(partial_, error);
        throw std::runtime_error(path_.string() + ": cannot be written: " + problem);
    }
}

void write_faults(std::ostream& out, const host::PanelHost& host) {
    for (const host::Fault& fault : host.faults()) out << "fault: " << fault.module << "!" << fault.gauge << ": " << fault.what << "\n";
}

int fly(Cockpit& cockpit, FlightClock clock, const std::vector<SinkRate>& sinks) {
    for (const SinkRate& rate : sinks) {
        // All rates are checked before the first update, so a bad one throws before anything
        // flies.
        if (rate.updates < 1) throw std::invalid_argument("a sink takes a frame every update at most");
    }
    std::vector<int> taken(sinks.size(), 0);
    int update = 0;
    for (; clock.next_update(); ++update) {
        cockpit.feed_to(clock.time());
#if !defined(_WIN32)
        // Off Windows the sound device is the platform library's: it plays on this clock.
        platform::set_clock(clock.time());
#endif
        // update_seconds() is 0 on the first update, so the first step passes no time and frame 0
        // shows time 0.
        cockpit.step(clock.update_seconds());
        std::optional<FlightFrame> frame;
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            // update counts from 0 like the clock, so every sink takes update 0. At rate 3 a sink
            // takes updates 0, 3 and 6 as its frames 0, 1 and 2.
            if (update % sinks[i].updates != 0) continue;
            // The frame is made at most once an update, and only when some sink is due; each sink
            // gets its own copy to renumber.
            if (!frame) frame.emplace(cockpit.frame(update, clock.time()));
            FlightFrame own = *frame;
            own.index = taken[i]++;
            sinks[i].sink->frame(own);
        }
    }
    // Sinks finish in their listed order; one that throws leaves the later ones unfinished.
    for (const SinkRate& rate : sinks) rate.sink->finish(cockpit);
    // One count per update flown: 181 in the example above.
    return update;
}

} // namespace job
