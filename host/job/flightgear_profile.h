// FlightGear's generic protocol as the panel reads it. A protocol file, in FlightGear's own
// format and read with the XML parser FlightGear itself uses (expat), lists the
// properties FlightGear sends, one <chunk> each, comma separated, one line a sample. An
// aircraft profile says how each property becomes one of the host's variables, units and
// senses converted to the host's sign table (host/HOST.md), and which gauges the aircraft
// has no data for. host/flightgear/ holds the protocol files and the profiles.
#pragma once

#include "feed_values.h"

#include <string>
#include <string_view>
#include <vector>

namespace flightgear {

// The property whose chunk carries FlightGear's elapsed time: a recording's clock.
inline constexpr std::string_view ELAPSED_TIME = "/sim/time/elapsed-sec";

// The chunks of one direction of a protocol file: <output> (what FlightGear sends) or
// <input> (what it takes).
struct Protocol {
    enum Direction { OUTPUT, INPUT };
    std::string path;
    std::string name;               // the file's name without ".xml": what --generic names
    std::vector<std::string> nodes; // each chunk's property, in order
};

// Reads a protocol file. Throws job::FileError naming the line of a fault: XML that is
// not well formed, no <generic> block of that direction, separators other than ',' and
// newline, a chunk without a property.
Protocol read_protocol(const std::string& path, Protocol::Direction direction);

// How a property's value becomes a variable.
enum class Conversion {
    LINEAR,    // value x scale + offset
    MAGNITUDE, // |value| x scale + offset: a quantity FlightGear signs by its direction
    SWITCH,    // 1 when value > scale, else 0
    TO_FLAG,   // with FROM_FLAG: 1 (TO) when this is set, 2 (FROM) when that is, else 0
    FROM_FLAG,
    HOUR,      // seconds of the day to the hour, minute or second of the clock
    MINUTE,
    SECOND,
};

struct ProfileRow {
    std::string property;
    u32 variable = 0;
    Conversion conversion = Conversion::LINEAR;
    double scale = 1, offset = 0;
};

struct Profile {
    std::string path;
    std::string protocol_path;          // what FlightGear sends with
    std::string knobs_path;             // what FlightGear takes the pilot's knobs with; may be empty
    std::vector<ProfileRow> rows;
    std::vector<std::string> unpowered; // "module!gauge": no data, shown as without power
};

// Reads a profile (the format is told at the top of each shipped profile). Throws
// job::FileError naming the line of a fault.
Profile read_profile(const std::string& path);

// A profile named by a plain name ("c172p") is `<profiles folder>/<name>.txt`; anything
// else is a path. Throws std::runtime_error for a name with no folder to look in.
std::string profile_path(const std::string& name_or_path, const std::string& profiles_folder);

// A profile's rows bound to the chunks of its protocol, reading FlightGear's lines.
class FlightGearFeed {
public:
    // Reads the profile and its protocol; throws job::FileError when either is at fault
    // or the profile reads a property the protocol does not send.
    explicit FlightGearFeed(const std::string& profile_path);
    FlightGearFeed(Profile profile, Protocol protocol);

    // One packet: one line of values, one per chunk. Taken whole or refused.
    feed::Reading read(std::string_view packet) const;
    // One line of a recording: its changes, and FlightGear's elapsed time from the
    // ELAPSED_TIME chunk (refused when the protocol has none).
    feed::Reading read(std::string_view line, double& elapsed) const;

    const Profile& profile() const { return profile_; }
    const Protocol& protocol() const { return protocol_; }

private:
    explicit FlightGearFeed(Profile&& profile);
    feed::Reading convert(std::string_view packet, double* elapsed) const;

    struct Use {
        std::size_t chunk;
        ProfileRow row;
    };
    Profile profile_;
    Protocol protocol_;
    std::vector<Use> uses_;
    long elapsed_chunk_ = -1;
};

} // namespace flightgear
