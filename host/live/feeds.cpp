/*
 * Reads a packet of "name value" lines into variable changes. The first bad line refuses the whole
 * packet with a message that names its line number, and words taken from the packet reach those
 * messages only through shown().
 */
#include "feeds.h"

#include "text_file.h"

namespace live {

namespace {

// Text from a packet, safe to show: printable ASCII, shortened.
std::string shown(std::string_view text) {
    std::string out;
    // Any byte outside 0x20 to 0x7E becomes '?', whether char is signed or not. A 45-character
    // word shows as its first 40 characters followed by "...".
    for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return text.size() > 40 ? out + "..." : out;
}

} // namespace

Reading read_lines(std::string_view packet) {
    // The size is checked before the packet is copied and split.
    if (packet.size() > MAX_PACKET_BYTES) return feed::too_long(packet.size());
    Reading reading;
    int number = 0;
    for (const std::string& line : job::split(std::string(packet), '\n')) {
        ++number;
        const std::vector<std::string> words = job::words(line);
        if (words.empty()) continue;
        const SimVarInfo* info = settable_variable(words.front());
        if (info == nullptr) return feed::refused("line " + std::to_string(number) + ": no variable \"" + shown(words.front()) + "\"");
        double value = 0;
        if (words.size() != 2 || !job::parse_number(words[1], value)) {
            return feed::refused("line " + std::to_string(number) + ": " + info->name + " needs one number");
        }
        if (const std::string problem = value_problem(value); !problem.empty()) {
            return feed::refused("line " + std::to_string(number) + ": " + info->name + " " + problem);
        }
        reading.changes.push_back({info->id, value});
    }
    if (reading.changes.empty()) return feed::refused("no variable in the packet");
    return reading;
}

} // namespace live
