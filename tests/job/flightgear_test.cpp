// FlightGear's packets through the aircraft profiles: units and senses turned into the
// host's, values held to their variables' ranges, what an aircraft lacks left unpowered;
// the protocol files as FlightGear's own parser takes them; a recorded flight as the main
// job's scenario.
#include "flightgear_recording.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// The profiles and protocol files are read from the source tree, not from an installed copy.
const std::string FLIGHTGEAR = std::string(SOURCE_DIR) + "/host/flightgear";
const std::string TWIN = FLIGHTGEAR + "/profiles/twin_turboprop.txt";
const std::string C172 = FLIGHTGEAR + "/profiles/c172p.txt";

// The change a reading makes of a variable; NaN when it makes none.
double change_of(const feed::Reading& reading, u32 id) {
    // This returns the value of the first change to `id`. NaN stands for "no change", and callers
    // test it with std::isnan, because NaN never compares equal.
    for (const feed::VariableChange& change : reading.changes) {
        if (change.id == id) return change.value;
    }
    return std::nan("");
}

// A packet of the shipped protocol: every chunk 0 unless named.
std::string packet_of(const flightgear::FlightGearFeed& feed, const std::map<std::string, std::string>& values) {
    // This emits one field per protocol node, in the protocol's order, joined by commas and ended
    // by one newline. A node absent from `values` gets "0". Three nodes with only the second named
    // give "0,7,0\n".
    std::string packet;
    for (const std::string& property : feed.protocol().nodes) {
        if (!packet.empty()) packet += ",";
        const auto found = values.find(property);
        packet += found == values.end() ? "0" : found->second;
    }
    return packet + "\n";
}

