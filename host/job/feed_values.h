// What a feed brings the host from outside (a simulator's packets, anyone's program, a
// recorded flight): variable changes, taken whole or refused with the reason, and the
// checks every feed makes of a value.
#pragma once

#include "simvars.h"

#include <string>
#include <string_view>
#include <vector>

namespace feed {

// The largest packet a feed takes; a longer one is refused unread.
inline constexpr std::size_t MAX_PACKET_BYTES = 8192;
// Values beyond this size are no reading any instrument shows: refused as wild.
inline constexpr double MAX_VALUE = 1e9;

struct VariableChange {
    u32 id;
    double value;
};

struct Reading {
    std::vector<VariableChange> changes;
    std::string error; // empty when the packet was taken
    bool ok() const { return error.empty(); }
};

Reading refused(std::string error);
// The refusal of a packet longer than MAX_PACKET_BYTES.
Reading too_long(std::size_t size);

// A variable a feed or a page may set, by catalogue name: every catalogue variable but
// the host's own tick counter. Null when the name is not one.
const SimVarInfo* settable_variable(std::string_view name);
// A value a variable may take: finite and not wild. Empty when it may, else why not.
std::string value_problem(double value);

// The values a variable takes on the simulator family, where they are bounded: the
// deviation pointers' and the slip ball's full scale, the clock's hours, a switch's two
// states. An angle goes round instead of stopping: its values lie in [lowest, highest).
struct VariableRange {
    double lowest, highest;
    bool goes_round;
};
// The range of a variable, or null when it has none narrower than MAX_VALUE.
const VariableRange* range_of(u32 id);
// A finite value brought into its variable's range: held at the ends, or taken round.
double within_range(u32 id, double value);

} // namespace feed
