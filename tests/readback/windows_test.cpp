// Numbers read through windows, lamps and flags read from the drawn picture: the
// altimeter's drums with its pointer, the attitude director's radio-altitude tape, the
// decision-height lamps, the FT annunciator and the warning flags.
#include "cockpit.h"
#include "dial_marks.h"

#include <algorithm>
#include <cmath>

namespace readback {
namespace {

std::vector<std::string> numbers(int first, int last, int step, const char* format = "%d") {
    std::vector<std::string> texts;
    for (int n = first; n <= last; n += step) {
        char text[16];
        std::snprintf(text, sizeof text, format, n);
        texts.push_back(text);
    }
    return texts;
}

// ---- the altimeter: three drums and the pointer -----------------------------------------

struct AltitudeCase : Case {
    double feet;
    const char* ten_thousands; // "" for the hatched cell below ten thousand feet
    const char* thousands;
    const char* hundreds;      // the label in the middle of the hundreds window
};

const AltitudeCase ALTITUDES[] = {
    {"on_the_ground", 0, "", "0", "000"},
    {"cruise", 5610, "", "5", "600"},
    {"just_below_ten_thousand", 9920, "", "9", "900"},
    {"flight_level_123", 12320, "1", "2", "300"},
    {"high", 48040, "4", "8", "000"},
};

class Altimeter : public CaseBench<AltitudeCase> {
protected:
    Box window(host::PlacedGauge& gauge, u32 strip) { return window_of(gauge, shown_one(gauge, strip)); }
};

TEST_P(Altimeter, DrumsAndPointerReadTheAltitude) {
    const auto& [c, night] = GetParam();
    host::PlacedGauge& gauge = place("Brevolin!alt");
    lights(night);
    set("VAR_INDICATED_ALTITUDE", c.feet);
    settle(gauge);
    const Image drums = picture(gauge, shown_of_kind(gauge, ELEMENT_NEEDLE));

    const Box ten_thousands = window(gauge, 0x1140);
    const double hatched = share(drums, ten_thousands, [](Rgb p) { return p.green > p.red + 40 && p.green > p.blue + 20; });
    if (std::string(c.ten_thousands).empty()) {
        EXPECT_GT(hatched, 0.1) << "no hatched cell below ten thousand feet";
    } else {
        const std::vector<Label> read = read_lines(drums, ten_thousands, numbers(0, 9, 1));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.front().text, c.ten_thousands);
    }

    const std::vector<Label> thousands = read_lines(drums, window(gauge, 0x1130), numbers(0, 9, 1));
    ASSERT_EQ(thousands.size(), 1u);
    EXPECT_EQ(thousands.front().text, c.thousands);

    // The hundreds drum may show both neighbours, but never one label twice, and the one
    // in the middle is what the altitude reads.
    const Box hundreds = window(gauge, 0x1150);
    const std::vector<Label> labels = read_lines(drums, hundreds, numbers(0, 900, 100, "%03d"));
    ASSERT_FALSE(labels.empty());
    for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i].text, labels[i - 1].text) << "one label twice";
    const double middle = hundreds.y + hundreds.height / 2.0;
    const Label& centred = *std::min_element(labels.begin(), labels.end(), [&](const Label& a, const Label& b) {
        return std::abs(a.centre_y - middle) < std::abs(b.centre_y - middle);
    });
    EXPECT_EQ(centred.text, c.hundreds);

    // The pointer turns once a thousand feet.
    const host::ElementState& pointer = shown_one(gauge, 0x1110);
    const double feet_in_thousand = std::fmod(c.feet, 1000);
    const double read = pointing_from(pixels_of(gauge, pointer), position_of(pointer));
    EXPECT_LT(angle_between(read, mark_for(pointer, at(feet_in_thousand)).degrees), 2.5) << "the pointer reads " << read;
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Drums, Altimeter, ::testing::Combine(::testing::ValuesIn(ALTITUDES), ::testing::Bool()),
                         CaseAndLight{});

// ---- the attitude director's radio-altitude tape ------------------------------------------

class RadioTape : public Cockpit, public ::testing::WithParamInterface<std::tuple<double, bool>> {};

