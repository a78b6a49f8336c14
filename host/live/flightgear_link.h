// The pilot's knobs on the page, turning FlightGear's own settings. What a page changes of
// the variables the knobs protocol turns (the heading bug, the NAV1 course, the
// altimeter's setting) goes to FlightGear as relative turns of its own properties: one
// UDP line in the knobs protocol, FlightGear's generic input. FlightGear stays the
// authority: it adds each turn to its own value, and its next packet brings the result
// to the panel. Turns count from what FlightGear last sent, so a click the panel took
// between two of its packets is a turn all the same.
#pragma once

#include "flightgear_profile.h"
#include "sim_state.h"

#include <netinet/in.h>

#include <string>
#include <vector>

namespace live {

// FlightGear takes the knobs one port above the one it sends to.
inline int knobs_port(int feed_port) { return feed_port + 1; }

class FlightGearLink {
public:
    // Binds each chunk of the profile's knobs protocol to the variable a linear row of the
    // profile reads its property into, and opens a UDP socket towards FlightGear's input
    // on this machine. Throws job::FileError or std::runtime_error.
    FlightGearLink(const flightgear::Profile& profile, int port);
    ~FlightGearLink();
    FlightGearLink(const FlightGearLink&) = delete;
    FlightGearLink& operator=(const FlightGearLink&) = delete;

    // Sends the turns the page made since FlightGear was last heard; nothing when none.
    void send_turns(const host::SimState& sim);
    // FlightGear's packet has set the variables: later turns count from its values.
    void heard(const host::SimState& sim);

private:
    struct Knob {
        u32 variable;
        double scale; // the row's: a variable's change over scale is the property's turn
    };
    std::vector<double> values(const host::SimState& sim) const;

    std::vector<Knob> knobs_;         // in the protocol's chunk order
    std::vector<double> counted_from_; // each knob's variable when last heard or sent
    int socket_ = -1;
    sockaddr_in flightgear_{};
};

// The options that start FlightGear feeding this panel on `port` and taking its knobs, with
// where the protocol files are.
std::string flightgear_options(const flightgear::FlightGearFeed& feed, int port);

} // namespace live
