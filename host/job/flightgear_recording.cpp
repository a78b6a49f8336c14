/*
 * Turns a FlightGear recording into a scenario. read_recording loads the file under a size cap and
 * passes its text to parse_recording, which reads each non-blank line through the feed's profile.
 * For each variable it keeps a key only where the value differs from the last key kept, timed from
 * the first good sample.
 */
#include "flightgear_recording.h"

#include "input_file.h"

namespace job {

namespace {
// A recording may run at most 86,400 s (one day) from its first sample.
constexpr double MAX_DURATION = 24 * 3600;
} // namespace

Scenario read_recording(const std::string& path, const flightgear::FlightGearFeed& feed) {
    std::string content;
    try {
        content = host::read_input_file(path, MAX_RECORDING_FILE_BYTES);
    } catch (const host::InputError& error) {
        // The read fault belongs to the file as a whole, so it is given no line, as with the
        // empty-flight fault below.
        throw FileError(path, 0, error.what());
    }
    return parse_recording(path, content, feed);
}

Scenario parse_recording(const std::string& path, std::string_view content, const flightgear::FlightGearFeed& feed) {
    const std::vector<std::string> lines = split_lines(path, content);
    // Only a final line with no newline after it may be a partial write; a bad line that ends in a
    // newline is still an error.
    const bool last_line_ended = content.ends_with('\n');
    Scenario scenario;
    scenario.path = path;
    scenario.unpowered = feed.profile().unpowered;
    double first = 0, previous = 0;
    bool started = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        if (trim(lines[index]).empty()) continue;
        double elapsed = 0;
        const feed::Reading reading = feed.read(lines[index], elapsed);
        if (!reading.ok()) {
            if (index + 1 == lines.size() && !last_line_ended) break; // cut short when FlightGear stopped
            throw FileError(path, number, reading.error);
        }
        // The first good sample sets both the origin and the previous time, so its keys land at
        // time 0.
        if (!started) first = previous = elapsed;
        if (elapsed < previous) throw FileError(path, number, "FlightGear's time goes back, from " + std::to_string(previous) + " to " + std::to_string(elapsed) + " s");
        if (elapsed - first > MAX_DURATION) throw FileError(path, number, "the flight runs on past a day");
        started = true;
        previous = elapsed;
        for (const feed::VariableChange& change : reading.changes) {
            std::vector<VariableKey>& keys = scenario.variables[change.id];
            // Repeated values add no key: altitude 100, 100, 120 at 0, 0.1 and 0.2 s keeps keys at
            // 0 and 0.2 s, each noting the line it came from.
            if (keys.empty() || keys.back().value != change.value) keys.push_back({elapsed - first, change.value, false, number});
        }
    }
    scenario.duration = previous - first;
    // The negated comparison rejects a zero duration (a single sample, or all samples at one time)
    // and also a duration that is not a number.
    if (!(scenario.duration > 0)) throw FileError(path, 0, "holds no flight: fewer than two samples at different times");
    return scenario;
}

} // namespace job
