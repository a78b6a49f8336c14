// livepanel: the panel live in a browser, fed by a scenario, by FlightGear or by anyone's
// program, clicked by the pilot.
//
//   livepanel --gauges DIR --panel FILE --page DIR --feed scenario:FILE | flightgear:PORT |
//             lines:PORT [--profile NAME|FILE] [--address ADDRESS] [--port PORT] [--rate HZ]
//             [--tone FILE] [--sim-folder DIR] [--max-pages N] [--host-name NAME]...
//
// Prints the address to open (with flightgear:PORT first the options to start FlightGear
// with) and serves until stopped (Ctrl-C, or SIGTERM or SIGHUP): the gauges are then
// removed as the simulator removes them, so the radio altimeter saves its decision height.
// Gauges find their own files relative to the simulator folder they run in (the radio
// altimeter reads .\Sound\RA_BEEP.WAV and keeps its setting in .\Aircraft\): --sim-folder,
// else for an installed live panel a folder of the user's state, else the current folder.
#include "command_line.h"
#include "installed_files.h"
#include "live_server.h"
#include "simulator_folder.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace {

struct FeedText {
    std::string kind, value;
};

FeedText split_feed(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return {text, ""};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// "scenario:FILE", "flightgear:PORT" or "lines:PORT": the problem, or empty.
std::string feed_problem(const std::string& text) {
    const auto [kind, value] = split_feed(text);
    if (kind == "scenario") return value.empty() ? "'" + text + "' names no scenario file" : "";
    // FlightGear takes the page's knobs on the port above.
    if (kind == "flightgear") return cli::whole_number_problem(value, 1, 65534);
    if (kind == "lines") return cli::whole_number_problem(value, 1, 65535);
    return "'" + text + "' is not scenario:FILE, flightgear:PORT or lines:PORT";
}

live::Feed feed_of(const std::string& text, const std::string& profile) {
    const auto [kind, value] = split_feed(text);
    if (kind == "scenario") return {live::Feed::SCENARIO, value, "", 0};
    if (kind == "lines") return {live::Feed::LINES, "", "", std::stoi(value)};
    const std::string profiles = installed::data_path_or("flightgear/profiles", "");
    return {live::Feed::FLIGHTGEAR, "", flightgear::profile_path(profile, profiles), std::stoi(value)};
}

// A path given on the command line, as it reads from the folder the program started in.
void make_absolute(std::string& path) {
    if (!path.empty()) path = std::filesystem::absolute(path).lexically_normal().string();
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("The panel live in a browser: fed by a scenario, FlightGear or any program; clicked by the pilot.", "livepanel");
    cli::set_up(app);
    live::SessionOptions session;
    live::ServerOptions server;
    std::string feed, profile = "twin_turboprop";
    // An installed live panel has the default panel, flight, page and profiles of its own.
    const bool from_installation = installed::running_installed();
    session.gauges_folder = installed::gauges_folder_or("");
    session.panel_path = installed::data_path_or("panels/twin_turboprop.cfg", "");
    server.page_folder = installed::data_path_or("live/page", "");
    feed = from_installation ? "scenario:" + installed::data_path_or("scenarios/default_flight.txt", "") : "";
    server.tone_path = installed::data_path_or("Sound/RA_BEEP.WAV", "Sound/RA_BEEP.WAV");
    app.add_option("--gauges", session.gauges_folder, "the gauges folder")->required(!from_installation)->check(CLI::ExistingDirectory);
    app.add_option("--panel", session.panel_path, "the panel file")->required(!from_installation);
    app.add_option("--page", server.page_folder, "the folder of the page's files")->required(!from_installation)->check(CLI::ExistingDirectory);
    app.add_option("--feed", feed, "scenario:FILE (played in a loop), flightgear:PORT or lines:PORT (UDP)")
        ->required(!from_installation)
        ->check(CLI::Validator(feed_problem, "FEED"));
    app.add_option("--profile", profile,
                   "with flightgear:PORT, the aircraft's profile: FlightGear's properties as variables; a file, or the name of an "
                   "installed one (twin_turboprop, c172p)")
        ->capture_default_str();
    app.add_option("--address", server.address, "the address to listen on; beyond this machine the page needs a token")->capture_default_str();
    app.add_option("--port", server.port, "the HTTP port (0: any free port)")->check(cli::whole_number(0, 65535))->capture_default_str();
    app.add_option("--rate", server.rate, "host updates a second")->check(cli::number())->check(CLI::Range(1.0, 100.0))->capture_default_str();
    app.add_option("--tone", server.tone_path, "the alert tone pages play")->capture_default_str();
    std::string sim_folder = from_installation ? installed::user_state_folder("livepanel") : "";
    app.add_option("--sim-folder", sim_folder,
                   "the simulator folder the gauges run in (the alert tone in Sound/, the decision height in Aircraft/)")
        ->capture_default_str();
    app.add_option("--max-pages", server.max_pages, "pages served at once")->check(cli::whole_number(1, 10000))->capture_default_str();
    app.add_option("--host-name", server.host_names,
                   "a name of this machine a page may use besides localhost, 127.0.0.1 and [::1] (without a token)");

    return cli::run(app, argc, argv, [&](std::ostream&) {
        session.feed = feed_of(feed, profile);
        if (!sim_folder.empty()) {
            for (std::string* path : {&session.gauges_folder, &session.panel_path, &session.feed.scenario_path, &session.feed.profile_path,
                                      &server.page_folder, &server.tone_path}) {
                make_absolute(*path);
            }
            live::prepare_simulator_folder(sim_folder, server.tone_path);
            std::filesystem::current_path(sim_folder);
        }
        live::LiveSession live(session);
        if (const auto* flightgear = live.flightgear()) {
            std::cout << "live panel: FlightGear's protocol files are in "
                      << std::filesystem::absolute(flightgear->protocol().path).parent_path().string() << "\n"
                      << "live panel: start FlightGear with " << live::flightgear_options(*flightgear, session.feed.port) << std::endl;
        }
        boost::asio::io_context io;
        live::LiveServer listening(io, live, server);
        boost::asio::signal_set stop(io, SIGINT, SIGTERM, SIGHUP);
        stop.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
        // At once, not at the end: the address is what the user waits for.
        std::cout << "live panel: open " << listening.page_address() << std::endl;
        io.run();
        return 0;
    });
}
