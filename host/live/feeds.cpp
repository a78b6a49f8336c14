#include "feeds.h"

#include "simvars.h"
#include "text_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace live {

namespace {

// Text from a packet, safe to show: printable ASCII, shortened.
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return text.size() > 40 ? out + "..." : out;
}

Reading refused(std::string error) { return {{}, std::move(error)}; }

Reading too_long(std::size_t size) {
    return refused("packet of " + std::to_string(size) + " bytes, more than the " + std::to_string(MAX_PACKET_BYTES) + " taken");
}

const std::map<std::string, FlightGearFeed::Conversion>& conversions() {
    using enum FlightGearFeed::Conversion;
    static const std::map<std::string, FlightGearFeed::Conversion> names = {
        {"linear", LINEAR}, {"switch", SWITCH}, {"to-flag", TO_FLAG}, {"from-flag", FROM_FLAG},
        {"hour", HOUR},     {"minute", MINUTE}, {"second", SECOND},
    };
    return names;
}

} // namespace

const SimVarInfo* settable_variable(std::string_view name) {
    const std::string text(name);
    const SimVarInfo* info = find_simvar(text.c_str());
    return info != nullptr && info->id != VAR_TICK_COUNT ? info : nullptr;
}

std::string value_problem(double value) {
    if (!std::isfinite(value)) return "not a finite number";
    if (std::abs(value) > MAX_VALUE) return "beyond any instrument's reach";
    return {};
}

Reading read_lines(std::string_view packet) {
    if (packet.size() > MAX_PACKET_BYTES) return too_long(packet.size());
    Reading reading;
    int number = 0;
    for (const std::string& line : job::split(std::string(packet), '\n')) {
        ++number;
        const std::vector<std::string> words = job::words(line);
        if (words.empty()) continue;
        const SimVarInfo* info = settable_variable(words.front());
        if (info == nullptr) return refused("line " + std::to_string(number) + ": no variable \"" + shown(words.front()) + "\"");
        double value = 0;
        if (words.size() != 2 || !job::parse_number(words[1], value)) {
            return refused("line " + std::to_string(number) + ": " + info->name + " needs one number");
        }
        if (const std::string problem = value_problem(value); !problem.empty()) {
            return refused("line " + std::to_string(number) + ": " + info->name + " " + problem);
        }
        reading.changes.push_back({info->id, value});
    }
    if (reading.changes.empty()) return refused("no variable in the packet");
    return reading;
}

FlightGearFeed::FlightGearFeed(const std::string& mapping_path) {
    std::ifstream in(mapping_path);
    if (!in) throw std::runtime_error(mapping_path + ": cannot be read");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = mapping_path + ":" + std::to_string(number) + ": ";
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string property, variable, conversion;
        if (!(words >> property)) continue;
        if (!(words >> variable >> conversion)) throw std::runtime_error(where + "a row needs a property, a variable and a conversion");
        const SimVarInfo* info = settable_variable(variable);
        if (info == nullptr) throw std::runtime_error(where + "no variable \"" + variable + "\"");
        const auto kind = conversions().find(conversion);
        if (kind == conversions().end()) throw std::runtime_error(where + "no conversion \"" + conversion + "\"");
        Chunk chunk{property, info->id, kind->second, 0, 0};
        const bool numbers = kind->second == Conversion::LINEAR || kind->second == Conversion::SWITCH;
        if (numbers && !(words >> chunk.scale)) throw std::runtime_error(where + conversion + " needs a scale");
        if (kind->second == Conversion::LINEAR && !(words >> chunk.offset)) throw std::runtime_error(where + "linear needs an offset");
        if (std::string extra; words >> extra) throw std::runtime_error(where + "more columns than a row has: " + extra);
        chunks_.push_back(std::move(chunk));
    }
    if (chunks_.empty()) throw std::runtime_error(mapping_path + ": no rows");
}

Reading FlightGearFeed::read(std::string_view packet) const {
    if (packet.size() > MAX_PACKET_BYTES) return too_long(packet.size());
    std::vector<std::string> lines = job::split(std::string(packet), '\n');
    std::erase(lines, std::string());
    if (lines.size() != 1) return refused(std::to_string(lines.size()) + " lines, the protocol sends one a packet");
    const std::vector<std::string> values = job::split(lines.front(), ',');
    if (values.size() != chunks_.size()) {
        return refused(std::to_string(values.size()) + " values, the protocol sends " + std::to_string(chunks_.size()));
    }
    Reading reading;
    int to_from = 0;
    u32 to_from_variable = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Chunk& chunk = chunks_[i];
        double value = 0;
        if (!job::parse_number(values[i], value)) return refused("value " + std::to_string(i + 1) + " (" + chunk.property + ") \"" + shown(values[i]) + "\" is not a number");
        if (const std::string problem = value_problem(value); !problem.empty()) {
            return refused("value " + std::to_string(i + 1) + " (" + chunk.property + ") " + problem);
        }
        const double seconds = std::fmod(std::max(0.0, value), 86400.0);
        switch (chunk.conversion) {
        case Conversion::LINEAR: reading.changes.push_back({chunk.variable, value * chunk.scale + chunk.offset}); break;
        case Conversion::SWITCH: reading.changes.push_back({chunk.variable, value > chunk.scale ? 1.0 : 0.0}); break;
        case Conversion::TO_FLAG:
        case Conversion::FROM_FLAG:
            // TO wins if a receiver ever sets both.
            if (value != 0 && (to_from == 0 || chunk.conversion == Conversion::TO_FLAG)) to_from = chunk.conversion == Conversion::TO_FLAG ? 1 : 2;
            to_from_variable = chunk.variable;
            break;
        case Conversion::HOUR: reading.changes.push_back({chunk.variable, std::floor(seconds / 3600)}); break;
        case Conversion::MINUTE: reading.changes.push_back({chunk.variable, std::floor(std::fmod(seconds, 3600) / 60)}); break;
        case Conversion::SECOND: reading.changes.push_back({chunk.variable, std::floor(std::fmod(seconds, 60))}); break;
        }
    }
    if (to_from_variable != 0) reading.changes.push_back({to_from_variable, double(to_from)});
    return reading;
}

} // namespace live
