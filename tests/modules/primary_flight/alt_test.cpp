// The altimeter "alt" through the host: the three drums and the pointer across their
// thresholds and wraps, the freeze switch, the two barometric readouts and the knob's
// events.
#include "brevolin_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct AltTest : BrevolinTest {
    // Each test gets the altimeter placed on a fresh fixture through this member initializer.
    host::PlacedGauge& alt = place("alt");

    // A drum's position is the Y-axis value of the element at that step.
    double drum(int step) { return at(alt, step).axis_value[host::AXIS_Y]; }

    // The drums read the altitude during the update; the pointer shows what the previous
    // update's gauge callback stored, so a second update brings it level.
    void settle() { update(alt, 2); }
};

struct DrumCase {
    double altitude;
    double ten_thousands, thousands, hundreds, pointer;
};

class AltDrumTest : public AltTest, public ::testing::WithParamInterface<DrumCase> {};

TEST_P(AltDrumTest, DrumsAndPointerShowTheAltitude) {
    const DrumCase& c = GetParam();
    panel.sim().set(VAR_INDICATED_ALTITUDE, c.altitude);
    settle();
    // Each unlit element is assumed to sit one step after its lit twin, so offset 1 checks the
    // same values on the unlit copy.
    for (int offset : {0, 1}) { // lit and unlit copies
        EXPECT_EQ(drum(ALT_TEN_THOUSANDS_LIT + offset), c.ten_thousands) << "copy " << offset;
        EXPECT_EQ(drum(ALT_THOUSANDS_LIT + offset), c.thousands) << "copy " << offset;
        EXPECT_EQ(drum(ALT_HUNDREDS_LIT + offset), c.hundreds) << "copy " << offset;
        EXPECT_EQ(at(alt, ALT_POINTER_LIT + offset).value, c.pointer) << "copy " << offset;
    }
    // The drums never move sideways.
    EXPECT_EQ(at(alt, ALT_HUNDREDS_LIT).axis_value[host::AXIS_X], 1.0);
    expect_no_faults();
}

// The hundreds drum and the pointer show the altitude modulo 1000, cut to an integer (999.9 gives
// 999). At an exact thousand the drum shows 1000 while the pointer shows 0. The thousands drum
// turns over at x951, so 1950 gives 1 and 1951 gives 2. Everything wraps past 100000. Below zero
// the drums stay at 0 and the hundreds value is cut without wrapping. NaN and out-of-range inputs
// turn the hundreds and pointer into INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Altitudes, AltDrumTest,
    ::testing::Values(DrumCase{0, 0, 0, 0, 0}, DrumCase{999, 0, 0, 999, 999}, DrumCase{999.9, 0, 0, 999, 999},
                      DrumCase{1000, 0, 1, 1000, 0}, DrumCase{1001, 0, 1, 1, 1}, DrumCase{1950, 0, 1, 950, 950},
                      DrumCase{1951, 0, 2, 951, 951}, DrumCase{2000, 0, 2, 1000, 0},
                      DrumCase{8950, 0, 8, 950, 950}, DrumCase{8951, 0, 9, 951, 951},
                      DrumCase{9951, 0, 9, 951, 951}, DrumCase{10000, 1, 9, 1000, 0},
                      DrumCase{10001, 1, 0, 1, 1}, DrumCase{19950, 1, 9, 950, 950},
                      DrumCase{19951, 2, 9, 951, 951}, DrumCase{89951, 9, 9, 951, 951},
                      DrumCase{100000, 9, 9, 1000, 0}, DrumCase{100001, 0, 0, 1, 1},
                      DrumCase{112345, 1, 2, 345, 345}, DrumCase{-50, 0, 0, -50, -50},
                      DrumCase{-1999.5, 0, 0, -1999, -1999},
                      DrumCase{NaN, 0, 0, INT32_MIN, INT32_MIN}, DrumCase{1e300, 0, 0, INT32_MIN, INT32_MIN},
                      DrumCase{-INF, 0, 0, INT32_MIN, INT32_MIN}));

TEST_F(AltTest, FailureModeThreeFreezesDrumsAndPointerAtTheirLastValues) {
    place("asi"); // publishes the switch block
    panel.sim().set(VAR_INDICATED_ALTITUDE, 5500);
    settle();
    // Mode 3 keeps the 5500 values (5 and 500) at 7700 and again at 12345. Modes 1 and 0 then
    // follow the altitude again.
    const struct {
        u32 mode;
        double altitude;
        double thousands, hundreds, pointer;
    } steps[] = {{3, 7700, 5, 500, 500}, {3, 12345, 5, 500, 500}, {1, 7700, 7, 700, 700}, {0, 1234, 1, 234, 234}};
    for (const auto& step : steps) {
        set_switch(ALT_FAILURE_MODE, step.mode);
        panel.sim().set(VAR_INDICATED_ALTITUDE, step.altitude);
        settle();
        // The ten-thousands drum is expected at 0 in every step: the altitudes that would move it
        // arrive only while frozen.
        EXPECT_EQ(drum(ALT_TEN_THOUSANDS_LIT), 0.0) << "mode " << step.mode;
        EXPECT_EQ(drum(ALT_THOUSANDS_UNLIT), step.thousands) << "mode " << step.mode;
        EXPECT_EQ(drum(ALT_HUNDREDS_LIT), step.hundreds) << "mode " << step.mode;
        EXPECT_EQ(at(alt, ALT_POINTER_UNLIT).value, step.pointer) << "mode " << step.mode;
    }
    expect_no_faults();
}

