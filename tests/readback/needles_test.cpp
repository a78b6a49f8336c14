// Every needle of the six modules read from the drawn picture: where it points must be the
// painted mark of the value it shows, at the low, middle and high end of its scale and
// past its limit, by day and by night; and every pointer lies over what it moves across.
#include "cockpit.h"
#include "dial_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace readback {
namespace {

// One press on the gauge face at (x, y), repeated `times` times, made before the gauge is settled.
struct Click {
    int x, y, times;
};

// One needle check: the gauge placed by name, the element found by the bitmap it draws and its
// occurrence, the simulator values set, and the value the needle must show.
struct NeedleCase : Case {
    const char* gauge;
    u32 bitmap;
    int occurrence; // among the shown elements drawing that bitmap, in tree order
    std::vector<Setting> settings;
    Expect expect;
    bool on_a_mark = true; // the dial paints a mark at that value
    // Presses applied in order before settling, so the needle is read at the value they leave;
    // empty for most cases.
    std::vector<Click> clicks = {};
};

// radio_height divides by this because the variable it sets is in metres: 200 ft gives 200.5 /
// 3.28084, about 61.11.
constexpr double FEET_PER_METRE = 3.28083989501312;
constexpr double FPM_PER_UNIT = 0.7689468503937007; // vertical speed variable to feet per minute
// Fuel-flow settings multiply kilograms by this; the expected reading is the kilograms over a
// hundred, so 500 kg expects 5 and 1000 kg expects 10.
constexpr double LB_PER_KG = 1 / 0.4535924;
// The turbine temperature is set in Fahrenheit from a Celsius figure: 800 °C gives 1472, and 0 °C
// gives the 32 that itt_0 sets directly.
double fahrenheit(double celsius) { return celsius * 1.8 + 32; }
// The radio altimeter's height above a field at the datum, half a foot clear of the whole foot.
Setting radio_height(double feet) { return {"VAR_ALTITUDE", (feet + 0.5) / FEET_PER_METRE}; }

// Past-limit cases expect the needle pinned at its scale's end (airspeed 400 reads 300, RPM 2500
// reads 105), and airspeed 10 reads the bottom 40. The altimeter pointer shows feet within the
// thousand (5500 reads 500, 12000 reads 0), and the hour hand wraps at twelve (23 reads 11). Cases
// whose value falls between painted marks, or off any scale, turn off the mark check.
const NeedleCase NEEDLES[] = {
    // airspeed: needle, maximum-speed pointer and the three speed bugs
    {"airspeed_low", "Brevolin!asi", 0x1060, 0, {{"VAR_AIRSPEED", 40}}, at(40)},
    {"airspeed_middle", "Brevolin!asi", 0x1060, 0, {{"VAR_AIRSPEED", 170}}, at(170)},
    {"airspeed_high", "Brevolin!asi", 0x1060, 0, {{"VAR_AIRSPEED", 300}}, at(300)},
    {"airspeed_past_limit", "Brevolin!asi", 0x1060, 0, {{"VAR_AIRSPEED", 400}}, at(300)},
    {"airspeed_below_scale", "Brevolin!asi", 0x1060, 0, {{"VAR_AIRSPEED", 10}}, at(40)},
    {"max_speed_standard_day", "Brevolin!asi", 0x1090, 0, {{"VAR_AMBIENT_TEMPERATURE", 15 / 256.0}}, at(300)},
    {"max_speed_cold", "Brevolin!asi", 0x1090, 0, {{"VAR_AMBIENT_TEMPERATURE", -56.5 / 256.0}}, at(275.42), false},
    {"bug_3", "Brevolin!asi", 0x1070, 0, {}, at(50)},
    {"bug_2", "Brevolin!asi", 0x1070, 1, {}, at(45)},
    {"bug_1", "Brevolin!asi", 0x1070, 2, {}, at(40)},
    // vertical speed
    {"climb_none", "Brevolin!vsi", 0x1020, 0, {{"VAR_VERTICAL_SPEED", 0}}, at(0)},
    {"climb_1000", "Brevolin!vsi", 0x1020, 0, {{"VAR_VERTICAL_SPEED", 1000 / FPM_PER_UNIT}}, at(1000)},
    {"descent_2000", "Brevolin!vsi", 0x1020, 0, {{"VAR_VERTICAL_SPEED", -2000 / FPM_PER_UNIT}}, at(-2000)},
    {"climb_4000", "Brevolin!vsi", 0x1020, 0, {{"VAR_VERTICAL_SPEED", 4000 / FPM_PER_UNIT + 0.5}}, at(4000)},
    {"climb_past_limit", "Brevolin!vsi", 0x1020, 0, {{"VAR_VERTICAL_SPEED", 9000 / FPM_PER_UNIT}}, at(4000)},
    // altimeter pointer: one turn per thousand feet
    {"altitude_0", "Brevolin!alt", 0x1110, 0, {{"VAR_INDICATED_ALTITUDE", 0}}, at(0)},
    {"altitude_5500", "Brevolin!alt", 0x1110, 0, {{"VAR_INDICATED_ALTITUDE", 5500}}, at(500)},
    {"altitude_9900", "Brevolin!alt", 0x1110, 0, {{"VAR_INDICATED_ALTITUDE", 9900}}, at(900)},
    {"altitude_whole_thousand", "Brevolin!alt", 0x1110, 0, {{"VAR_INDICATED_ALTITUDE", 12000}}, at(0)},
    // clock hands; twelve o'clock lies past the hour table's last entry
    {"hour_0", "Brevolin!clock", 0x1170, 0, {{"VAR_CLOCK_HOUR", 0}, {"VAR_CLOCK_MINUTE", 45}, {"VAR_CLOCK_SECOND", 30}}, at(0)},
    {"hour_3", "Brevolin!clock", 0x1170, 0, {{"VAR_CLOCK_HOUR", 3}, {"VAR_CLOCK_MINUTE", 40}, {"VAR_CLOCK_SECOND", 10}}, at(3)},
    {"hour_23", "Brevolin!clock", 0x1170, 0, {{"VAR_CLOCK_HOUR", 23}, {"VAR_CLOCK_MINUTE", 30}, {"VAR_CLOCK_SECOND", 0}}, at(11)},
    {"hour_12", "Brevolin!clock", 0x1170, 0, {{"VAR_CLOCK_HOUR", 12}, {"VAR_CLOCK_MINUTE", 5}, {"VAR_CLOCK_SECOND", 50}}, turned(1)},
    {"minute_0", "Brevolin!clock", 0x1180, 0, {{"VAR_CLOCK_HOUR", 7}, {"VAR_CLOCK_MINUTE", 0}, {"VAR_CLOCK_SECOND", 30}}, at(0)},
    {"minute_15", "Brevolin!clock", 0x1180, 0, {{"VAR_CLOCK_HOUR", 7}, {"VAR_CLOCK_MINUTE", 15}, {"VAR_CLOCK_SECOND", 40}}, at(15)},
    {"minute_59", "Brevolin!clock", 0x1180, 0, {{"VAR_CLOCK_HOUR", 7}, {"VAR_CLOCK_MINUTE", 59}, {"VAR_CLOCK_SECOND", 20}}, at(59)},
    {"second_0", "Brevolin!clock", 0x1190, 0, {{"VAR_CLOCK_HOUR", 2}, {"VAR_CLOCK_MINUTE", 50}, {"VAR_CLOCK_SECOND", 0}}, at(0)},
    {"second_20", "Brevolin!clock", 0x1190, 0, {{"VAR_CLOCK_HOUR", 2}, {"VAR_CLOCK_MINUTE", 50}, {"VAR_CLOCK_SECOND", 20}}, at(20)},
    {"second_59", "Brevolin!clock", 0x1190, 0, {{"VAR_CLOCK_HOUR", 2}, {"VAR_CLOCK_MINUTE", 50}, {"VAR_CLOCK_SECOND", 59}}, at(59)},
    // the standby attitude's adjust knob
    // the standby attitude's adjust knob: a knob, with no scale painted round it
    {"knob_middle", "Brevolin!attitude", 0x1220, 0, {}, at(0), false},
    {"knob_up_3", "Brevolin!attitude", 0x1220, 0, {}, at(3), false, {{250, 230, 3}}},
    {"knob_down_limit", "Brevolin!attitude", 0x1220, 0, {}, at(-5), false, {{200, 230, 9}}},
    // radio altimeter: pointer and decision-height marker
    {"radio_height_0", "Zorvane!ZEVA_TRX_410", 0x2000, 0, {radio_height(0)}, at(0)},
    {"radio_height_200", "Zorvane!ZEVA_TRX_410", 0x2000, 0, {radio_height(200)}, at(200)},
    {"radio_height_1000", "Zorvane!ZEVA_TRX_410", 0x2000, 0, {radio_height(1000)}, at(1000)},
    {"radio_height_2500", "Zorvane!ZEVA_TRX_410", 0x2000, 0, {radio_height(2500)}, at(2500)},
    {"radio_height_past_scale", "Zorvane!ZEVA_TRX_410", 0x2000, 0, {radio_height(10000)}, at(10000), false},
    {"decision_height_0", "Zorvane!ZEVA_TRX_410", 0x2100, 0, {radio_height(3000)}, at(0)},
    {"decision_height_200", "Zorvane!ZEVA_TRX_410", 0x2100, 0, {radio_height(3000)}, at(200), true, {{72, 262, 40}}},
    {"decision_height_500", "Zorvane!ZEVA_TRX_410", 0x2100, 0, {radio_height(3000)}, at(500), true, {{72, 262, 100}}},
    // engine dials, both engines
    {"torque_0", "engine!TRQ1_Indicator", 0x1000, 0, {{"VAR_ENG1_TORQUE", 0}}, at(0)},
    {"torque_50", "engine!TRQ1_Indicator", 0x1000, 0, {{"VAR_ENG1_TORQUE", 0.5}}, at(50)},
    {"torque_100", "engine!TRQ1_Indicator", 0x1000, 0, {{"VAR_ENG1_TORQUE", 1.0}}, at(100)},
    {"torque_past_limit", "engine!TRQ1_Indicator", 0x1000, 0, {{"VAR_ENG1_TORQUE", 1.5}}, at(110)},
    {"torque_engine_2", "engine!TRQ2_Indicator", 0x1000, 0, {{"VAR_ENG2_TORQUE", 0.7}}, at(70)},
    {"itt_0", "engine!ITT1_Indicator", 0x1000, 0, {{"VAR_ENG1_ITT", 32}}, at(0)},
    {"itt_800", "engine!ITT1_Indicator", 0x1000, 0, {{"VAR_ENG1_ITT", fahrenheit(800)}}, at(800 * 0.03783783988312648)},
    {"itt_925", "engine!ITT1_Indicator", 0x1000, 0, {{"VAR_ENG1_ITT", fahrenheit(925)}}, at(35)},
    {"itt_1150", "engine!ITT1_Indicator", 0x1000, 0, {{"VAR_ENG1_ITT", fahrenheit(1150)}}, at(110)},
    {"itt_past_limit", "engine!ITT1_Indicator", 0x1000, 0, {{"VAR_ENG1_ITT", fahrenheit(1400)}}, at(110)},
    {"itt_engine_2", "engine!ITT2_Indicator", 0x1000, 0, {{"VAR_ENG2_ITT", fahrenheit(1000)}}, at(60)},
    {"rpm_0", "engine!RPM1_Indicator", 0x1000, 0, {{"VAR_ENG1_RPM", 0}}, at(0)},
    {"rpm_500", "engine!RPM1_Indicator", 0x1000, 0, {{"VAR_ENG1_RPM", 500}}, at(35)},
    {"rpm_1000", "engine!RPM1_Indicator", 0x1000, 0, {{"VAR_ENG1_RPM", 1000}}, at(70)},
    {"rpm_1400", "engine!RPM1_Indicator", 0x1000, 0, {{"VAR_ENG1_RPM", 1400}}, at(89.58), false},
    {"rpm_1715", "engine!RPM1_Indicator", 0x1000, 0, {{"VAR_ENG1_RPM", 1715}}, at(105)},
    {"rpm_past_limit", "engine!RPM1_Indicator", 0x1000, 0, {{"VAR_ENG1_RPM", 2500}}, at(105)},
    {"rpm_engine_2", "engine!RPM2_Indicator", 0x1000, 0, {{"VAR_ENG2_RPM", 1600}}, at(99.37), false},
    {"fuel_flow_0", "engine!FF1_Indicator", 0x1000, 0, {{"VAR_ENG1_FUEL_FLOW", 0}}, at(0)},
    {"fuel_flow_500", "engine!FF1_Indicator", 0x1000, 0, {{"VAR_ENG1_FUEL_FLOW", 500 * LB_PER_KG}}, at(5)},
    {"fuel_flow_1000", "engine!FF1_Indicator", 0x1000, 0, {{"VAR_ENG1_FUEL_FLOW", 1000 * LB_PER_KG}}, at(10)},
    {"fuel_flow_past_limit", "engine!FF1_Indicator", 0x1000, 0, {{"VAR_ENG1_FUEL_FLOW", 3000 * LB_PER_KG}}, at(10)},
    {"fuel_flow_engine_2", "engine!FF2_Indicator", 0x1000, 0, {{"VAR_ENG2_FUEL_FLOW", 300 * LB_PER_KG}}, at(3)},
    {"oil_temperature_0", "engine!OIL1_Indicator", 0x1520, 0, {{"VAR_ENG1_OIL_RIGHT_SCALE", 0}}, at(0)},
    {"oil_temperature_40", "engine!OIL1_Indicator", 0x1520, 0, {{"VAR_ENG1_OIL_RIGHT_SCALE", 432}}, at(40)},
    {"oil_temperature_100", "engine!OIL1_Indicator", 0x1520, 0, {{"VAR_ENG1_OIL_RIGHT_SCALE", 1080}}, at(100)},
    {"oil_temperature_125", "engine!OIL1_Indicator", 0x1520, 0, {{"VAR_ENG1_OIL_RIGHT_SCALE", 1350}}, at(125)},
    {"oil_temperature_past_limit", "engine!OIL1_Indicator", 0x1520, 0, {{"VAR_ENG1_OIL_RIGHT_SCALE", 3000}}, at(141)},
    {"oil_pressure_0", "engine!OIL1_Indicator", 0x1520, 1, {{"VAR_ENG1_OIL_LEFT_SCALE", 0}}, at(0)},
    {"oil_pressure_50_psi", "engine!OIL1_Indicator", 0x1520, 1, {{"VAR_ENG1_OIL_LEFT_SCALE", 50 * 144}}, at(50 * 144)},
    {"oil_pressure_135_psi", "engine!OIL1_Indicator", 0x1520, 1, {{"VAR_ENG1_OIL_LEFT_SCALE", 135 * 144}}, at(135 * 144)},
    {"oil_pressure_past_limit", "engine!OIL1_Indicator", 0x1520, 1, {{"VAR_ENG1_OIL_LEFT_SCALE", 30000}}, at(20000), false},
    {"oil_engine_2_temperature", "engine!OIL2_Indicator", 0x1520, 0, {{"VAR_ENG2_OIL_RIGHT_SCALE", 900}}, at(83.33), false},
    {"oil_engine_2_pressure", "engine!OIL2_Indicator", 0x1520, 1, {{"VAR_ENG2_OIL_LEFT_SCALE", 100 * 144}}, at(100 * 144)},
    {"ft_low", "engine!FT1_Indicator", 0x1620, 0, {{"VAR_FT_VALUE", -25}}, at(0)},
    {"ft_middle", "engine!FT1_Indicator", 0x1620, 0, {{"VAR_FT_VALUE", 15}}, at(50)},
    {"ft_high", "engine!FT1_Indicator", 0x1620, 0, {{"VAR_FT_VALUE", 55}}, at(100)},
    {"ft_past_limit", "engine!FT1_Indicator", 0x1620, 0, {{"VAR_FT_VALUE", 80}}, at(100)},
    {"ft_engine_2", "engine!FT2_Indicator", 0x1620, 0, {{"VAR_FT_VALUE", 0}}, at(31.25)},
};

// The largest allowed angle between the direction read from the needle's pixels and the mark's
// direction.
constexpr double NEEDLE_TOLERANCE = 2.5; // degrees

// Each case runs twice, once for each value of the Bool combined with it below.
class NeedleReading : public CaseBench<NeedleCase> {};

// Presses come before settling, so the needle is read only after it has come to rest at its final
// value.
TEST_P(NeedleReading, PointsAtThePaintedMarkOfItsValue) {
    const NeedleCase& c = std::get<0>(GetParam());
    host::PlacedGauge& gauge = fly();
    for (const Click& click : c.clicks) this->click(gauge, click.x, click.y, click.times);
    settle(gauge);

    // occurrence picks among several shown elements drawing one bitmap, such as the three speed
    // bugs or the two oil needles.
    const host::ElementState& needle = shown_one(gauge, c.bitmap, c.occurrence);
    // The element's position is taken as the pivot that the needle's direction is read from.
    const Point pivot = position_of(needle);
    const std::vector<Point> pixels = pixels_of(gauge, needle);
    // With 20 or fewer pixels no direction can be read, so the test stops here instead of
    // comparing a meaningless angle.
    ASSERT_GT(pixels.size(), 20u) << "the needle is not to be seen";
    // mark_for turns the expected value into the painted mark's angle and radius on this needle's
    // dial.
    const Mark mark = mark_for(needle, c.expect);
    const double read = pointing_from(pixels, pivot);
    EXPECT_LT(angle_between(read, mark.degrees), NEEDLE_TOLERANCE) << "reads " << read << " degrees, the mark is at " << mark.degrees;

    if (c.on_a_mark) {
        // The face under the needles carries that mark.
        const Image face = picture(gauge, shown_of_kind(gauge, ELEMENT_NEEDLE));
        // The face is drawn with every shown needle left out, so a needle's own paint cannot pass
        // for the mark. The ray is searched from 16 pixels inside the mark's radius to 2 beyond
        // it.
        EXPECT_TRUE(mark_on_ray(face, pivot, mark.degrees, mark.radius - 16, mark.radius + 2))
            << "no painted mark at " << mark.degrees << " degrees";
    }
    // Checked last, so a fault raised by the presses, the settling or the drawing fails the case
    // as well.
    expect_no_faults();
}

// Combining with the Bool doubles the suite: each case is run with both values, and CaseAndLight
// names each run.
INSTANTIATE_TEST_SUITE_P(SixModules, NeedleReading, ::testing::Combine(::testing::ValuesIn(NEEDLES), ::testing::Bool()),
                         CaseAndLight{});

// An engine dial its feed has no data for is unpowered: whatever its variable holds, the
// needle rests at the dial's zero mark and the readout draws nothing, as a dial without
// power; powered again, both show the value.
struct UnpoweredCase : Case {
    // The gauge placed by name.
    const char* gauge;
    // The simulator variable that feeds the dial.
    const char* variable;
    // A value set to move the needle well clear of zero, so powering the dial again must show a
    // change.
    double value;
};

// Each value is far enough from zero that the powered needle lies more than 10 degrees from the
// zero mark.
const UnpoweredCase UNPOWERED[] = {
    {"rotation_speed_engine_2", "engine!RPM2_Indicator", "VAR_ENG2_RPM", 1200},
    {"torque_engine_1", "engine!TRQ1_Indicator", "VAR_ENG1_TORQUE", 0.6},
    {"turbine_temperature_engine_2", "engine!ITT2_Indicator", "VAR_ENG2_ITT", 1500},
    {"fuel_flow_engine_2", "engine!FF2_Indicator", "VAR_ENG2_FUEL_FLOW", 800},
};

// Parameters are pairs of a case and a Bool; the Bool is passed to lights() as night.
class UnpoweredDial : public CaseBench<UnpoweredCase> {};

// The gauge is placed on its own and fed its value. It is then settled unpowered, where the needle
// must rest at zero and the readout stay dark, and settled again powered, where both must show the
// value.
TEST_P(UnpoweredDial, RestsAtZeroWithItsReadoutDark) {
    const auto& [c, night] = GetParam();
    host::PlacedGauge& gauge = place(c.gauge);
    lights(night);
    set(c.variable, c.value);
    // The readout is the first string element in tree order, shown or not.
    const host::ElementState& readout = *std::find_if(gauge.elements.begin(), gauge.elements.end(),
                                                      [](const host::ElementState& e) { return e.element->kind == ELEMENT_STRING; });
    // Both lambdas re-read the drawing on each call, so the same checks serve before and after
    // power returns.
    auto readout_pixels = [&] { return pixels_of(gauge, readout).size(); };
    auto needle_reads = [&] {
        // The needle is looked up again on each call, because which elements are shown can change
        // between settles.
        const host::ElementState& needle = shown_one(gauge, 0x1000);
        return pointing_from(pixels_of(gauge, needle), position_of(needle));
    };
    const host::ElementState& needle = shown_one(gauge, 0x1000);
    // The zero angle comes from the dial's own mark for 0, not from a fixed direction.
    const double zero = mark_for(needle, at(0)).degrees;

    // The flag is set on the gauge itself; nothing moves until settle runs the updates.
    gauge.unpowered = true;
    settle(gauge);
    EXPECT_LT(angle_between(needle_reads(), zero), NEEDLE_TOLERANCE) << "the needle reads " << needle_reads();
    EXPECT_EQ(readout_pixels(), 0u) << "the readout draws";

    gauge.unpowered = false;
    settle(gauge);
    // Powered, the needle must leave zero by more than 10 degrees, four times the reading
    // tolerance, so a needle that stays parked cannot pass.
    EXPECT_GT(angle_between(needle_reads(), zero), 10.0) << "the needle stays at zero powered";
    // More than 50 pixels means the readout draws text, not a stray pixel or two.
    EXPECT_GT(readout_pixels(), 50u) << "the readout draws nothing powered";
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(EngineDials, UnpoweredDial, ::testing::Combine(::testing::ValuesIn(UNPOWERED), ::testing::Bool()),
                         CaseAndLight{});

// A pointer over what it moves across: hiding what lies under it changes none of its pixels.
struct OnTopCase : Case {
    // The gauge placed by name.
    const char* gauge;
    // Values chosen so the pointer overlaps the other element: airspeed 297 lies next to the
    // maximum-speed pointer at 300, and a second hand at 15 lies on a minute hand at 15.
    std::vector<Setting> settings;
    // The pointer's bitmap and the bitmap of what it moves over.
    u32 top, under; // bitmaps
};

const OnTopCase ON_TOP[] = {
    {"airspeed_over_max_speed_pointer", "Brevolin!asi", {{"VAR_AIRSPEED", 297}, {"VAR_AMBIENT_TEMPERATURE", 15 / 256.0}}, 0x1060, 0x1090},
    {"second_hand_over_minute_hand", "Brevolin!clock", {{"VAR_CLOCK_HOUR", 3}, {"VAR_CLOCK_MINUTE", 15}, {"VAR_CLOCK_SECOND", 15}}, 0x1190, 0x1180},
    {"localizer_pointer_over_sphere", "Tavonne!mvx3", {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_NAV1_COURSE_DEVIATION", 40}}, 0x3006, 0x2003},
    {"altimeter_pointer_over_drums", "Brevolin!alt", {{"VAR_INDICATED_ALTITUDE", 5070}}, 0x1110, 0x1150},
    {"course_pointer_over_card", "Ilvarra!pln6", {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_NAV1_COURSE", 30}}, 0x100f, 0x1003},
    {"heading_bug_over_card", "Ilvarra!pln6", {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_HEADING_BUG", 200}}, 0x2003, 0x1003},
};

class PointerOnTop : public CaseBench<OnTopCase> {};

// The pointer's solid pixels are compared between the full picture and the picture with the under
// element hidden; if the under element covered any of them, they would differ.
TEST_P(PointerOnTop, NothingItMovesOverHidesIt) {
    const OnTopCase& c = std::get<0>(GetParam());
    host::PlacedGauge& gauge = fly();
    const host::ElementState& top = shown_one(gauge, c.top);
    const host::ElementState& under = shown_one(gauge, c.under);
    // If the under element draws nothing, the two pictures would agree trivially and the test
    // would prove nothing.
    ASSERT_GT(pixels_of(gauge, under).size(), 20u) << "what the pointer moves over is not to be seen";
    // Where the pointer's paint is solid (not its smoothed edge), with nothing under it to
    // hide any of it, showing what lies under it changes nothing.
    const Image whole = picture(gauge), without_under = picture(gauge, {&under});
    // The difference between hiding the under element alone and hiding both is the pointer's own
    // paint, taken where nothing under it shows.
    const std::vector<Point> solid = inner(difference(without_under, picture(gauge, {&under, &top})));
    ASSERT_GT(solid.size(), 10u) << "the pointer is not to be seen";
    // A pixel counts as changed when any channel differs by more than 20 between the two pictures.
    std::size_t changed = 0;
    for (const Point& p : solid) {
        const Rgb a = whole.at(int(p.x), int(p.y)), b = without_under.at(int(p.x), int(p.y));
        changed += std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)}) > 20;
    }
    // Up to one pixel in fifty may change: 500 solid pixels allow 10. Integer division allows none
    // below 50 pixels.
    EXPECT_LE(changed, solid.size() / 50) << changed << " of the pointer's " << solid.size() << " pixels lie under the other";
}

// As above, every case runs once for each value of the Bool, named by CaseAndLight.
INSTANTIATE_TEST_SUITE_P(SixModules, PointerOnTop, ::testing::Combine(::testing::ValuesIn(ON_TOP), ::testing::Bool()),
                         CaseAndLight{});

} // namespace
} // namespace readback
