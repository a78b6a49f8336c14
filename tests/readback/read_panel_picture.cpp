// read_panel_picture: the instruments of pictures of the default panel, read as the
// read-back tests read them (panel_reader.h), for a test that compares them with what fed
// the panel (tools/test_flightgear.sh compares them with FlightGear's own values).
//
//   read_panel_picture --gauges DIR --panel FILE STATES.json
//
// STATES.json lists the pictures: [{"name": ..., "picture": "a.png", "values": {VAR_NAME:
// value, ...}, "unpowered": ["module!gauge", ...]}, ...], the values and unpowered gauges
// as the live page's host reported them with the picture; picture paths are relative to
// the file. Prints a JSON list of readings, one object a picture, null where an
// instrument showed nothing to read.
#include "command_line.h"
#include "panel_reader.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

readback::Image read_png(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error(path + ": not a PNG picture that can be read");
    }
    readback::Image image(surface);
    cairo_surface_destroy(surface);
    return image;
}

nlohmann::json as_json(const std::string& name, const readback::PanelReadings& read) {
    auto number = [](double value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(); };
    auto whole = [](int value) { return value >= 0 ? nlohmann::json(value) : nlohmann::json(); };
    return {{"name", name},
            {"bank", number(read.bank)},
            {"pitch", number(read.pitch)},
            {"director_localizer", number(read.director_localizer)},
            {"director_glideslope", number(read.director_glideslope)},
            {"situation_localizer", number(read.situation_localizer)},
            {"situation_glideslope", number(read.situation_glideslope)},
            {"heading", number(read.heading)},
            {"heading_bug", number(read.heading_bug)},
            {"course", number(read.course)},
            {"to_from", whole(read.to_from)},
            {"airspeed", number(read.airspeed)},
            {"altitude", number(read.altitude)},
            {"vertical_speed", number(read.vertical_speed)},
            {"hour", number(read.hour)},
            {"minute", number(read.minute)},
            {"second", number(read.second)},
            {"lights", whole(read.lights)},
            {"engine1_rpm", number(read.engine1_rpm)}};
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("Reads the instruments of pictures of a panel, as the read-back tests do.", "read_panel_picture");
    cli::set_up(app);
    std::string gauges, panel, states_path;
    app.add_option("--gauges", gauges, "the gauges folder")->required()->check(CLI::ExistingDirectory);
    app.add_option("--panel", panel, "the panel file")->required()->check(CLI::ExistingFile);
    app.add_option("states", states_path, "the pictures with the state the panel's host was in")->required()->check(CLI::ExistingFile);
    return cli::run(app, argc, argv, [&](std::ostream& out) {
        std::ifstream in(states_path);
        const nlohmann::json states = nlohmann::json::parse(in);
        const std::filesystem::path folder = std::filesystem::path(states_path).parent_path();
        readback::PanelReader reader(gauges, panel);
        nlohmann::json readings = nlohmann::json::array();
        for (const nlohmann::json& state : states) {
            const auto values = state.at("values").get<std::map<std::string, double>>();
            const auto unpowered = state.value("unpowered", std::vector<std::string>{});
            const readback::Image picture = read_png((folder / state.at("picture").get<std::string>()).string());
            readings.push_back(as_json(state.at("name"), reader.read(picture, values, unpowered)));
        }
        out << readings.dump(1) << "\n";
        return 0;
    });
}