// The tape's numbers grow upwards; the index reads the height; the hatched ground lies
// below 0 and rises towards the index as the aircraft descends.
TEST_P(RadioTape, IndexReadsTheHeightOverRisingGround) {
    const auto [metres, night] = GetParam();
    host::PlacedGauge& gauge = place("Tavonne!mvx3");
    lights(night);
    set({{"VAR_INSTRUMENT_POWER", 1}, {"VAR_GROUND_ELEVATION", 0}, {"VAR_ALTITUDE", metres}});
    settle(gauge);
    const double feet = metres * 3.28083989501312;
    const host::ElementState& marker = shown_one(gauge, 0x3012);
    const double index = centroid(pixels_of(gauge, marker)).y;
    const Image tape = picture(gauge, {&marker});
    const Box window = window_of(gauge, shown_one(gauge, 0x3015));

    // Numbers right of the tape's ticks, top to bottom, growing upwards.
    const std::vector<Label> labels = read_lines(tape, {window.x + 7, window.y, window.width - 7, window.height}, numbers(0, 200, 10));
    ASSERT_FALSE(labels.empty());
    for (std::size_t i = 1; i < labels.size(); ++i) {
        EXPECT_LT(std::stoi(labels[i].text), std::stoi(labels[i - 1].text)) << "numbers do not grow upwards";
    }
    if (labels.size() == 1) {
        // At the ground the window shows 0 alone, at the index.
        EXPECT_EQ(labels.front().text, "0");
        EXPECT_NEAR(labels.front().centre_y, index, 2.0);
        EXPECT_LT(feet, 5.0);
    } else {
        // The height at the index, from the two labels nearest it.
        std::vector<Label> nearest = labels;
        std::sort(nearest.begin(), nearest.end(),
                  [&](const Label& p, const Label& q) { return std::abs(p.centre_y - index) < std::abs(q.centre_y - index); });
        const Label& a = nearest[0];
        const Label& b = nearest[1];
        const double per_pixel = (std::stod(b.text) - std::stod(a.text)) / (b.centre_y - a.centre_y);
        EXPECT_NEAR(std::stod(a.text) + (index - a.centre_y) * per_pixel, feet, 3.0);
    }

    // The ground's hatching: brown, never as bright as the tape's numbers.
    const double ground = share(tape, {window.x, int(index) + 4, window.width, window.y + window.height - int(index) - 4},
                                [](Rgb p) { return p.red >= p.blue * 2 && p.red >= 30 && p.red <= 140 && p.green < p.red; });
    if (feet < 5) EXPECT_GT(ground, 0.2) << "no ground just below the index";
    else EXPECT_LT(ground, feet > 30 ? 0.01 : 1.0) << "ground shows far above it";
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Heights, RadioTape, ::testing::Combine(::testing::Values(0.0, 12.0, 30.0, 55.0), ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(int(std::get<0>(info.param))) + "_metres_" + light_name(std::get<1>(info.param));
                         });

// ---- lamps and annunciators ----------------------------------------------------------------

enum class Colour { GREEN, AMBER };

bool looks(Rgb c, Colour colour) {
    switch (colour) {
    case Colour::GREEN: return c.green * 20 > c.red * 23 && c.green * 10 > c.blue * 13;
    case Colour::AMBER: return c.red > c.blue * 2 && c.green * 10 >= c.red * 4 && c.green * 20 <= c.red * 19;
    }
    return false;
}

struct LampState {
    std::vector<Setting> settings;
    int decision_height_clicks = 0; // on the radio altimeter's increase knob, 5 ft each
};

struct LampCase : Case {
    const char* gauge;
    u32 lamp; // the element's bitmap
    LampState dark, lit;
    Colour colour;
};

constexpr double FEET_PER_METRE = 3.28083989501312;
const LampCase LAMPS[] = {
    {"radio_altimeter_in_range", "Zorvane!ZEVA_TRX_410", 0x3000, {{{"VAR_ALTITUDE", 3000 / FEET_PER_METRE}}},
     {{{"VAR_ALTITUDE", 1000 / FEET_PER_METRE}}}, Colour::GREEN},
    {"radio_altimeter_below_decision_height", "Zorvane!ZEVA_TRX_410", 0x3000, {{{"VAR_ALTITUDE", 3000 / FEET_PER_METRE}}},
     {{{"VAR_ALTITUDE", 100 / FEET_PER_METRE}}, 40}, Colour::AMBER},
    {"director_decision_height", "Tavonne!mvx3", 0x3000, {{{"VAR_INSTRUMENT_POWER", 1}, {"VAR_ALTITUDE", 100}}},
     {{{"VAR_INSTRUMENT_POWER", 1}, {"VAR_ALTITUDE", 30}}}, Colour::AMBER},
    {"fuel_temperature_warning", "engine!FT1_Indicator", 0x1610, {{{"VAR_FT_VALUE", 15}}}, {{{"VAR_FT_VALUE", 50}}}, Colour::AMBER},
};

