/*
 * Implements the Cockpit test bench: each test gets a reset platform and its own temporary working
 * directory, and a panel host on which it places gauges, sets variables by catalogue name, runs
 * updates until the needles rest, clicks, and renders. Pictures are made by hiding chosen elements
 * for a single render and restoring their visibility afterwards; picture_of and pixels_of are both
 * built on picture. A test usually calls place, set and settle before taking pictures, and
 * expect_no_faults last.
 */
#include "cockpit.h"

#include "platform_control.h"
#include "simvars.h"

#include <unistd.h>

namespace readback {

// The radio altimeter keeps its setting in the current directory: each test has its own.
Cockpit::Cockpit() : previous_directory_(std::filesystem::current_path()) {
    // Reset here and again in the destructor, so no platform state passes from one test to the
    // next.
    platform::reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "readback-XXXXXX").string();
    // mkdtemp writes the directory's name over the XXXXXX in the buffer itself, so pattern then
    // holds the path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    directory_ = pattern;
    std::filesystem::current_path(directory_);
}

Cockpit::~Cockpit() {
    while (!panel.placed().empty()) panel.remove(*panel.placed().back());
    std::filesystem::current_path(previous_directory_);
    // Removal errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    platform::reset();
}

host::PlacedGauge& Cockpit::place(const std::string& name) { return panel.place(name); }

void Cockpit::set(const char* variable, double value) {
    const SimVarInfo* info = find_simvar(variable);
    // An unknown name throws instead of being skipped, so a misspelled variable fails the test.
    if (info == nullptr) throw std::invalid_argument(std::string("no variable ") + variable);
    panel.sim().set(info->id, value);
}

void Cockpit::set(const std::vector<Setting>& settings) {
    for (const Setting& s : settings) set(s.variable, s.value);
}

void Cockpit::settle(host::PlacedGauge& gauge) {
    std::vector<double> angles;
    // At most 2000 updates; if the needles never come to rest, it returns without any failure.
    for (int update = 0; update < 2000; ++update) {
        panel.update(gauge);
        std::vector<double> now;
        for (const host::ElementState& state : gauge.elements) now.push_back(state.needle_shown_angle);
        // Compares with the previous update's angles and only from the fourth update on, so at
        // least four updates always run.
        if (update >= 3 && now == angles) return;
        angles = std::move(now);
    }
}

void Cockpit::click(host::PlacedGauge& gauge, int x, int y, int times) {
    for (int i = 0; i < times; ++i) {
        // A miss is reported but the remaining clicks still go ahead.
        if (panel.click(gauge, x, y) == nullptr) ADD_FAILURE() << "no area at (" << x << ", " << y << ") of " << gauge.name();
    }
}

Image Cockpit::picture(host::PlacedGauge& gauge, const std::vector<const host::ElementState*>& left_out) {
    std::vector<std::pair<host::ElementState*, bool>> saved;
    for (host::ElementState& state : gauge.elements) {
        if (std::find(left_out.begin(), left_out.end(), &state) == left_out.end()) continue;
        saved.push_back({&state, state.visible});
        // The old visibility is saved first, so each hidden element gets back exactly what it had,
        // hidden or not.
        state.visible = false;
    }
    Image image(render::render_gauge(panel, gauge, pictures).get());
    for (auto [state, visible] : saved) state->visible = visible;
    return image;
}

Image Cockpit::picture_of(host::PlacedGauge& gauge, const std::vector<const host::ElementState*>& kept) {
    std::vector<const host::ElementState*> left_out;
    for (const host::ElementState& state : gauge.elements) {
        // Only elements with depth above zero can be left out; those at depth zero always stay, as
        // the face.
        if (state.depth > 0 && std::find(kept.begin(), kept.end(), &state) == kept.end()) left_out.push_back(&state);
    }
    return picture(gauge, left_out);
}

std::vector<Point> Cockpit::pixels_of(host::PlacedGauge& gauge, const host::ElementState& element) {
    // The pixels that differ between the full picture and the picture drawn without the element.
    return difference(picture(gauge), picture(gauge, {&element}));
}

void Cockpit::expect_no_faults() {
    for (const host::Fault& fault : panel.faults()) ADD_FAILURE() << fault.module << "!" << fault.gauge << ": " << fault.what;
}

} // namespace readback
