// livepanel: the panel live in a browser, fed by a scenario, by FlightGear or by anyone's
// program, clicked by the pilot.
//
//   livepanel --gauges DIR --panel FILE --page DIR [--feed scenario:FILE | flightgear:PORT |
//             lines:PORT] [--mapping FILE] [--address ADDRESS] [--port PORT] [--rate HZ]
//             [--tone FILE]
//
// Prints the address to open. Gauges find their own files relative to the current
// directory (the radio altimeter reads .\Sound\RA_BEEP.WAV and keeps its setting in
// .\Aircraft\).
#include "live_server.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

namespace {

// "scenario:FILE", "flightgear:PORT" or "lines:PORT".
live::Feed parse_feed(const std::string& text, const std::string& mapping) {
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon), value = colon == std::string::npos ? "" : text.substr(colon + 1);
    live::Feed feed;
    if (kind == "scenario" && !value.empty()) {
        feed.kind = live::Feed::SCENARIO;
        feed.scenario_path = value;
        return feed;
    }
    if (kind != "flightgear" && kind != "lines") throw CLI::ValidationError("--feed", "'" + text + "' is not scenario:FILE, flightgear:PORT or lines:PORT");
    std::size_t end = 0;
    int port = -1;
    try {
        port = std::stoi(value, &end);
    } catch (const std::exception&) {
    }
    if (end != value.size() || port < 1 || port > 65535) throw CLI::ValidationError("--feed", "'" + value + "' is not a port from 1 to 65535");
    if (kind == "flightgear" && mapping.empty()) throw CLI::RequiredError("--mapping (for flightgear:PORT)");
    feed.kind = kind == "flightgear" ? live::Feed::FLIGHTGEAR : live::Feed::LINES;
    feed.port = port;
    feed.mapping_path = mapping;
    return feed;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"The panel live in a browser: fed by a scenario, FlightGear or any program; clicked by the pilot."};
    app.set_version_flag("--version", "livepanel 1.0");
    live::SessionOptions session;
    live::ServerOptions server;
    std::string feed, mapping;
    app.add_option("--gauges", session.gauges_folder, "folder of the gauge modules")->required()->check(CLI::ExistingDirectory);
    app.add_option("--panel", session.panel_path, "panel file")->required()->check(CLI::ExistingFile);
    app.add_option("--page", server.page_folder, "folder of the page's files")->required()->check(CLI::ExistingDirectory);
    app.add_option("--feed", feed, "scenario:FILE (played in a loop), flightgear:PORT or lines:PORT (UDP)")->required();
    app.add_option("--mapping", mapping, "FlightGear's properties as variables (with flightgear:PORT)")->check(CLI::ExistingFile);
    app.add_option("--address", server.address, "address to listen on; beyond this machine the page needs a token")->capture_default_str();
    app.add_option("--port", server.port, "HTTP port (0: any free port)")->capture_default_str();
    app.add_option("--rate", server.rate, "host updates per second")->capture_default_str()->check(CLI::Range(1.0, 100.0));
    server.tone_path = "Sound/RA_BEEP.WAV";
    app.add_option("--tone", server.tone_path, "the alert tone pages play")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    try {
        session.feed = parse_feed(feed, mapping);
        live::LiveSession live(session);
        boost::asio::io_context io;
        live::LiveServer listening(io, live, server);
        boost::asio::signal_set stop(io, SIGINT, SIGTERM);
        stop.async_wait([&](const boost::system::error_code&, int) { io.stop(); });
        std::cout << "live panel: open " << listening.page_address() << std::endl;
        io.run();
        return 0;
    } catch (const CLI::Error& error) {
        return app.exit(error);
    } catch (const std::exception& error) {
        std::cerr << "livepanel: " << error.what() << "\n";
        return 1;
    }
}