// A file of its own for a test, removed after it.
class ScratchFile {
public:
    // This writes the content byte for byte and closes the stream before the constructor returns,
    // so the code under test reads a complete file.
    ScratchFile(const std::string& name, const std::string& content) : path_(fs::temp_directory_path() / name) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    // The file is removed when the object leaves scope, even when an assertion ends the test
    // early.
    ~ScratchFile() { fs::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

// One packet exercises most conversions. Senses are inverted: pitch 5 gives -5, and roll -20 gives
// bank 20. A needle deflection of 0.5 becomes 0.5 × 127 = 63.5, with the glideslope's sign flipped
// to -63.5. 1000 ft is 304.8 m. 10 ft/s is 3.048 m/s, and 3.048 × 256 is 780.288.
TEST(FlightGearProfiles, TurnUnitsAndSensesIntoTheHosts) {
    const flightgear::FlightGearFeed feed(TWIN);
    const feed::Reading reading = feed.read(packet_of(feed, {
        {"/orientation/pitch-deg", "5"},                                   // nose up
        {"/orientation/roll-deg", "-20"},                                  // left wing down
        {"/instrumentation/nav[0]/heading-needle-deflection-norm", "0.5"}, // needle right
        {"/instrumentation/nav[0]/gs-needle-deflection-norm", "0.5"},      // needle up: glideslope above
        {"/position/altitude-ft", "1000"},
        {"/velocities/vertical-speed-fps", "10"},
        {"/instrumentation/nav[0]/from-flag", "1"},
        {"/sim/time/local-day-seconds", "45296"}, // 12:34:56
        {"/controls/lighting/instruments-norm", "0.8"},
        {"/systems/electrical/volts", "28"},
        {"/engines/engine[1]/oil-temperature-degf", "212"},
        {"/engines/engine[0]/thruster/torque", "-657.5"}, // a propeller turning clockwise: half of 1315 ft.lb
        {"/engines/engine[1]/fuel-flow_pph", "410"},
    }));
    ASSERT_TRUE(reading.ok()) << reading.error;
    EXPECT_EQ(change_of(reading, VAR_ATTITUDE_PITCH), -5);
    EXPECT_EQ(change_of(reading, VAR_ATTITUDE_BANK), 20);
    EXPECT_NEAR(change_of(reading, VAR_NAV1_COURSE_DEVIATION), 63.5, 1e-9);
    EXPECT_NEAR(change_of(reading, VAR_NAV1_GLIDESLOPE_DEVIATION), -63.5, 1e-9);
    EXPECT_NEAR(change_of(reading, VAR_ALTITUDE), 304.8, 1e-9);
    EXPECT_NEAR(change_of(reading, VAR_VERTICAL_SPEED), 780.288, 1e-9);
    // Only the from flag is set, and that gives 2. ToFromComesFromBothFlags covers the other
    // combinations.
    EXPECT_EQ(change_of(reading, VAR_NAV1_TO_FROM), 2);
    // 45296 s is 12 × 3600 + 34 × 60 + 56, split into hour, minute and second.
    EXPECT_EQ(change_of(reading, VAR_CLOCK_HOUR), 12);
    EXPECT_EQ(change_of(reading, VAR_CLOCK_MINUTE), 34);
    EXPECT_EQ(change_of(reading, VAR_CLOCK_SECOND), 56);
    // A light level of 0.8 becomes the switch value 1.
    EXPECT_EQ(change_of(reading, VAR_PANEL_LIGHTS), 1);
    EXPECT_EQ(change_of(reading, VAR_INSTRUMENT_POWER), 1);
    EXPECT_NEAR(change_of(reading, VAR_ENG2_OIL_RIGHT_SCALE) * 0.09259259259259259, 100, 1e-6); // 212 F is 100 C
    // The propeller's negative torque comes out positive, as a fraction: -657.5 ft.lb is half of
    // 1315 with its sign flipped.
    EXPECT_NEAR(change_of(reading, VAR_ENG1_TORQUE), 0.5, 1e-6);
    EXPECT_EQ(change_of(reading, VAR_ENG2_FUEL_FLOW), 410);
    EXPECT_TRUE(feed.profile().unpowered.empty()) << "the twin turboprop has data for every gauge";
}

// The Cessna's one piston engine on engine 1's gauges; nothing of FlightGear's idle second
// engine reaches the panel, whose engine-2 gauges and turbine-only gauges are unpowered.
TEST(FlightGearProfiles, TheCessnaScalesItsRevolutionsAndHasNoSecondEngine) {
    const flightgear::FlightGearFeed feed(C172);
    const feed::Reading reading = feed.read(packet_of(feed, {
        {"/engines/engine[0]/rpm", "2700"},
        {"/engines/engine[0]/fuel-flow_pph", "52"},
        {"/engines/engine[1]/rpm", "800"},
        {"/engines/engine[1]/oil-temperature-degf", "52"},
    }));
    ASSERT_TRUE(reading.ok()) << reading.error;
    // The red line at the gauge's 100 %: where its scale, 70 % at 1000 rpm, climbs 30 more.
    EXPECT_NEAR(change_of(reading, VAR_ENG1_RPM), 1000 + 30 / 0.04895122010916122, 0.5);
    EXPECT_EQ(change_of(reading, VAR_ENG1_FUEL_FLOW), 52);
    // Each of these ids must get no change at all from the Cessna. FlightGear's second engine is
    // sent but never read, so engine 2 and the turbine gauges keep whatever the panel held.
    for (u32 id : {VAR_ENG2_RPM, VAR_ENG2_OIL_RIGHT_SCALE, VAR_ENG2_OIL_LEFT_SCALE, VAR_ENG2_FUEL_FLOW, VAR_ENG2_TORQUE, VAR_ENG2_ITT,
                   VAR_ENG1_TORQUE, VAR_ENG1_ITT, VAR_FT_VALUE}) {
        EXPECT_TRUE(std::isnan(change_of(reading, id))) << "variable " << id << " is set";
    }
    const std::vector<std::string>& unpowered = feed.profile().unpowered;
    for (const char* gauge : {"engine!TRQ1_Indicator", "engine!ITT1_Indicator", "engine!RPM2_Indicator", "engine!FF2_Indicator",
                              "engine!OIL2_Indicator", "engine!TRQ2_Indicator", "engine!ITT2_Indicator", "engine!FT1_Indicator"}) {
        // The gauges the profile has no data for are listed as unpowered. Engine 1's piston
        // gauges, checked below, must not be on that list.
        EXPECT_NE(std::ranges::find(unpowered, gauge), unpowered.end()) << gauge;
    }
    for (const char* gauge : {"engine!RPM1_Indicator", "engine!FF1_Indicator", "engine!OIL1_Indicator"}) {
        EXPECT_EQ(std::ranges::find(unpowered, gauge), unpowered.end()) << gauge;
    }
}

// Every value a variable takes stays within the range it has on the simulator family.
struct RangeCase {
    const char* name;
    const char* property;
    const char* value;
    u32 variable;
    double shown;
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class HeldToRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(HeldToRange, ByEveryProfile) {
    // The same raw value must come out the same under both profiles, so the limits belong to the
    // variable, not to the aircraft.
    for (const std::string& profile : {TWIN, C172}) {
        const flightgear::FlightGearFeed feed(profile);
        const feed::Reading reading = feed.read(packet_of(feed, {{GetParam().property, GetParam().value}}));
        ASSERT_TRUE(reading.ok()) << reading.error;
        EXPECT_NEAR(change_of(reading, GetParam().variable), GetParam().shown, 1e-9) << profile;
    }
}

// Worked cases. A slip of 11.6 clamps to 127. A localizer deflection of 2.5 gives 317.5, which
// clamps to 127. A glideslope of 3 gives -381, which clamps to -127. A heading of 361.5 wraps to
// 1.5 and -10 wraps to 350. A course of -1085 plus 4 × 360 is 355. A roll of -190 wraps to 170 and
// is negated to -170. A pitch of -120 is negated to 120 and clamped to 90. A negative airspeed is
// held at 0.
INSTANTIATE_TEST_SUITE_P(
    Values, HeldToRange,
    ::testing::Values(
        // What FlightGear once sent: the ball stays in its tube.
        RangeCase{"slip_ball_out_of_its_tube", "/instrumentation/slip-skid-ball/indicated-slip-skid", "11.6", VAR_SLIP_BALL, 127},
        RangeCase{"slip_ball_left", "/instrumentation/slip-skid-ball/indicated-slip-skid", "-1e6", VAR_SLIP_BALL, -127},
        RangeCase{"localizer_past_full_scale", "/instrumentation/nav[0]/heading-needle-deflection-norm", "2.5", VAR_NAV1_COURSE_DEVIATION, 127},
        RangeCase{"glideslope_past_full_scale", "/instrumentation/nav[0]/gs-needle-deflection-norm", "3", VAR_NAV1_GLIDESLOPE_DEVIATION, -127},
        RangeCase{"heading_past_north", "/instrumentation/heading-indicator/indicated-heading-deg", "361.5", VAR_GYRO_HEADING, 1.5},
        RangeCase{"heading_below_north", "/instrumentation/heading-indicator/indicated-heading-deg", "-10", VAR_GYRO_HEADING, 350},
        RangeCase{"heading_at_360", "/autopilot/settings/heading-bug-deg", "360", VAR_HEADING_BUG, 0},
        RangeCase{"course_far_round", "/instrumentation/nav[0]/radials/selected-deg", "-1085", VAR_NAV1_COURSE, 355},
        RangeCase{"roll_past_inverted", "/orientation/roll-deg", "-190", VAR_ATTITUDE_BANK, -170},
        RangeCase{"pitch_past_vertical", "/orientation/pitch-deg", "-120", VAR_ATTITUDE_PITCH, 90},
        RangeCase{"altimeter_setting_low", "/instrumentation/altimeter/setting-hpa", "900", VAR_BARO_SETTING_MB, host::BARO_MIN_MB},
        RangeCase{"airspeed_backwards", "/instrumentation/airspeed-indicator/indicated-speed-kt", "-3", VAR_AIRSPEED, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlightGearProfiles, ToFromComesFromBothFlags) {
    const flightgear::FlightGearFeed feed(TWIN);
    // The to flag wins when both are set: (1,1) shows 1, the same as to alone.
    for (auto [to, from, shown] : {std::tuple{"0", "0", 0}, {"1", "0", 1}, {"0", "1", 2}, {"1", "1", 1}}) {
        const feed::Reading reading = feed.read(packet_of(feed, {{"/instrumentation/nav[0]/to-flag", to}, {"/instrumentation/nav[0]/from-flag", from}}));
        EXPECT_EQ(change_of(reading, VAR_NAV1_TO_FROM), shown) << to << from;
    }
}

// A packet that fails is refused whole. The reading carries an error and no changes at all, so no
// partly applied packet reaches the panel.
TEST(FlightGearProfiles, RefuseWholePacketsThatDoNotRead) {
    const flightgear::FlightGearFeed feed(TWIN);
    const std::string good = packet_of(feed, {});
    for (auto [packet, error] : {std::pair<std::string, const char*>{"1,2,3\n", "3 values, the protocol sends"},
                                 {packet_of(feed, {{"/orientation/roll-deg", "abc"}}), "(/orientation/roll-deg) \"abc\" is not a number"},
                                 {packet_of(feed, {{"/orientation/roll-deg", "inf"}}), "is not a number"},
                                 {packet_of(feed, {{"/orientation/roll-deg", "1e30"}}), "beyond any instrument's reach"},
                                 {packet_of(feed, {{"/position/ground-elev-m", "9e7"}}), "converts to beyond any instrument's reach"},
                                 {good + good, "2 lines, the protocol sends one a packet"},
                                 {std::string(9000, ','), "more than the 8192 taken"},
                                 {"", "0 lines"}}) {
        const feed::Reading reading = feed.read(packet);
        EXPECT_FALSE(reading.ok());
        EXPECT_TRUE(reading.changes.empty());
        EXPECT_NE(reading.error.find(error), std::string::npos) << reading.error;
    }
    // What the Cessna lacks FlightGear sends as it likes: it is not read.
    const flightgear::FlightGearFeed cessna(C172);
    // A "-nan" in an unread property does not spoil the packet, because the Cessna has no row for
    // engine[1]'s ITT.
    EXPECT_TRUE(cessna.read(packet_of(cessna, {{"/engines/engine[1]/itt_degf", "-nan"}})).ok());
}

// ---- the files FlightGear reads -----------------------------------------------------------

// Every profile reads only what the protocol sends, and its knobs turn linear rows.
TEST(FlightGearFiles, EveryProfileReadsWhatTheProtocolSends) {
    // Only files that name a protocol count as profiles. Any other file in the folder is skipped
    // rather than failed.
    int profiles = 0;
    for (const auto& entry : fs::directory_iterator(FLIGHTGEAR + "/profiles")) {
        const flightgear::Profile profile = flightgear::read_profile(entry.path().string());
        if (profile.protocol_path.empty()) continue;
        ++profiles;
        // Building a feed also checks each row against the protocol, so this catches a profile
        // that reads a property the protocol does not send.
        EXPECT_NO_THROW(flightgear::FlightGearFeed{entry.path().string()}) << entry.path();
        const flightgear::Protocol protocol = flightgear::read_protocol(profile.protocol_path, flightgear::Protocol::OUTPUT);
        // ELAPSED_TIME must be the first chunk, because a recording takes its timeline from it.
        EXPECT_EQ(protocol.nodes.front(), flightgear::ELAPSED_TIME) << "a recording's clock comes first";
    }
    // Exactly the twin turboprop and the Cessna are shipped. Adding a profile means updating this
    // count.
    EXPECT_EQ(profiles, 2);
}

// The check a strict XML parser makes, the one FlightGear reads its files with: any XML
// file the project ships is well formed.
TEST(FlightGearFiles, EveryXmlFileWeShipIsWellFormed) {
    int files = 0;
    // The walk covers the whole source tree. Directories that are hidden, named "build…", named
    // "node_modules" or named "out" are pruned: disable_recursion_pending keeps the iterator from
    // descending into the entry just reached.
    for (auto entry = fs::recursive_directory_iterator(SOURCE_DIR); entry != fs::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && (name.starts_with(".") || name.starts_with("build") || name == "node_modules" || name == "out")) {
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->path().extension() != ".xml") continue;
        std::ifstream in(entry->path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        XML_Parser parser = XML_ParserCreate(nullptr);
        // The whole text goes in one call with isFinal true, so an unclosed element is also
        // reported as an error. The size is cast to int for expat's API.
        const bool well_formed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_ERROR;
        // The report carries expat's line and error string for the failing file.
        EXPECT_TRUE(well_formed) << entry->path() << ":" << XML_GetCurrentLineNumber(parser) << ": "
                                 << XML_ErrorString(XML_GetErrorCode(parser));
        // The parser is freed on both paths, after its error details have been read.
        XML_ParserFree(parser);
        ++files;
    }
    // At least two files must have been checked, so a wrong SOURCE_DIR cannot pass by finding
    // nothing.
    EXPECT_GE(files, 2);
}

struct ProtocolCase {
    const char* name;
    std::string text;
    const char* error;
};

void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }

class ProtocolRefused : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(ProtocolRefused, NamesTheFault) {
    // The scratch file is named after the case, so the cases never share a file.
    const ScratchFile file(std::string("protocol-") + GetParam().name + ".xml", GetParam().text);
    try {
        flightgear::read_protocol(file.path(), flightgear::Protocol::OUTPUT);
        ADD_FAILURE() << "taken";
    } catch (const job::FileError& error) {
        // The message must start with the file's path, a colon and then the case's text. Where the
        // text begins with a line number, the fault is pinned to that line.
        EXPECT_NE(std::string(error.what()).find(file.path() + ":" + GetParam().error), std::string::npos) << error.what();
    }
}

const std::string OUTPUT_START = "<?xml version=\"1.0\"?>\n<PropertyList><generic><output>\n";
const std::string SEPARATORS = "<line_separator>newline</line_separator><var_separator>,</var_separator>\n";
const std::string OUTPUT_END = "</output></generic></PropertyList>\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ProtocolRefused,
    ::testing::Values(
        // The header comment that kept FlightGear from starting.
        ProtocolCase{"double_hyphen_in_comment", "<?xml version=\"1.0\"?>\n<!-- start with\n  --generic=socket -->\n<PropertyList/>\n",
                     "3: not XML FlightGear takes: not well-formed (invalid token)"},
        ProtocolCase{"unclosed", OUTPUT_START + SEPARATORS, "4: not XML FlightGear takes"},
        ProtocolCase{"no_output", "<?xml version=\"1.0\"?>\n<PropertyList><generic><input/></generic></PropertyList>\n",
                     " has no <PropertyList><generic><output> block"},
        ProtocolCase{"tab_separated",
                     OUTPUT_START + "<line_separator>newline</line_separator><var_separator>tab</var_separator>\n<chunk><node>/a</node></chunk>\n" + OUTPUT_END,
                     " separates its values with \"tab\""},
        ProtocolCase{"chunk_without_node", OUTPUT_START + SEPARATORS + "<chunk>\n<format>Data</format></chunk>\n" + OUTPUT_END,
                     "4: a chunk without a <node>"},
        ProtocolCase{"no_chunks", OUTPUT_START + SEPARATORS + OUTPUT_END, " has no chunks"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProfileCase {
    const char* name;
    const char* row; // the third line of a profile sending /a and /c
    const char* error;
};

void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.name; }

class ProfileRefused : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileRefused, NamesTheLineAtFault) {
    const std::string stem = std::string("profile-") + GetParam().name;
    const ScratchFile protocol(stem + ".xml", OUTPUT_START + SEPARATORS + "<chunk><node>/a</node></chunk><chunk><node>/c</node></chunk>\n" + OUTPUT_END);
    const ScratchFile profile(stem + ".txt", "# a profile\nprotocol " + stem + ".xml\n/a VAR_AIRSPEED linear 1 0\n" + GetParam().row + "\n");
    try {
        flightgear::FlightGearFeed feed(profile.path());
        ADD_FAILURE() << "taken";
    } catch (const job::FileError& error) {
        EXPECT_NE(std::string(error.what()).find(profile.path() + ":" + GetParam().error), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileRefused,
    ::testing::Values(ProfileCase{"no_conversion", "/c VAR_ALTITUDE", "4: a row needs a property, a variable and a conversion"},
                      ProfileCase{"unknown_variable", "/c VAR_WARP linear 1 0", "4: no variable \"VAR_WARP\""},
                      ProfileCase{"unknown_conversion", "/c VAR_ALTITUDE squared", "4: no conversion \"squared\""},
                      ProfileCase{"no_offset", "/c VAR_ALTITUDE linear 2", "4: linear takes a scale and an offset"},
                      ProfileCase{"extra_column", "/c VAR_ALTITUDE hour 3", "4: hour takes no numbers"},
                      ProfileCase{"scale_not_a_number", "/c VAR_ALTITUDE switch x", "4: the scale is not a number"},
                      ProfileCase{"variable_twice", "/c VAR_AIRSPEED linear 1 0", "4: VAR_AIRSPEED is given already, at"},
                      ProfileCase{"unknown_line", "engines twin", "4: unknown line \"engines\""},
                      ProfileCase{"unpowered_not_a_gauge", "unpowered engine!FT1_Indicator TRQ2", "4: a gauge is MODULE!GAUGE, not \"TRQ2\""},
                      ProfileCase{"not_sent", "/b VAR_ALTITUDE linear 1 0", " reads /b, which"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlightGearFiles, ProfilesIncludingEachOtherAreRefused) {
    const ScratchFile profile("profile-includes-itself.txt", "# round and round\ninclude profile-includes-itself.txt\n");
    try {
        flightgear::read_profile(profile.path());
        ADD_FAILURE() << "taken";
    } catch (const job::FileError& error) {
        EXPECT_NE(std::string(error.what()).find(profile.path() + ":2: includes more than 4 files deep"), std::string::npos) << error.what();
    }
}

TEST(FlightGearFiles, AProfileNamesItsProtocol) {
    const ScratchFile profile("profile-without-protocol.txt", "/a VAR_AIRSPEED linear 1 0\n");
    // A profile without a protocol line is refused when it is read, before any feed is built.
    EXPECT_THROW(flightgear::read_profile(profile.path()), job::FileError);
}

TEST(FlightGearFiles, APlainNameIsAProfileOfTheFolder) {
    // A plain name becomes "<folder>/<name>.txt". A name with a slash or a ".txt" ending is taken
    // as a path and returned unchanged. A plain name with an empty folder is refused.
    EXPECT_EQ(flightgear::profile_path("c172p", "/p"), "/p/c172p.txt");
    EXPECT_EQ(flightgear::profile_path("mine/c172p.txt", "/p"), "mine/c172p.txt");
    EXPECT_EQ(flightgear::profile_path("c172p.txt", "/p"), "c172p.txt");
    EXPECT_THROW(flightgear::profile_path("c172p", ""), std::runtime_error);
}

// ---- a recorded flight ----------------------------------------------------------------------

// A recording's line at FlightGear's time `elapsed`, with some properties set.
std::string sample(const flightgear::FlightGearFeed& feed, double elapsed, const std::map<std::string, std::string>& values) {
    // This overrides or adds the elapsed-time chunk, so every line carries FlightGear's clock. All
    // other properties follow packet_of's rule of 0 unless named.
    std::map<std::string, std::string> all = values;
    all[std::string(flightgear::ELAPSED_TIME)] = std::to_string(elapsed);
    return packet_of(feed, all);
}

TEST(FlightGearRecording, BecomesAScenarioFromItsFirstSample) {
    const flightgear::FlightGearFeed feed(C172);
    const std::string recording = sample(feed, 100.0, {{"/orientation/roll-deg", "10"}, {"/instrumentation/airspeed-indicator/indicated-speed-kt", "90"}}) +
                                  sample(feed, 100.1, {{"/orientation/roll-deg", "10"}, {"/instrumentation/airspeed-indicator/indicated-speed-kt", "91"}}) +
                                  sample(feed, 100.5, {{"/orientation/roll-deg", "-5"}, {"/instrumentation/airspeed-indicator/indicated-speed-kt", "91"}});
    const job::Scenario scenario = job::parse_recording("flight.csv", recording, feed);
    EXPECT_NEAR(scenario.duration, 0.5, 1e-9);
    // A key where the variable changes, at the time from the first sample.
    const std::vector<job::VariableKey>& bank = scenario.variables.at(VAR_ATTITUDE_BANK);
    ASSERT_EQ(bank.size(), 2u);
    EXPECT_EQ(bank[0].time, 0);
    EXPECT_EQ(bank[0].value, -10);
    EXPECT_NEAR(bank[1].time, 0.5, 1e-9);
    EXPECT_EQ(bank[1].value, 5);
    EXPECT_EQ(bank[1].line, 3);
    EXPECT_EQ(scenario.variables.at(VAR_AIRSPEED).size(), 2u);
    EXPECT_EQ(scenario.unpowered, feed.profile().unpowered);
    // The engine 2 rows the Cessna lacks produce no track, not even one of zeros.
    EXPECT_FALSE(scenario.variables.contains(VAR_ENG2_RPM));
}

TEST(FlightGearRecording, ALastLineCutShortIsLeftOut) {
    const flightgear::FlightGearFeed feed(C172);
    const std::string whole = sample(feed, 1, {}) + sample(feed, 2, {});
    // "3.0,12" has no newline, so it is taken as a write cut off mid-line and dropped. The flight
    // ends at the second sample, 2 - 1 = 1 s.
    const job::Scenario scenario = job::parse_recording("flight.csv", whole + "3.0,12", feed);
    EXPECT_EQ(scenario.duration, 1);
}

TEST(FlightGearRecording, RefusesWhatIsNoFlight) {
    const flightgear::FlightGearFeed feed(C172);
    const std::string one = sample(feed, 1, {}), two = sample(feed, 2, {});
    // The refusals are: a short line among good ones, reported at its line; time running
    // backwards; a single sample or an empty file, neither of which has a span; and a jump from 1
    // s to 90000 s, past the 86400 s in a day.
    for (auto [recording, error] : {std::pair<std::string, const char*>{one + "1,2\n" + two, "flight.csv:2: 2 values, the protocol sends"},
                                    {two + one, "flight.csv:2: FlightGear's time goes back, from 2"},
                                    {one, "flight.csv: holds no flight"},
                                    {"", "flight.csv: holds no flight"},
                                    {one + sample(feed, 90000, {}), "flight.csv:2: the flight runs on past a day"}}) {
        try {
            job::parse_recording("flight.csv", recording, feed);
            ADD_FAILURE() << "taken: " << error;
        } catch (const job::FileError& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(error), std::string::npos) << refusal.what();
        }
    }
}

TEST(FlightGearRecording, NeedsTheElapsedTimeChunk) {
    const ScratchFile protocol("timeless.xml", OUTPUT_START + SEPARATORS + "<chunk><node>/a</node></chunk>\n" + OUTPUT_END);
    const ScratchFile profile("timeless.txt", "protocol timeless.xml\n/a VAR_AIRSPEED linear 1 0\n");
    const flightgear::FlightGearFeed feed(profile.path());
    // A live packet reads without a clock chunk. Only a recording needs one, so the refusal comes
    // from parse_recording, not from the feed.
    EXPECT_TRUE(feed.read("5\n").ok());
    try {
        job::parse_recording("flight.csv", "5\n6\n", feed);
        ADD_FAILURE() << "taken";
    } catch (const job::FileError& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("sends no /sim/time/elapsed-sec"), std::string::npos) << refusal.what();
    }
}

} // namespace
