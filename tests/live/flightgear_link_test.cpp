// The knobs a page turns, sent to FlightGear as turns of its own properties in the knobs
// protocol: counted from FlightGear's last packet, the short way past north, and nothing
// when nothing turned.
#include "flightgear_link.h"

#include "sim_state.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string TWIN = std::string(SOURCE_DIR) + "/host/flightgear/profiles/twin_turboprop.txt";

// FlightGear's end of the knobs: a UDP socket on this machine.
class KnobsListener {
public:
    KnobsListener() : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~KnobsListener() { ::close(socket_); }
    int port() const { return port_; }
    // The next line FlightGear would take, or empty when none comes within a second.
    std::string line() {
        pollfd wait{socket_, POLLIN, 0};
        if (::poll(&wait, 1, 1000) != 1) return {};
        char buffer[512];
        const ssize_t size = ::recv(socket_, buffer, sizeof buffer, 0);
        return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : std::string();
    }
    bool quiet() {
        pollfd wait{socket_, POLLIN, 0};
        return ::poll(&wait, 1, 100) == 0;
    }

private:
    int socket_;
    int port_ = 0;
};

class Knobs : public ::testing::Test {
protected:
    KnobsListener flightgear;
    live::FlightGearLink link{flightgear::read_profile(TWIN), flightgear.port()};
    host::SimState sim;

    // FlightGear's packet set the knobs' variables.
    void heard(double bug, double course, double setting) {
        sim.set(VAR_HEADING_BUG, bug);
        sim.set(VAR_NAV1_COURSE, course);
        sim.set(VAR_BARO_SETTING_MB, setting);
        link.heard(sim);
    }
};

// The knobs protocol's order: heading bug, NAV1 course, altimeter setting in hectopascals.
TEST_F(Knobs, TurnsCountFromFlightGearsLastPacket) {
    heard(100, 284, 1013.25);
    sim.set(VAR_HEADING_BUG, 101);
    sim.set(VAR_HEADING_BUG, 102); // two clicks before the next update
    link.send_turns(sim);
    EXPECT_EQ(flightgear.line(), "2.000000,0.000000,0.000000\n");

    // FlightGear's next packet is older than the turn: the panel shows it, and turns on from it.
    heard(100, 284, 1013.25);
    sim.perform_event(EVENT_BARO_SETTING_INC, 1);
    sim.perform_event(EVENT_NAV1_COURSE_DEC, 0);
    link.send_turns(sim);
    EXPECT_EQ(flightgear.line(), "0.000000,-1.000000,0.338639\n");
}

TEST_F(Knobs, HeadingsTurnTheShortWayPastNorth) {
    heard(359, 1, 1013.25);
    sim.perform_event(EVENT_HEADING_BUG_SET, 2);
    sim.perform_event(EVENT_NAV1_COURSE_DEC, 0);
    sim.perform_event(EVENT_NAV1_COURSE_DEC, 0);
    link.send_turns(sim);
    EXPECT_EQ(flightgear.line(), "3.000000,-2.000000,0.000000\n");
}

TEST_F(Knobs, NothingTurnedSendsNothing) {
    heard(100, 284, 1013.25);
    link.send_turns(sim);
    sim.set(VAR_AIRSPEED, 150); // no knob of FlightGear's
    link.send_turns(sim);
    EXPECT_TRUE(flightgear.quiet());
}

// Before FlightGear was ever heard, turns count from the panel's first look at them.
TEST_F(Knobs, BeforeFlightGearSpeaksTurnsCountFromTheStart) {
    sim.set(VAR_HEADING_BUG, 40);
    link.send_turns(sim);
    EXPECT_TRUE(flightgear.quiet());
    sim.set(VAR_HEADING_BUG, 45);
    link.send_turns(sim);
    EXPECT_EQ(flightgear.line(), "5.000000,0.000000,0.000000\n");
}

TEST(FlightGearOptions, NameTheProtocolFilesAndBothPorts) {
    const flightgear::FlightGearFeed feed(TWIN);
    const std::string options = live::flightgear_options(feed, 5500);
    EXPECT_NE(options.find("--data=" + std::string(SOURCE_DIR) + "/host/flightgear "), std::string::npos) << options;
    EXPECT_NE(options.find("--generic=socket,out,18,127.0.0.1,5500,udp,gaugepanel "), std::string::npos) << options;
    EXPECT_NE(options.find("--generic=socket,in,18,127.0.0.1,5501,udp,gaugepanel-knobs"), std::string::npos) << options;
}

} // namespace
