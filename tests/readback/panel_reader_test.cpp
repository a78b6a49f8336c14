// The panel reader on pictures of known states: the whole default panel drawn as the live
// page shows it, read instrument by instrument and compared with what it was drawn from,
// in FlightGear's terms, with the margins the FlightGear test allows.
#include "cockpit.h"
#include "panel_reader.h"

namespace readback {
namespace {

constexpr double FPM_PER_UNIT = 0.7689468503937007; // vertical speed variable to feet per minute

struct KnownState {
    const char* name;
    std::map<std::string, double> values; // as the page's host holds them
    PanelReadings truth;                  // what a pilot reads, in FlightGear's senses
};
void PrintTo(const KnownState& state, std::ostream* out) { *out << state.name; }

PanelReadings truth(double bank, double pitch, double localizer, double glideslope, double heading, double bug, double course,
                    int to_from, double airspeed, double altitude, double fpm, double hour, double minute, double second, int lights) {
    PanelReadings t;
    t.bank = bank, t.pitch = pitch;
    t.director_localizer = t.situation_localizer = localizer;
    t.director_glideslope = t.situation_glideslope = glideslope;
    t.heading = heading, t.heading_bug = bug, t.course = course, t.to_from = to_from;
    t.airspeed = airspeed, t.altitude = altitude, t.vertical_speed = fpm;
    t.hour = hour, t.minute = minute, t.second = second, t.lights = lights;
    return t;
}

const KnownState STATES[] = {
    {"right_bank_nose_up_by_day",
     {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_ATTITUDE_BANK", -20}, {"VAR_ATTITUDE_PITCH", -5}, {"VAR_GYRO_HEADING", 93},
      {"VAR_HEADING_BUG", 120}, {"VAR_NAV1_COURSE", 111}, {"VAR_NAV1_TO_FROM", 1}, {"VAR_NAV1_COURSE_DEVIATION", 63.5},
      {"VAR_NAV1_GLIDESLOPE_DEVIATION", -50.8}, {"VAR_NAV1_GLIDESLOPE_STATUS", 1}, {"VAR_AIRSPEED", 95},
      {"VAR_INDICATED_ALTITUDE", 2210}, {"VAR_VERTICAL_SPEED", 500 / FPM_PER_UNIT}, {"VAR_CLOCK_HOUR", 12}, {"VAR_CLOCK_MINUTE", 7},
      {"VAR_CLOCK_SECOND", 38}, {"VAR_PANEL_LIGHTS", 0}},
     truth(20, 5, 0.5, 0.4, 93, 120, 111, 1, 95, 2210, 500, 0, 7, 38, 0)},
    {"left_bank_nose_down_at_night",
     {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_ATTITUDE_BANK", 25}, {"VAR_ATTITUDE_PITCH", 6}, {"VAR_GYRO_HEADING", 274},
      {"VAR_HEADING_BUG", 250}, {"VAR_NAV1_COURSE", 284}, {"VAR_NAV1_TO_FROM", 2}, {"VAR_NAV1_COURSE_DEVIATION", -76.2},
      {"VAR_NAV1_GLIDESLOPE_DEVIATION", 63.5}, {"VAR_NAV1_GLIDESLOPE_STATUS", 1}, {"VAR_AIRSPEED", 140},
      {"VAR_INDICATED_ALTITUDE", 1480}, {"VAR_VERTICAL_SPEED", -800 / FPM_PER_UNIT}, {"VAR_CLOCK_HOUR", 21}, {"VAR_CLOCK_MINUTE", 52},
      {"VAR_CLOCK_SECOND", 3}, {"VAR_PANEL_LIGHTS", 1}},
     truth(-25, -6, -0.6, -0.5, 274, 250, 284, 2, 140, 1480, -800, 9, 52, 3, 1)},
};

// In a directory of its own: the radio altimeter keeps its setting in the current one.
class PanelReaderTest : public Cockpit, public ::testing::WithParamInterface<KnownState> {};

double round_turn(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

TEST_P(PanelReaderTest, ReadsWhatThePanelWasDrawnFrom) {
    PanelReader reader(GAUGE_DIR, std::string(SOURCE_DIR) + "/host/panels/twin_turboprop.cfg");
    const KnownState& state = GetParam();
    const PanelReadings read = reader.read(reader.draw(state.values, {}), state.values, {});
    const PanelReadings& t = state.truth;
    EXPECT_NEAR(read.bank, t.bank, 2.0);
    EXPECT_NEAR(read.pitch, t.pitch, 1.5);
    EXPECT_NEAR(read.director_localizer, t.director_localizer, 0.06);
    EXPECT_NEAR(read.director_glideslope, t.director_glideslope, 0.06);
    EXPECT_NEAR(read.situation_localizer, t.situation_localizer, 0.06);
    EXPECT_NEAR(read.situation_glideslope, t.situation_glideslope, 0.06);
    EXPECT_LT(round_turn(read.heading, t.heading), 1.5) << read.heading;
    EXPECT_LT(round_turn(read.heading_bug, t.heading_bug), 2.5) << read.heading_bug;
    EXPECT_LT(round_turn(read.course, t.course), 2.5) << read.course;
    EXPECT_EQ(read.to_from, t.to_from);
    EXPECT_NEAR(read.airspeed, t.airspeed, 2);
    EXPECT_NEAR(read.altitude, t.altitude, 30);
    EXPECT_NEAR(read.vertical_speed, t.vertical_speed, 100);
    EXPECT_NEAR(read.hour, t.hour, 0.5);
    EXPECT_NEAR(read.minute, t.minute, 0.5);
    EXPECT_NEAR(read.second, t.second, 0.5);
    EXPECT_EQ(read.lights, t.lights);
}

INSTANTIATE_TEST_SUITE_P(States, PanelReaderTest, ::testing::ValuesIn(STATES), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace readback
