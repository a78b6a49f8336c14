#include "flight_summary.h"

#include "host_names.h"
#include "summary_page.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace job {

namespace {

constexpr double KILOGRAMS_PER_POUND = 0.45359237;

// Where a plot line comes from: a simulation variable in its catalogue unit, brought to the
// plot's unit as value * scale + offset; or, without a variable, the value an element of a
// placed gauge shows.
struct LineSource {
    const char* label;
    u32 variable = 0;
    double scale = 1, offset = 0;
    const char* gauge = nullptr;
    std::size_t element = 0;
};

struct PlotSource {
    const char* title;
    const char* unit;
    std::vector<LineSource> lines;
    bool heading = false; // wraps at 360: the page breaks the line where it goes round
    bool alert = false;   // shows the alert sounding as bands of its own
    double top = 0;       // the plot's upper end, where the instrument's scale ends; 0: the data's
};

// The radio altimeter's pointer shows the radio height in feet; its marker, the decision
// height the pilot has set. Its dial ends at 2500 ft.
constexpr const char* RADIO_ALTIMETER = "Zorvane!ZEVA_TRX_410";
constexpr std::size_t RADIO_HEIGHT_POINTER = 3;
constexpr std::size_t DECISION_HEIGHT_MARKER = 2;
constexpr double RADIO_ALTIMETER_TOP_FT = 2500;

const std::vector<PlotSource>& plot_sources() {
    static const std::vector<PlotSource> plots = {
        {"Airspeed", "kt", {{"indicated airspeed", VAR_AIRSPEED}}},
        {"Altitude", "ft", {{"indicated altitude", VAR_INDICATED_ALTITUDE}}},
        {"Radio altimeter",
         "ft",
         {{"radio height", 0, 1, 0, RADIO_ALTIMETER, RADIO_HEIGHT_POINTER},
          {"decision height", 0, 1, 0, RADIO_ALTIMETER, DECISION_HEIGHT_MARKER}},
         false,
         true,
         RADIO_ALTIMETER_TOP_FT},
        {"Heading", "deg",
         {{"gyro heading", VAR_GYRO_HEADING}, {"compass heading", VAR_COMPASS_HEADING}, {"heading bug", VAR_HEADING_BUG}},
         true},
        {"Torque", "%", {{"left engine", VAR_ENG1_TORQUE, 100}, {"right engine", VAR_ENG2_TORQUE, 100}}},
        {"Turbine temperature", "deg C",
         {{"left engine", VAR_ENG1_ITT, 5.0 / 9.0, -160.0 / 9.0}, {"right engine", VAR_ENG2_ITT, 5.0 / 9.0, -160.0 / 9.0}}},
        {"Rotation speed", "rpm", {{"left engine", VAR_ENG1_RPM}, {"right engine", VAR_ENG2_RPM}}},
        {"Fuel flow", "kg/h",
         {{"left engine", VAR_ENG1_FUEL_FLOW, KILOGRAMS_PER_POUND}, {"right engine", VAR_ENG2_FUEL_FLOW, KILOGRAMS_PER_POUND}}},
    };
    return plots;
}

// Every plot line in one table, in plot order, with its plot's index.
const std::vector<std::pair<std::size_t, const LineSource*>>& all_lines() {
    static const auto lines = [] {
        std::vector<std::pair<std::size_t, const LineSource*>> table;
        for (std::size_t plot = 0; plot < plot_sources().size(); ++plot) {
            for (const LineSource& line : plot_sources()[plot].lines) table.emplace_back(plot, &line);
        }
        return table;
    }();
    return lines;
}

const std::string INSTRUMENT_POWER_OFF = "instrument power off";

// A figure as the page takes it: finite numbers, rounded to a thousandth; null otherwise.
nlohmann::json figure(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e12) return nullptr;
    return std::round(value * 1000) / 1000;
}

nlohmann::json bands_json(const std::vector<FlightLog::Band>& bands) {
    nlohmann::json list = nlohmann::json::array();
    for (const FlightLog::Band& band : bands) list.push_back({{"name", band.name}, {"start", band.start}, {"end", band.end}});
    return list;
}

