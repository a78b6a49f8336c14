/*
 * Turns the page's changes to knob variables into relative turns for FlightGear. The constructor
 * pairs each chunk of the knobs protocol with a linear profile row and opens a non-blocking UDP
 * socket towards this machine. heard() records the variables' values when FlightGear's packet has
 * set them. send_turns() sends each variable's change since then, divided by its row's scale, as
 * one comma-separated line. flightgear_options() builds the command-line options that point
 * FlightGear at both sockets.
 */
#include "flightgear_link.h"

#include "text_file.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace live {

namespace {
// A turn smaller than this is no turn: what remains of a value sent back and forth.
constexpr double LEAST_TURN = 1e-6;
} // namespace

FlightGearLink::FlightGearLink(const flightgear::Profile& profile, int port) {
    const flightgear::Protocol knobs = flightgear::read_protocol(profile.knobs_path, flightgear::Protocol::INPUT);
    for (const std::string& property : knobs.nodes) {
        // The first row reading the property is taken only if it is linear with a nonzero scale,
        // because each turn is a change divided by that scale.
        const auto row = std::ranges::find_if(profile.rows, [&](const flightgear::ProfileRow& r) {
            return r.property == property && r.conversion == flightgear::Conversion::LINEAR && r.scale != 0;
        });
        if (row == profile.rows.end()) {
            throw job::FileError(profile.path, 0, "reads no linear row for " + property + ", which the knobs of " + knobs.path + " turn");
        }
        knobs_.push_back({row->variable, row->scale});
    }
    if (port < 1 || port > 65535) throw std::runtime_error("no port " + std::to_string(port) + " for FlightGear's knobs");
    // Non-blocking, so a send never holds up the caller.
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::runtime_error(std::string("no socket for FlightGear's knobs: ") + std::strerror(errno));
    flightgear_.sin_family = AF_INET;
    flightgear_.sin_port = htons(static_cast<std::uint16_t>(port));
    flightgear_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

FlightGearLink::~FlightGearLink() {
    if (socket_ >= 0) ::close(socket_);
}

std::vector<double> FlightGearLink::values(const host::SimState& sim) const {
    std::vector<double> now;
    for (const Knob& knob : knobs_) now.push_back(sim.value(knob.variable));
    return now;
}

void FlightGearLink::heard(const host::SimState& sim) { counted_from_ = values(sim); }

void FlightGearLink::send_turns(const host::SimState& sim) {
    const std::vector<double> now = values(sim);
    // Before FlightGear is first heard there is no baseline: the current values become it, and
    // nothing is sent.
    if (counted_from_.empty()) {
        counted_from_ = now;
        return;
    }
    std::string line;
    bool turned = false;
    for (std::size_t i = 0; i < knobs_.size(); ++i) {
        double change = now[i] - counted_from_[i];
        // A heading knob turned past north is a small turn, not most of a circle back.
        if (const feed::VariableRange* range = feed::range_of(knobs_[i].variable); range != nullptr && range->goes_round) {
            const double span = range->highest - range->lowest;
            // For example, on a 0 to 360 range, going from 358 to 2 gives a change of -356, and
            // remainder(-356, 360) makes it a turn of 4.
            change = std::remainder(change, span);
        }
        // A non-finite change sends a turn of 0 rather than NaN.
        const double turn = std::isfinite(change) ? change / knobs_[i].scale : 0.0;
        turned = turned || std::abs(turn) >= LEAST_TURN;
        char text[64];
        // Every knob gets a field, in chunk order, even when its turn is 0, so FlightGear's
        // generic input can match fields to chunks.
        std::snprintf(text, sizeof text, "%s%.6f", i == 0 ? "" : ",", turn);
        line += text;
    }
    // The baseline moves even when nothing is sent, so a change below LEAST_TURN is dropped rather
    // than carried over.
    counted_from_ = now;
    if (!turned) return;
    line += '\n';
    // FlightGear not listening loses the turn, as a knob turned with the simulator off.
    (void)::sendto(socket_, line.data(), line.size(), 0, reinterpret_cast<const sockaddr*>(&flightgear_), sizeof flightgear_);
}

std::string flightgear_options(const flightgear::FlightGearFeed& feed, int port) {
    namespace fs = std::filesystem;
    const flightgear::Profile& profile = feed.profile();
    const fs::path protocols = fs::absolute(feed.protocol().path).parent_path();
    // The folder two levels above the protocol file becomes --data: /a/b/p/feed.xml gives
    // --data=/a/b. The other fields follow FlightGear's generic socket syntax: direction, rate,
    // host, port, transport and protocol name.
    std::string options = "--data=" + protocols.parent_path().string() + " --generic=socket,out,18,127.0.0.1," + std::to_string(port) +
                          ",udp," + feed.protocol().name;
    if (!profile.knobs_path.empty()) {
        // Knobs go in on port + 1, named by the knobs file's stem.
        options += " --generic=socket,in,18,127.0.0.1," + std::to_string(knobs_port(port)) + ",udp," + fs::path(profile.knobs_path).stem().string();
    }
    return options;
}

} // namespace live
