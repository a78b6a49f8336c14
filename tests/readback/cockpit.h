// The six modules on a host, drawn by the renderer with their own artwork, day or night:
// the test bench every read-back test looks at.
#pragma once

#include "gauge_renderer.h"
#include "panel_elements.h"
#include "reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace readback {

// A variable and the value the test sets it to, by catalogue name.
struct Setting {
    const char* variable;
    double value;
};

class Cockpit : public ::testing::Test {
protected:
    Cockpit();
    ~Cockpit() override;

    // Places a gauge by "module!gauge".
    host::PlacedGauge& place(const std::string& name);
    void set(const char* variable, double value);
    void set(const std::vector<Setting>& settings);
    void lights(bool on) { set("VAR_PANEL_LIGHTS", on ? 1.0 : 0.0); }
    // Runs update cycles until every needle has come to rest (needles that may move only
    // a few degrees per update need many).
    void settle(host::PlacedGauge& gauge);
    void click(host::PlacedGauge& gauge, int x, int y, int times = 1);

    // The gauge as drawn at its face's size, with the given elements left out.
    Image picture(host::PlacedGauge& gauge, const std::vector<const host::ElementState*>& left_out = {});
    // The face with only the given elements drawn over it.
    Image picture_of(host::PlacedGauge& gauge, const std::vector<const host::ElementState*>& kept);
    // The pixels one element adds to the picture.
    std::vector<Point> pixels_of(host::PlacedGauge& gauge, const host::ElementState& element);

    // A bitmap's size.
    std::pair<int, int> size_of(host::PlacedGauge& gauge, u32 bitmap) { return bitmap_size(panel, gauge, bitmap); }
    // The window of a moving image: at the element's place, of its companion bitmap's size.
    Box window_of(host::PlacedGauge& gauge, const host::ElementState& strip) { return readback::window_of(panel, gauge, strip); }

    void expect_no_faults();

    host::PanelHost panel{GAUGE_DIR};
    render::PictureCache pictures;

private:
    std::filesystem::path previous_directory_, directory_;
};

// A case of a table of cases: it prints, and names its tests, by its name.
struct Case {
    const char* name;
};
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Day and night, for naming parameterised cases.
inline const char* light_name(bool night) { return night ? "night" : "day"; }

// A bench for a table of cases, each by day and by night.
template <typename TableCase>
class CaseBench : public Cockpit, public ::testing::WithParamInterface<std::tuple<TableCase, bool>> {
protected:
    // Places the case's gauge, by day or by night, with the case's settings, at rest.
    host::PlacedGauge& fly() {
        const auto& [c, night] = this->GetParam();
        host::PlacedGauge& gauge = place(c.gauge);
        lights(night);
        set(c.settings);
        settle(gauge);
        return gauge;
    }
};

// Names a case of a table crossed with day and night.
struct CaseAndLight {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Case, bool>>& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + light_name(std::get<1>(info.param));
    }
};

} // namespace readback
