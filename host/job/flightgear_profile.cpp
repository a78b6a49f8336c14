/*
 * Turns FlightGear's generic-protocol output into variable changes. read_protocol walks a protocol
 * XML file with expat and keeps the node property of each chunk in one block, along with that
 * block's separators. read_profile reads a text profile (with includes) that maps each property to
 * a catalogue variable and a conversion. FlightGearFeed is built in that order: profile, then
 * protocol, then each row is matched to its chunk index. After that, convert splits one
 * comma-separated line, checks only the chunks the rows use, converts them and brings each value
 * into range.
 */
#include "flightgear_profile.h"

#include "quoted_text.h"
#include "text_file.h"

#include <expat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>

namespace flightgear {

namespace fs = std::filesystem;

namespace {

// A protocol file is a few kilobytes; a profile a few dozen lines.
constexpr std::size_t MAX_PROTOCOL_BYTES = 1 << 20;
constexpr std::size_t MAX_PROFILE_BYTES = 1 << 20;
// The top profile is depth 0, so at most four nested includes are followed; a cycle of includes
// fails here instead of recursing without end.
constexpr int MAX_INCLUDE_DEPTH = 4;

// The parts of a protocol file the panel reads, gathered as expat walks it.
struct ProtocolParse {
    // Set from the direction before parsing; in_block compares against it.
    std::string block; // "output" or "input"
    // Pushed when an element opens and popped when it closes, so it always holds the chain of open
    // elements.
    std::vector<std::string> path; // the elements open now
    // Cleared at every start and end tag, so after a child closes, a parent's text holds only what
    // follows that child.
    std::string text;              // of the innermost element
    bool found = false;
    // var_separator is kept untrimmed, so surrounding whitespace counts against ",";
    // line_separator is trimmed.
    std::string var_separator, line_separator;
    // One entry per <node> inside a chunk, in document order; its index is the position of its
    // value on a sample line.
    std::vector<std::string> nodes;
    int chunk_line = 0;
    bool chunk_has_node = false;
    // Only the first fault is kept, with the line where its chunk opened.
    std::string fault;
    int fault_line = 0;
    // Must be set before parsing starts; line() asks the parser for its position.
    XML_Parser parser = nullptr;

    int line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser)); }
    // Inside <PropertyList><generic><block>, `depth` elements further down.
    bool in_block(std::size_t depth) const {
        // Depth 1 is an element directly inside the block, such as a chunk or var_separator; depth
        // 2 is one inside that, such as a chunk's node.
        return path.size() == 3 + depth && path[0] == "PropertyList" && path[1] == "generic" && path[2] == block;
    }
};

void XMLCALL element_start(void* data, const XML_Char* name, const XML_Char**) {
    auto& parse = *static_cast<ProtocolParse*>(data);
    parse.path.emplace_back(name);
    parse.text.clear();
    // Set when the block element itself opens, even if it turns out empty.
    if (parse.in_block(0)) parse.found = true;
    if (parse.in_block(1) && parse.path.back() == "chunk") {
        // Recorded at the start tag, so a fault names the line where the chunk began rather than
        // where it ended.
        parse.chunk_line = parse.line();
        parse.chunk_has_node = false;
    }
}

void XMLCALL element_end(void* data, const XML_Char*) {
    auto& parse = *static_cast<ProtocolParse*>(data);
    // Read before the pop below, because in_block counts the closing element as still open.
    const std::string& name = parse.path.back();
    const std::string text = job::trim(parse.text);
    if (parse.in_block(1) && name == "var_separator") parse.var_separator = parse.text;
    if (parse.in_block(1) && name == "line_separator") parse.line_separator = text;
    // path[3] is only read once in_block(2) has confirmed there are at least five entries.
    if (parse.in_block(2) && parse.path[3] == "chunk" && name == "node") {
        parse.nodes.push_back(text);
        parse.chunk_has_node = true;
    }
    if (parse.in_block(1) && name == "chunk" && !parse.chunk_has_node && parse.fault.empty()) {
        parse.fault = "a chunk without a <node>: the panel reads properties only";
        parse.fault_line = parse.chunk_line;
    }
    parse.path.pop_back();
    parse.text.clear();
}

void XMLCALL character_data(void* data, const XML_Char* text, int length) {
    // Expat may deliver one element's text in several pieces, so they are appended.
    static_cast<ProtocolParse*>(data)->text.append(text, static_cast<std::size_t>(length));
}

