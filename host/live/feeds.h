// What anyone's program sends the live panel over UDP, read into variable changes: lines of
// "VAR_NAME value", catalogue names, values in the catalogue's units. A packet is taken
// whole or not at all: the first fault refuses it with a message, and nothing of it is
// applied. FlightGear's packets are read by its aircraft profile (flightgear_profile.h).
#pragma once

#include "feed_values.h"

#include <string_view>

namespace live {

using feed::MAX_PACKET_BYTES;
using feed::MAX_VALUE;
using feed::Reading;
using feed::settable_variable;
using feed::value_problem;
using feed::VariableChange;

// The lines format.
Reading read_lines(std::string_view packet);

} // namespace live
