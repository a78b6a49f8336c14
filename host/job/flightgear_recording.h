// A flight FlightGear recorded (--generic=file,out,HZ,FILE,gaugepanel) as the main job's
// scenario: each line a sample at FlightGear's elapsed time, its values turned into
// variables by the aircraft's profile, exactly as the live panel turns FlightGear's
// packets; the gauges the profile has no data for are unpowered.
#pragma once

#include "flightgear_profile.h"
#include "scenario.h"

namespace job {

// Four hours at ten samples a second stay inside this.
inline constexpr std::size_t MAX_RECORDING_FILE_BYTES = std::size_t{64} << 20;

// The scenario runs from the first sample (time 0) to the last, with a key wherever a
// variable changes. A line that does not read is an error naming it; only a last line
// cut short (FlightGear stopped in the middle of writing it) is left out. Throws
// FileError.
Scenario read_recording(const std::string& path, const flightgear::FlightGearFeed& feed);
Scenario parse_recording(const std::string& path, std::string_view content, const flightgear::FlightGearFeed& feed);

} // namespace job