// JSON inside a script element: '<' may only stand in strings, where \u003c means the same,
// so no "</script>" in a name can end the element early.
std::string script_safe(const std::string& json) {
    std::string safe;
    safe.reserve(json.size());
    for (const char c : json) {
        if (c == '<') safe += "\\u003c";
        else safe += c;
    }
    return safe;
}

} // namespace

FlightLog::FlightLog(const std::vector<host::PlacedGauge*>& gauges) {
    const auto& lines = all_lines();
    for (std::size_t source = 0; source < lines.size(); ++source) {
        const LineSource& line = *lines[source].second;
        const host::ElementState* element = nullptr;
        if (line.gauge != nullptr) {
            for (const host::PlacedGauge* gauge : gauges) {
                if (gauge->module->name + "!" + gauge->name() == line.gauge && line.element < gauge->elements.size()) {
                    element = &gauge->elements[line.element];
                }
            }
            if (element == nullptr) continue;
        }
        lines_.push_back({source, element, {}});
    }
    failure_open_.assign(host::failure_keys().size() + 1, false);
}

void FlightLog::follow(std::vector<Band>& bands, const std::string& name, bool holds, double time, bool& open) {
    if (holds && !open) bands.push_back({name, time, time});
    if (holds || open) {
        for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
            if (band->name == name) {
                band->end = time;
                break;
            }
        }
    }
    open = holds;
}

void FlightLog::record(double time, const host::PanelHost& panel, bool alert_sounding) {
    times_.push_back(time);
    const auto& sources = all_lines();
    const host::SimState& sim = panel.sim();
    for (Line& line : lines_) {
        const LineSource& source = *sources[line.source].second;
        line.values.push_back(line.element != nullptr ? line.element->value : sim.value(source.variable) * source.scale + source.offset);
    }
    const auto keys = host::failure_keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool open = failure_open_[i];
        follow(failures_, std::string(keys[i].name) + " failed", sim.failure_active(keys[i].key), time, open);
        failure_open_[i] = open;
    }
    bool power_open = failure_open_.back();
    follow(failures_, INSTRUMENT_POWER_OFF, sim.value(VAR_INSTRUMENT_POWER) < 0.5, time, power_open);
    failure_open_.back() = power_open;
    follow(alerts_, "alert", alert_sounding, time, alert_open_);
}

std::string FlightLog::page(const RunFacts& facts) const {
    nlohmann::json data;
    data["title"] = facts.title;
    data["time"] = times_;
    nlohmann::json plots = nlohmann::json::array();
    for (const PlotSource& plot : plot_sources()) {
        plots.push_back({{"title", plot.title}, {"unit", plot.unit}, {"heading", plot.heading}, {"alert", plot.alert},
                         {"top", plot.top > 0 ? nlohmann::json(plot.top) : nlohmann::json(nullptr)}, {"lines", nlohmann::json::array()}});
    }
    const auto& sources = all_lines();
    for (const Line& line : lines_) {
        nlohmann::json values = nlohmann::json::array();
        for (const double value : line.values) values.push_back(figure(value));
        plots[sources[line.source].first]["lines"].push_back({{"label", sources[line.source].second->label}, {"values", values}});
    }
    data["plots"] = plots;
    data["failures"] = bands_json(failures_);
    data["alerts"] = bands_json(alerts_);
    nlohmann::json faults = nlohmann::json::array();
    for (const host::Fault& fault : facts.faults) faults.push_back({{"gauge", fault.module + "!" + fault.gauge}, {"what", fault.what}});
    data["faults"] = faults;
    data["undrawn"] = facts.undrawn;
    nlohmann::json settings = nlohmann::json::array();
    for (const auto& [name, value] : facts.settings) settings.push_back({name, value});
    data["settings"] = settings;
    data["video"] = facts.video;
    data["poster"] = facts.poster;
    data["animation"] = facts.animation;
    // Names and messages may hold any bytes; the page shows what cannot be read as such.
    return summary_page(script_safe(data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void FlightLog::write_page(const std::string& path, const RunFacts& facts) const {
    std::ofstream out(path, std::ios::trunc | std::ios::binary);
    out << page(facts);
    out.close();
    if (!out) throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno));
}

} // namespace job