const std::map<std::string, Conversion>& conversions() {
    using enum Conversion;
    static const std::map<std::string, Conversion> names = {
        {"linear", LINEAR},   {"magnitude", MAGNITUDE}, {"switch", SWITCH}, {"to-flag", TO_FLAG},
        {"from-flag", FROM_FLAG}, {"hour", HOUR},        {"minute", MINUTE}, {"second", SECOND},
    };
    return names;
}

// For SWITCH the scale is the threshold a value must exceed to read as 1.
bool has_scale(Conversion conversion) {
    return conversion == Conversion::LINEAR || conversion == Conversion::MAGNITUDE || conversion == Conversion::SWITCH;
}
bool has_offset(Conversion conversion) { return conversion == Conversion::LINEAR || conversion == Conversion::MAGNITUDE; }

// A file named on a profile's line, relative to the profile's folder.
std::string beside(const std::string& profile_path, const std::string& named) {
    // Normalised, so "../x.txt" next to "a/b/p.txt" becomes "a/x.txt".
    return (fs::path(profile_path).parent_path() / named).lexically_normal().string();
}

} // namespace

Protocol read_protocol(const std::string& path, Protocol::Direction direction) {
    // The file is split into lines and rejoined with "\n", so expat's line numbers match those
    // lines.
    const std::vector<std::string> lines = job::read_lines(path, MAX_PROTOCOL_BYTES);
    std::string content;
    for (const std::string& line : lines) content += line + "\n";

    ProtocolParse parse;
    parse.block = direction == Protocol::OUTPUT ? "output" : "input";
    // The parser is freed on every path out, including each throw below.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) throw job::FileError(path, 0, "no memory to read it");
    parse.parser = parser.get();
    XML_SetUserData(parser.get(), &parse);
    XML_SetElementHandler(parser.get(), element_start, element_end);
    XML_SetCharacterDataHandler(parser.get(), character_data);
    // The whole text goes in one call marked final, so every handler has run before the checks
    // below.
    if (XML_Parse(parser.get(), content.data(), static_cast<int>(content.size()), XML_TRUE) == XML_STATUS_ERROR) {
        throw job::FileError(path, parse.line(), std::string("not XML FlightGear takes: ") + XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    if (!parse.fault.empty()) throw job::FileError(path, parse.fault_line, parse.fault);
    if (!parse.found) throw job::FileError(path, 0, "has no <PropertyList><generic><" + parse.block + "> block");
    if (parse.var_separator != ",") {
        throw job::FileError(path, 0, "separates its values with " + text::quoted(parse.var_separator) + ": the panel reads them separated by ','");
    }
    // Accepts the word newline or the two characters backslash and n.
    if (parse.line_separator != "newline" && parse.line_separator != "\\n") {
        throw job::FileError(path, 0, "ends its lines with " + text::quoted(parse.line_separator) + ": the panel reads one line a sample, ended by newline");
    }
    if (parse.nodes.empty()) throw job::FileError(path, 0, "has no chunks");
    // The name is the file's stem: "proto/panel.xml" gives "panel".
    return {path, fs::path(path).stem().string(), std::move(parse.nodes)};
}

namespace {

// Where a variable was given: its file and line.
using Given = std::map<u32, std::string>;

// Reads the lines of one profile file into `profile`, and those of the files it
// includes, `depth` includes down.
void read_profile_lines(const std::string& path, Profile& profile, Given& given, int depth) {
    const std::vector<std::string> lines = job::read_lines(path, MAX_PROFILE_BYTES);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // One-based, for error messages.
        const int number = static_cast<int>(index) + 1;
        // fail throws, so nothing after a failing check runs.
        auto fail = [&](const std::string& problem) { throw job::FileError(path, number, problem); };
        // Everything from '#' on is a comment; a line left empty is skipped.
        const std::vector<std::string> w = job::words(lines[index].substr(0, lines[index].find('#')));
        if (w.empty()) continue;
        if (w[0] == "include") {
            if (w.size() != 2) fail("expected \"include FILE\"");
            if (depth >= MAX_INCLUDE_DEPTH) fail("includes more than " + std::to_string(MAX_INCLUDE_DEPTH) + " files deep: do they include each other?");
            // Relative to the including file's folder, not the top profile's.
            read_profile_lines(beside(path, w[1]), profile, given, depth + 1);
            continue;
        }
        if (w[0] == "protocol" || w[0] == "knobs") {
            if (w.size() != 2) fail("expected \"" + w[0] + " FILE\"");
            (w[0] == "protocol" ? profile.protocol_path : profile.knobs_path) = beside(path, w[1]);
            continue;
        }
        if (w[0] == "unpowered") {
            if (w.size() < 2) fail("expected \"unpowered MODULE!GAUGE...\"");
            for (auto gauge = w.begin() + 1; gauge != w.end(); ++gauge) {
                // Each gauge must contain '!', as in MODULE!GAUGE.
                if (gauge->find('!') == std::string::npos) fail("a gauge is MODULE!GAUGE, not " + text::quoted(*gauge));
                profile.unpowered.push_back(*gauge);
            }
            continue;
        }
        // Any line that is not a keyword must start with '/' to be a property row.
        if (!w[0].starts_with('/')) fail("unknown line " + text::quoted(w[0]) + " (a property, protocol, knobs, unpowered or include)");
        if (w.size() < 3) fail("a row needs a property, a variable and a conversion");
        ProfileRow row;
        row.property = w[0];
        const SimVarInfo* info = feed::settable_variable(w[1]);
        if (info == nullptr) fail("no variable " + text::quoted(w[1]));
        row.variable = info->id;
        const auto kind = conversions().find(w[2]);
        if (kind == conversions().end()) fail("no conversion " + text::quoted(w[2]));
        row.conversion = kind->second;
        // LINEAR and MAGNITUDE take five words, SWITCH four, and the rest three: "/p VAR linear 2
        // 0".
        const std::size_t numbers = 3 + (has_scale(row.conversion) ? 1 : 0) + (has_offset(row.conversion) ? 1 : 0);
        if (w.size() != numbers) {
            fail(w[2] + " takes " + (has_offset(row.conversion) ? "a scale and an offset" : has_scale(row.conversion) ? "a threshold" : "no numbers"));
        }
        if (has_scale(row.conversion) && !job::parse_number(w[3], row.scale)) fail("the scale is not a number: " + text::quoted(w[3]));
        if (has_offset(row.conversion) && !job::parse_number(w[4], row.offset)) fail("the offset is not a number: " + text::quoted(w[4]));
        // TO and FROM come from two flags on one variable; any other variable from one row.
        const bool flag = row.conversion == Conversion::TO_FLAG || row.conversion == Conversion::FROM_FLAG;
        // Flag rows may share a variable, because the TO and FROM flags both feed one; any other
        // variable given twice is refused with the place it was first given.
        if (!flag) {
            if (const auto earlier = given.find(row.variable); earlier != given.end()) {
                fail(std::string(info->name) + " is given already, at " + earlier->second);
            }
            given[row.variable] = path + ":" + std::to_string(number);
        }
        profile.rows.push_back(std::move(row));
    }
}

} // namespace

Profile read_profile(const std::string& path) {
    Profile profile;
    profile.path = path;
    Given given;
    read_profile_lines(path, profile, given, 0);
    // A knobs line is optional, but a protocol line is required.
    if (profile.protocol_path.empty()) throw job::FileError(path, 0, "names no protocol file (a \"protocol FILE\" line)");
    if (profile.rows.empty()) throw job::FileError(path, 0, "has no rows");
    return profile;
}

std::string profile_path(const std::string& name_or_path, const std::string& profiles_folder) {
    // A plain name contains no '/', '\\' or '.': "twin" with folder "profiles" becomes
    // "profiles/twin.txt", while "twin.txt" or an empty string is returned unchanged.
    const bool plain_name = !name_or_path.empty() && name_or_path.find_first_of("/\\.") == std::string::npos;
    if (!plain_name) return name_or_path;
    if (profiles_folder.empty()) throw std::runtime_error("no profiles folder to find " + text::quoted(name_or_path) + " in: name a profile file");
    return (fs::path(profiles_folder) / (name_or_path + ".txt")).string();
}

FlightGearFeed::FlightGearFeed(const std::string& profile_path) : FlightGearFeed(read_profile(profile_path)) {}

// The protocol is read in the output direction, from the path the profile named.
FlightGearFeed::FlightGearFeed(Profile&& profile) : FlightGearFeed(profile, read_protocol(profile.protocol_path, Protocol::OUTPUT)) {}

FlightGearFeed::FlightGearFeed(Profile profile, Protocol protocol) : profile_(std::move(profile)), protocol_(std::move(protocol)) {
    // Index of the first node equal to the property, or -1 when there is none.
    auto chunk_of = [&](std::string_view property) -> long {
        for (std::size_t i = 0; i < protocol_.nodes.size(); ++i) {
            if (protocol_.nodes[i] == property) return static_cast<long>(i);
        }
        return -1;
    };
    for (const ProfileRow& row : profile_.rows) {
        const long chunk = chunk_of(row.property);
        // Every row must name a property the protocol sends, so each use has a valid chunk.
        if (chunk < 0) throw job::FileError(profile_.path, 0, "reads " + row.property + ", which " + protocol_.path + " does not send");
        uses_.push_back({static_cast<std::size_t>(chunk), row});
    }
    // May be -1; only the timed read needs it.
    elapsed_chunk_ = chunk_of(ELAPSED_TIME);
}

feed::Reading FlightGearFeed::read(std::string_view packet) const { return convert(packet, nullptr); }

feed::Reading FlightGearFeed::read(std::string_view line, double& elapsed) const {
    // Refused on each call rather than at construction, so an untimed feed still works.
    if (elapsed_chunk_ < 0) return feed::refused(protocol_.path + " sends no " + std::string(ELAPSED_TIME) + ": a recording needs its time");
    return convert(line, &elapsed);
}

feed::Reading FlightGearFeed::convert(std::string_view packet, double* elapsed) const {
    // Checked before splitting, so an oversized packet is never copied or split.
    if (packet.size() > feed::MAX_PACKET_BYTES) return feed::too_long(packet.size());
    std::vector<std::string> lines = job::split(std::string(packet), '\n');
    // Empty lines are dropped, so a trailing newline or CRLF-free blank lines don't count toward
    // the single line required.
    std::erase(lines, std::string());
    if (lines.size() != 1) return feed::refused(std::to_string(lines.size()) + " lines, the protocol sends one a packet");
    const std::vector<std::string> values = job::split(lines.front(), ',');
    // Every chunk must be present, even ones no row reads, so positions line up with nodes.
    if (values.size() != protocol_.nodes.size()) {
        return feed::refused(std::to_string(values.size()) + " values, the protocol sends " + std::to_string(protocol_.nodes.size()));
    }
    // Only the chunks read are checked: FlightGear sends what the aircraft lacks as it likes.
    auto number = [&](std::size_t chunk, double& value) -> std::string {
        if (!job::parse_number(values[chunk], value)) {
            // The value is numbered from 1 and named by its property.
            return "value " + std::to_string(chunk + 1) + " (" + protocol_.nodes[chunk] + ") " + text::quoted(values[chunk], 40) + " is not a number";
        }
        if (const std::string problem = feed::value_problem(value); !problem.empty()) {
            return "value " + std::to_string(chunk + 1) + " (" + protocol_.nodes[chunk] + ") " + problem;
        }
        return {};
    };
    feed::Reading reading;
    if (elapsed != nullptr) {
        // The time is checked first; a bad time refuses the whole line.
        if (std::string problem = number(static_cast<std::size_t>(elapsed_chunk_), *elapsed); !problem.empty()) return feed::refused(std::move(problem));
    }
    // 0 is neither flag, 1 is TO and 2 is FROM.
    int to_from = 0;
    u32 to_from_variable = 0;
    for (const Use& use : uses_) {
        double value = 0;
        if (std::string problem = number(use.chunk, value); !problem.empty()) return feed::refused(std::move(problem));
        const ProfileRow& row = use.row;
        // Negative clock values count as 0 and wrap at one day: 90061 gives 3661, hence hour 1,
        // minute 1, second 1.
        const double seconds = std::fmod(std::max(0.0, value), 86400.0);
        double converted = 0;
        switch (row.conversion) {
        case Conversion::LINEAR: converted = value * row.scale + row.offset; break;
        case Conversion::MAGNITUDE: converted = std::abs(value) * row.scale + row.offset; break;
        // 1 only when the value is strictly above the threshold.
        case Conversion::SWITCH: converted = value > row.scale ? 1.0 : 0.0; break;
        case Conversion::TO_FLAG:
        case Conversion::FROM_FLAG:
            // TO wins if a receiver ever sets both.
            if (value != 0 && (to_from == 0 || row.conversion == Conversion::TO_FLAG)) to_from = row.conversion == Conversion::TO_FLAG ? 1 : 2;
            // The last flag row's variable receives the combined result.
            to_from_variable = row.variable;
            // Flags skip the range step; their result is added once, after the loop.
            continue;
        case Conversion::HOUR: converted = std::floor(seconds / 3600); break;
        case Conversion::MINUTE: converted = std::floor(std::fmod(seconds, 3600) / 60); break;
        case Conversion::SECOND: converted = std::floor(std::fmod(seconds, 60)); break;
        }
        // A scale may carry a value past what any instrument reaches.
        if (std::string problem = feed::value_problem(converted); !problem.empty()) {
            return feed::refused(row.property + " converts to " + problem);
        }
        reading.changes.push_back({row.variable, feed::within_range(row.variable, converted)});
    }
    // One change for both flags, 0 when neither is set.
    if (to_from_variable != 0) reading.changes.push_back({to_from_variable, double(to_from)});
    return reading;
}

} // namespace flightgear
