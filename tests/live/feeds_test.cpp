// Packets of the lines format read into variable changes, whole or not at all.
// FlightGear's packets are read by its profiles (tests/job/flightgear_test.cpp).
#include "feeds.h"

#include <gtest/gtest.h>

namespace {

using live::Reading;

// Returns the value of the first change to `id`; when there is none it records a failure and
// returns 0, so the test goes on.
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
    // An empty expected error marks a packet that must be taken.
    if (std::string(GetParam().error).empty()) {
        EXPECT_TRUE(reading.ok()) << reading.error;
    } else {
        EXPECT_FALSE(reading.ok());
        EXPECT_NE(reading.error.find(GetParam().error), std::string::npos) << reading.error;
        // A refused packet must also have no changes, not even from its valid lines.
        EXPECT_TRUE(reading.changes.empty());
    }
}

// The cases cover CRLF endings, an unknown name reported with its line number, the host-owned tick
// count refused like an unknown name, missing, extra, malformed or non-finite values, a value out
// of range, blank lines made of any whitespace, a packet longer than 8192 bytes, and bytes that
// can't be printed, shown as "?".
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
    // Two lines in one packet give two changes, each with its own value.
    const Reading reading = live::read_lines("VAR_AIRSPEED 150\nVAR_NAV1_TO_FROM 2\n");
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(change_of(reading, VAR_AIRSPEED), 150);
    EXPECT_EQ(change_of(reading, VAR_NAV1_TO_FROM), 2);
}

} // namespace
