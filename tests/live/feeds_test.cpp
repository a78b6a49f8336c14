// Feed packets read into variable changes, whole or not at all; FlightGear's protocol file
// and mapping table in step.
#include "feeds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using live::Reading;

const std::string MAPPING = std::string(SOURCE_DIR) + "/host/live/flightgear/mapping.txt";
const std::string PROTOCOL = std::string(SOURCE_DIR) + "/host/live/flightgear/gaugepanel.xml";

double change_of(const Reading& reading, u32 id) {
    for (const live::VariableChange& change : reading.changes) {
        if (change.id == id) return change.value;
    }
    ADD_FAILURE() << "no change of variable " << id;
    return 0;
}

struct LinesCase {
    const char* name;
    std::string packet;
    const char* error; // part of the refusal; empty when taken
};

class LinesFormat : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LinesFormat, TakesWholePacketsOrNone) {
    const Reading reading = live::read_lines(GetParam().packet);
    if (std::string(GetParam().error).empty()) {
        EXPECT_TRUE(reading.ok()) << reading.error;
    } else {
        EXPECT_FALSE(reading.ok());
        EXPECT_NE(reading.error.find(GetParam().error), std::string::npos) << reading.error;
        EXPECT_TRUE(reading.changes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packets, LinesFormat,
    ::testing::Values(LinesCase{"one", "VAR_AIRSPEED 150\n", ""}, LinesCase{"several_crlf", "VAR_AIRSPEED 150\r\nVAR_PANEL_LIGHTS +1\r\n", ""},
                      LinesCase{"unknown", "VAR_AIRSPEED 150\nVAR_WARP 9\n", "line 2: no variable \"VAR_WARP\""},
                      LinesCase{"host_owned_tick", "VAR_TICK_COUNT 5\n", "no variable \"VAR_TICK_COUNT\""},
                      LinesCase{"no_value", "VAR_AIRSPEED\n", "VAR_AIRSPEED needs one number"},
                      LinesCase{"trailing_junk", "VAR_AIRSPEED 12x\n", "needs one number"},
                      LinesCase{"two_values", "VAR_AIRSPEED 1 2\n", "needs one number"},
                      LinesCase{"not_finite", "VAR_AIRSPEED nan\n", "needs one number"},
                      LinesCase{"wild", "VAR_AIRSPEED 1e12\n", "beyond any instrument's reach"},
                      LinesCase{"empty", "\n\n", "no variable in the packet"},
                      LinesCase{"only_a_vertical_tab", "\v", "no variable in the packet"},
                      LinesCase{"only_a_form_feed", "\f\n", "no variable in the packet"},
                      LinesCase{"blank_lines_of_every_kind", "\v\f\nVAR_AIRSPEED 150\n \t\v\n", ""},
                      LinesCase{"too_long", "VAR_AIRSPEED 1\n" + std::string(9000, ' '), "more than the 8192 taken"},
                      LinesCase{"binary_shown_escaped", std::string("\x01\xff", 2) + " 3\n", "no variable \"??\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinesFormat, ChangesEveryVariableNamed) {
    const Reading reading = live::read_lines("VAR_AIRSPEED 150\nVAR_NAV1_TO_FROM 2\n");
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(change_of(reading, VAR_AIRSPEED), 150);
    EXPECT_EQ(change_of(reading, VAR_NAV1_TO_FROM), 2);
}

// ---- FlightGear ---------------------------------------------------------------------------------

// A packet of the shipped table: every chunk 0 unless named.
std::string packet_of(const live::FlightGearFeed& feed, const std::map<std::string, std::string>& values) {
    std::string packet;
    for (const auto& chunk : feed.chunks()) {
        if (!packet.empty()) packet += ",";
        const auto found = values.find(chunk.property);
        packet += found == values.end() ? "0" : found->second;
    }
    return packet + "\n";
}

TEST(FlightGear, ConvertsUnitsAndSensesToTheHosts) {
    const live::FlightGearFeed feed(MAPPING);
    const Reading reading = feed.read(packet_of(feed, {
        {"/orientation/pitch-deg", "5"},                                  // nose up
        {"/orientation/roll-deg", "-20"},                                 // left wing down
        {"/instrumentation/nav[0]/heading-needle-deflection-norm", "0.5"}, // needle right
        {"/instrumentation/nav[0]/gs-needle-deflection-norm", "0.5"},     // needle up: glideslope above
        {"/position/altitude-ft", "1000"},
        {"/velocities/vertical-speed-fps", "10"},
        {"/instrumentation/nav[0]/from-flag", "1"},
        {"/sim/time/local-day-seconds", "45296"}, // 12:34:56
        {"/controls/lighting/instruments-norm", "0.8"},
        {"/systems/electrical/volts", "28"},
        {"/engines/engine[1]/oil-temperature-degf", "212"},
    }));
    ASSERT_TRUE(reading.ok()) << reading.error;
    EXPECT_EQ(change_of(reading, VAR_ATTITUDE_PITCH), -5);
    EXPECT_EQ(change_of(reading, VAR_ATTITUDE_BANK), 20);
    EXPECT_NEAR(change_of(reading, VAR_NAV1_COURSE_DEVIATION), 63.5, 1e-9);
    EXPECT_NEAR(change_of(reading, VAR_NAV1_GLIDESLOPE_DEVIATION), -63.5, 1e-9);
    EXPECT_NEAR(change_of(reading, VAR_ALTITUDE), 304.8, 1e-9);
    EXPECT_NEAR(change_of(reading, VAR_VERTICAL_SPEED), 780.288, 1e-9);
    EXPECT_EQ(change_of(reading, VAR_NAV1_TO_FROM), 2);
    EXPECT_EQ(change_of(reading, VAR_CLOCK_HOUR), 12);
    EXPECT_EQ(change_of(reading, VAR_CLOCK_MINUTE), 34);
    EXPECT_EQ(change_of(reading, VAR_CLOCK_SECOND), 56);
    EXPECT_EQ(change_of(reading, VAR_PANEL_LIGHTS), 1);
    EXPECT_EQ(change_of(reading, VAR_INSTRUMENT_POWER), 1);
    EXPECT_NEAR(change_of(reading, VAR_ENG2_OIL_RIGHT_SCALE) * 0.09259259259259259, 100, 1e-6); // 212 F is 100 C
}

TEST(FlightGear, ToFromComesFromBothFlags) {
    const live::FlightGearFeed feed(MAPPING);
    for (auto [to, from, shown] : {std::tuple{"0", "0", 0}, {"1", "0", 1}, {"0", "1", 2}, {"1", "1", 1}}) {
        const Reading reading = feed.read(packet_of(feed, {{"/instrumentation/nav[0]/to-flag", to}, {"/instrumentation/nav[0]/from-flag", from}}));
        EXPECT_EQ(change_of(reading, VAR_NAV1_TO_FROM), shown) << to << from;
    }
}

TEST(FlightGear, RefusesPacketsThatDoNotParse) {
    const live::FlightGearFeed feed(MAPPING);
    const std::string good = packet_of(feed, {});
    for (auto [packet, error] : {std::pair<std::string, const char*>{"1,2,3\n", "3 values, the protocol sends"},
                                 {packet_of(feed, {{"/orientation/roll-deg", "abc"}}), "(/orientation/roll-deg) \"abc\" is not a number"},
                                 {packet_of(feed, {{"/orientation/roll-deg", "inf"}}), "is not a number"},
                                 {packet_of(feed, {{"/orientation/roll-deg", "1e30"}}), "beyond any instrument's reach"},
                                 {good + good, "2 lines, the protocol sends one a packet"},
                                 {"", "0 lines"}}) {
        const Reading reading = feed.read(packet);
        EXPECT_FALSE(reading.ok());
        EXPECT_NE(reading.error.find(error), std::string::npos) << reading.error;
    }
}

// The protocol file FlightGear reads sends exactly the table's rows, in the table's order.
TEST(FlightGear, ProtocolFileSendsTheTablesChunksInOrder) {
    std::ifstream in(PROTOCOL);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::vector<std::string> nodes;
    const std::regex node("<node>([^<]*)</node>");
    for (auto match = std::sregex_iterator(xml.begin(), xml.end(), node); match != std::sregex_iterator(); ++match) nodes.push_back((*match)[1]);
    const live::FlightGearFeed feed(MAPPING);
    std::vector<std::string> rows;
    for (const auto& chunk : feed.chunks()) rows.push_back(chunk.property);
    EXPECT_EQ(nodes, rows);
    EXPECT_NE(xml.find("<var_separator>,</var_separator>"), std::string::npos);
    EXPECT_NE(xml.find("<line_separator>newline</line_separator>"), std::string::npos);
}

struct BadTable {
    const char* name;
    const char* row;
    const char* error;
};

class MappingTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(MappingTable, NamesTheLineAtFault) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("mapping-" + std::string(GetParam().name) + ".txt");
    std::ofstream(path) << "# a table\n/a/b VAR_AIRSPEED linear 1 0\n" << GetParam().row << "\n";
    try {
        live::FlightGearFeed feed(path.string());
        ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(path.string() + ":3: " + GetParam().error), std::string::npos) << error.what();
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Rows, MappingTable,
                         ::testing::Values(BadTable{"no_conversion", "/c VAR_AIRSPEED", "a row needs a property, a variable and a conversion"},
                                           BadTable{"unknown_variable", "/c VAR_WARP linear 1 0", "no variable \"VAR_WARP\""},
                                           BadTable{"unknown_conversion", "/c VAR_AIRSPEED squared", "no conversion \"squared\""},
                                           BadTable{"no_offset", "/c VAR_AIRSPEED linear 2", "linear needs an offset"},
                                           BadTable{"extra_column", "/c VAR_AIRSPEED hour 3", "more columns than a row has: 3"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