struct ReadoutCase {
    double millibars;
    const char* millibar_text;
    const char* inch_text;
};

class AltReadoutTest : public AltTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(AltReadoutTest, FormatsTheSettingAndReturnsItUnchanged) {
    const ReadoutCase& c = GetParam();
    panel.sim().set(VAR_BARO_SETTING_MB, c.millibars);
    update(alt);
    for (int step : {ALT_MILLIBARS_LIT, ALT_MILLIBARS_UNLIT}) {
        EXPECT_STREQ(at(alt, step).text.data(), c.millibar_text) << "step " << step;
    }
    for (int step : {ALT_INCHES_LIT, ALT_INCHES_UNLIT}) {
        EXPECT_STREQ(at(alt, step).text.data(), c.inch_text) << "step " << step;
    }
    // Every readout element's value is the raw setting, NaN included, whatever its text shows.
    for (int step : {ALT_MILLIBARS_LIT, ALT_MILLIBARS_UNLIT, ALT_INCHES_LIT, ALT_INCHES_UNLIT}) {
        if (std::isnan(c.millibars)) EXPECT_TRUE(std::isnan(at(alt, step).value)) << "step " << step;
        else EXPECT_EQ(at(alt, step).value, c.millibars) << "step " << step;
    }
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Settings, AltReadoutTest,
                         ::testing::Values(ReadoutCase{1013.25, "1013", "29.92"}, ReadoutCase{1000, "1000", "29.53"},
                                           ReadoutCase{950, " 950", "28.05"}, ReadoutCase{948.2, " 948", "28.00"},
                                           ReadoutCase{5, "   5", "0.15"}, ReadoutCase{-12.7, " -12", "-0.38"},
                                           ReadoutCase{INF, "-2147483648", "inf"}));

// A setting whose inch text is longer than the host's buffer is cut at the buffer's end,
// never written past it.
TEST_F(AltTest, TheInchReadoutOfAWildSettingStaysWithinTheBuffer) {
    for (double millibars : {1e300, -1e300, 1e30, NaN, -INF}) {
        panel.sim().set(VAR_BARO_SETTING_MB, millibars);
        update(alt);
        char full[400];
        // The expected text is built with the same factor and format. The 400-byte buffer holds
        // the roughly 300 digits that 1e300 produces.
        std::snprintf(full, sizeof full, "%2.2f", millibars * 0.0009869232667160128 * 29.92);
        // The cut leaves room for the terminator, so at most READOUT_TEXT_CAPACITY - 1 characters
        // are compared.
        const std::string expected(full, std::min(std::strlen(full), READOUT_TEXT_CAPACITY - 1));
        EXPECT_EQ(std::string(at(alt, ALT_INCHES_LIT).text.data()), expected) << millibars;
        // None of these settings fits an int, so the millibar text always shows INT32_MIN.
        EXPECT_STREQ(at(alt, ALT_MILLIBARS_LIT).text.data(), "-2147483648") << millibars;
    }
    expect_no_faults();
}

TEST_F(AltTest, TheKnobAsksTheHostToMoveTheSettingAndTheReadoutsFollow) {
    panel.sim().set(VAR_BARO_SETTING_MB, 1013.25);
    const struct {
        int x, y;
        double setting;
        const char* inches;
    } presses[] = {
        {250, 230, 1013.25 + host::BARO_STEP_MB, "29.93"}, // right half: increase
        {263, 262, 1013.25 + 2 * host::BARO_STEP_MB, "29.94"},
        {204, 207, 1013.25 + host::BARO_STEP_MB, "29.93"}, // left half: decrease
        {233, 262, 1013.25, "29.92"},
    };
    for (const auto& press : presses) {
        click(alt, press.x, press.y);
        // The setting has to change right after the click, before any update, because the host
        // applies the knob's event directly.
        EXPECT_NEAR(panel.sim().value(VAR_BARO_SETTING_MB), press.setting, 1e-9) << press.x << "," << press.y;
        update(alt);
        // The inch text changes only after the next update, in steps of one hundredth: from 29.92
        // to 29.93 and 29.94, then back down.
        EXPECT_STREQ(at(alt, ALT_INCHES_UNLIT).text.data(), press.inches) << press.x << "," << press.y;
    }
    // Clicks at x 203 and 264, just outside the pressed points 204 and 263, must return no event.
    EXPECT_EQ(panel.click(alt, 203, 230), nullptr);
    EXPECT_EQ(panel.click(alt, 264, 230), nullptr);
    expect_no_faults();
}

} // namespace
