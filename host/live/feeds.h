// What a running simulator or anyone's program sends the live panel over UDP, read into
// variable changes. A packet is taken whole or not at all: the first fault refuses it
// with a message, and nothing of it is applied.
//
// Two formats:
// - lines: "VAR_NAME value" per line, catalogue names, values in the catalogue's units;
// - FlightGear's generic protocol: one line of comma-separated values, one per <chunk>
//   of the protocol file FlightGear sends with (`--generic=socket,out,HZ,HOST,PORT,udp,NAME`),
//   each turned into a variable by a mapping table (units and senses converted to the
//   host's sign table).
#pragma once

#include "simvars.h"

#include <string>
#include <string_view>
#include <vector>

namespace live {

// The largest packet either format takes; a longer one is refused unread.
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

// A variable a feed or a page may set, by catalogue name: every catalogue variable but
// the host's own tick counter. Null when the name is not one.
const SimVarInfo* settable_variable(std::string_view name);
// A value a variable may take: finite and not wild. Empty when it may, else why not.
std::string value_problem(double value);

// The lines format.
Reading read_lines(std::string_view packet);

// FlightGear's generic protocol, as its mapping table describes it: one row per chunk of
// the protocol file, in the order FlightGear sends them.
class FlightGearFeed {
public:
    // Reads the mapping table; throws std::runtime_error naming the file and line of a
    // fault.
    explicit FlightGearFeed(const std::string& mapping_path);

    Reading read(std::string_view packet) const;

    // How a chunk's value becomes a variable.
    enum class Conversion {
        LINEAR,    // value x scale + offset
        SWITCH,    // 1 when value > scale, else 0
        TO_FLAG,   // with FROM_FLAG: 1 (TO) when this is set, 2 (FROM) when that is, else 0
        FROM_FLAG,
        HOUR,      // seconds of the day to the hour, minute or second of the clock
        MINUTE,
        SECOND,
    };
    struct Chunk {
        std::string property;
        u32 variable;
        Conversion conversion;
        double scale, offset;
    };
    const std::vector<Chunk>& chunks() const { return chunks_; }

private:
    std::vector<Chunk> chunks_;
};

} // namespace live