class LampReading : public CaseBench<LampCase> {};

// Lit, the lamp is clearly brighter than dark and of its colour, by day and by night.
TEST_P(LampReading, LightsInItsColour) {
    const auto& [c, night] = GetParam();
    host::PlacedGauge& gauge = place(c.gauge);
    lights(night);
    set("VAR_GROUND_ELEVATION", 0);
    const ElementHeader& lamp = drawing(gauge, c.lamp);
    const auto [width, height] = size_of(gauge, c.lamp);
    const Point centre{lamp.position_x + width / 2.0, lamp.position_y + height / 2.0};
    // The lamp's glass: the brighter half of the pixels round its middle, not its lettering.
    auto glass = [&](const LampState& state) {
        set(state.settings);
        click(gauge, 72, 262, state.decision_height_clicks);
        settle(gauge);
        return brighter_half(picture(gauge), centre, std::min(width, height) / 3.0);
    };
    const Rgb dark = glass(c.dark), lit = glass(c.lit);
    EXPECT_GT(lit.luma(), dark.luma() * 3 / 2 + 10) << "lit " << lit.luma() << ", dark " << dark.luma();
    EXPECT_TRUE(looks(lit, c.colour)) << "colour " << lit.red << ", " << lit.green << ", " << lit.blue;
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Lamps, LampReading, ::testing::Combine(::testing::ValuesIn(LAMPS), ::testing::Bool()),
                         CaseAndLight{});

// ---- flags ------------------------------------------------------------------------------------

struct FlagCase : Case {
    const char* gauge;
    std::vector<Setting> settings;
    std::vector<u32> flags; // in view when the settings hold, out of view when the gauge is well
};

const std::vector<Setting> WELL = {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_FAILURE_279", 0}, {"VAR_FAILURE_285", 0},
                                   {"VAR_FAILURE_278", 0}, {"VAR_FAILURE_288", 0}, {"VAR_NAV1_GLIDESLOPE_STATUS", 0}};

const FlagCase FLAGS[] = {
    {"director_failed", "Tavonne!mvx3", {{"VAR_FAILURE_279", 1}}, {0x300f, 0x200c, 0x2012}},
    {"director_unpowered", "Tavonne!mvx3", {{"VAR_INSTRUMENT_POWER", 0}}, {0x300f, 0x200c, 0x2012}},
    {"situation_unpowered", "Ilvarra!pln6", {{"VAR_INSTRUMENT_POWER", 0}}, {0x2015, 0x2012}},
    {"situation_failed", "Ilvarra!pln6", {{"VAR_FAILURE_285", 1}}, {0x2015, 0x2012}},
};

class FlagReading : public CaseBench<FlagCase> {};

TEST_P(FlagReading, FlagsComeIntoViewAndGoAgain) {
    const auto& [c, night] = GetParam();
    host::PlacedGauge& gauge = place(c.gauge);
    lights(night);
    auto red_in = [&](u32 flag) {
        const ElementHeader& element = drawing(gauge, flag);
        const auto [width, height] = size_of(gauge, flag);
        return share(picture(gauge), {element.position_x, element.position_y, width, height}, flag_red);
    };
    set(WELL);
    set(c.settings);
    settle(gauge);
    for (u32 flag : c.flags) EXPECT_GT(red_in(flag), 0.25) << "flag " << flag << " not in view";
    set(WELL);
    settle(gauge);
    for (u32 flag : c.flags) EXPECT_LT(red_in(flag), 0.03) << "flag " << flag << " still in view";
}

INSTANTIATE_TEST_SUITE_P(Flags, FlagReading, ::testing::Combine(::testing::ValuesIn(FLAGS), ::testing::Bool()),
                         CaseAndLight{});

} // namespace
} // namespace readback
