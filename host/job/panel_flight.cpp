#include "panel_flight.h"

#include "drawn_size.h"

#if !defined(_WIN32)
#include "platform_control.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace job {

namespace fs = std::filesystem;

PlacedPanel place_panel(host::PanelHost& panel, const PanelFile& file) {
    PlacedPanel placed;
    placed.width = file.width;
    placed.height = file.height;
    int right = 0, bottom = 0;
    for (const PanelGaugeLine& line : file.gauges) {
        host::PlacedGauge* gauge = nullptr;
        try {
            gauge = &panel.place(line.module_and_gauge);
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

PanelFlight::PanelFlight(const std::string& gauges_folder, const PanelFile& panel_file, Scenario scenario)
    : scenario_(std::move(scenario)), panel_(gauges_folder), placed_(place_panel(panel_, panel_file)), player_(scenario_, panel_),
      updates_per_frame_(std::max(1, static_cast<int>(std::lround(host::TICKS_PER_SECOND / scenario_.frame_rate)))),
      update_seconds_(1.0 / (scenario_.frame_rate * updates_per_frame_)),
      frame_count_(static_cast<int>(std::floor(scenario_.duration * scenario_.frame_rate)) + 1) {}

bool PanelFlight::next_frame() {
    if (frame_ + 1 >= frame_count_) return false;
    ++frame_;
    if (frame_ == 0) {
        player_.advance_to(0);
        panel_.step(0);
        return true;
    }
    for (int update = 0; update < updates_per_frame_; ++update) {
        time_ = (static_cast<double>(frame_ - 1) * updates_per_frame_ + update + 1) * update_seconds_;
        player_.advance_to(time_);
#if !defined(_WIN32)
        // Off Windows the sound device is the platform library's: it plays on this clock.
        platform::set_clock(time_);
#endif
        panel_.step(update_seconds_);
    }
    return true;
}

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
    out_ << "frame,time,gauge,element,step,kind,visible,failure,value,angle,picture,x,y,rotation,text\n";
}

TraceSink::~TraceSink() {
    if (!out_.is_open()) return;
    out_.close();
    std::error_code ignored;
    fs::remove(partial_, ignored);
}

void TraceSink::frame(const PanelFlight& flight) {
    char line[512];
    for (const host::PlacedGauge* gauge : flight.placed().gauges) {
        const std::string name = gauge->module->name + "!" + gauge->name();
        for (std::size_t index = 0; index < gauge->elements.size(); ++index) {
            const host::ElementState& state = gauge->elements[index];
            const ElementKind kind = state.element->kind;
            const bool moves = kind == ELEMENT_SLIDER || kind == ELEMENT_MOVING || kind == ELEMENT_SPRITE;
            std::snprintf(line, sizeof line, "%d,%.3f,%s,%zu,%d,%s,%d,%u,%.6g,%.3f,0x%X,%.4f,%.4f,%.3f,", flight.frame(), flight.time(),
                          name.c_str(), index, state.step, host::kind_name(kind), state.visible ? 1 : 0,
                          static_cast<unsigned>(state.failure), state.value,
                          kind == ELEMENT_NEEDLE ? state.needle_shown_angle : 0.0,
                          kind == ELEMENT_ICON ? state.picture_bitmap : 0u, moves ? state.axis_output[host::AXIS_X] : 0.0,
                          moves ? state.axis_output[host::AXIS_Y] : 0.0, moves ? state.axis_output[host::AXIS_ROTATION] : 0.0);
            out_ << line << (kind == ELEMENT_STRING ? csv_text(state.text.data()) : std::string()) << '\n';
        }
    }
}

void TraceSink::finish(const PanelFlight&) {
    out_.close();
    std::error_code error;
    if (out_) fs::rename(partial_, path_, error);
    if (!out_ || error) {
        const std::string problem = error ? error.message() : std::strerror(errno);
        fs::remove(partial_, error);
        throw std::runtime_error(path_.string() + ": cannot be written: " + problem);
    }
}

void fly(PanelFlight& flight, const std::vector<FlightSink*>& sinks) {
    while (flight.next_frame()) {
        for (FlightSink* sink : sinks) sink->frame(flight);
    }
    for (FlightSink* sink : sinks) sink->finish(flight);
}

} // namespace job
