// The attitude spheres and the deviation pointers read from the drawn picture. The sense of
// every signed variable is the host's sign table: pitch is positive nose down and bank
// positive left wing down, as the simulator family counts them; a positive course
// deviation puts the course to the right (fly right), a positive glideslope deviation the
// glideslope below (fly down), a positive slip the ball to the right.
#include "cockpit.h"

#include <cmath>
#include <numbers>

namespace readback {
namespace {

constexpr double RADIANS_TO_DEGREES = 180 / std::numbers::pi;

struct Sphere {
    const char* gauge;
    u32 texture;
    std::vector<Setting> powered; // what keeps the sphere live
};

const Sphere DIRECTOR{"Tavonne!mvx3", 0x2003, {{"VAR_INSTRUMENT_POWER", 1}}};
constexpr u32 DIRECTOR_BALL = 0x3009;
const Sphere STANDBY{"Brevolin!attitude", 0x1240, {}};

struct HorizonCase : Case {
    double pitch, bank;          // the variables, in the host's sign table
    double tilt;                 // degrees the horizon turns anticlockwise (its right end up)
    int side;                    // where the horizon lies from the window's middle: -1 above, 0 there, 1 below
};

const HorizonCase HORIZONS[] = {
    {"level", 0, 0, 0, 0},
    {"nose_up_10", -10, 0, 0, 1},
    {"nose_down_10", 10, 0, 0, -1},
    {"right_bank_20", 0, -20, 20, 0},
    {"left_bank_30", 0, 30, -30, 0},
    {"climbing_right_turn", -8, -25, 25, 1},
};

class SphereBench : public Cockpit {
protected:
    struct Seen {
        Image image;
        Point centre;
        double radius;
    };

    // The sphere alone over the face, and its window's middle and radius.
    Seen look(const Sphere& sphere, double pitch, double bank, bool night) {
        host::PlacedGauge& gauge = placed(sphere);
        lights(night);
        set(sphere.powered);
        set("VAR_ATTITUDE_PITCH", pitch);
        set("VAR_ATTITUDE_BANK", bank);
        settle(gauge);
        const host::ElementState& texture = shown_one(gauge, sphere.texture);
        const auto [width, height] = size_of(gauge, sphere.texture + 1);
        const Point corner = position_of(texture);
        return {picture_of(gauge, {&texture}), {corner.x + width / 2.0, corner.y + height / 2.0}, std::min(width, height) / 2.0};
    }

    host::PlacedGauge& placed(const Sphere& sphere) {
        if (gauge_ == nullptr) gauge_ = &place(sphere.gauge);
        return *gauge_;
    }

    // Where the horizon crosses two columns either side of the middle.
    static std::pair<double, double> horizon(const Seen& seen, double apart) {
        const int top = int(seen.centre.y - seen.radius * 0.9), bottom = int(seen.centre.y + seen.radius * 0.9);
        return {horizon_at(seen.image, int(seen.centre.x - apart), top, bottom), horizon_at(seen.image, int(seen.centre.x + apart), top, bottom)};
    }

private:
    host::PlacedGauge* gauge_ = nullptr;
};

class HorizonReading : public SphereBench, public ::testing::WithParamInterface<std::tuple<Sphere, HorizonCase, bool>> {};

TEST_P(HorizonReading, TiltsAndMovesAsTheAircraftFlies) {
    const auto& [sphere, c, night] = GetParam();
    const Seen seen = look(sphere, c.pitch, c.bank, night);
    const double apart = seen.radius * 0.4;
    const auto [left, right] = horizon(seen, apart);
    ASSERT_FALSE(std::isnan(left) || std::isnan(right)) << "no horizon in view";
    const double tilt = std::atan2(left - right, 2 * apart) * RADIANS_TO_DEGREES;
    EXPECT_NEAR(tilt, c.tilt, 2.0);
    const double middle = (left + right) / 2 - seen.centre.y;
    if (c.side == 0) EXPECT_NEAR(middle, 0, 3.0);
    else EXPECT_GT(middle * c.side, 6.0) << "the horizon lies " << middle << " pixels below the middle";
    expect_no_faults();
}

void PrintTo(const Sphere& s, std::ostream* out) { *out << s.gauge; }

INSTANTIATE_TEST_SUITE_P(Spheres, HorizonReading,
                         ::testing::Combine(::testing::Values(DIRECTOR, STANDBY), ::testing::ValuesIn(HORIZONS), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).texture == DIRECTOR.texture ? "director_" : "standby_") +
                                    std::get<1>(info.param).name + "_" + light_name(std::get<2>(info.param));
                         });

class SphereLimits : public SphereBench, public ::testing::WithParamInterface<std::tuple<Sphere, bool>> {};

// Twice the pitch moves the horizon twice as far: the ladder's scale is even.
TEST_P(SphereLimits, HorizonMovesInProportionToPitch) {
    const auto& [sphere, night] = GetParam();
    const Seen once = look(sphere, -10, 0, night);
    const Seen twice = look(sphere, -20, 0, night);
    const double first = horizon(once, 0).first - once.centre.y, second = horizon(twice, 0).first - twice.centre.y;
    EXPECT_NEAR(second, 2 * first, std::abs(first) * 0.15 + 1);
}

// However far the sphere pitches and banks, its window shows sky, ground and ladder only:
// never the black behind it.
TEST_P(SphereLimits, FillsItsWindowAtTheLimits) {
    const auto& [sphere, night] = GetParam();
    for (auto [pitch, bank] : {std::pair{-60.0, 0.0}, {60.0, 0.0}, {-40.0, 45.0}, {40.0, -90.0}, {0.0, 180.0}}) {
        const Seen seen = look(sphere, pitch, bank, night);
        const Box window{int(seen.centre.x - seen.radius * 0.7), int(seen.centre.y - seen.radius * 0.7), int(seen.radius * 1.4),
                         int(seen.radius * 1.4)};
        EXPECT_LT(share(seen.image, window, [](Rgb p) { return p.brightest() < 30; }), 0.01) << "pitch " << pitch << ", bank " << bank;
    }
}

INSTANTIATE_TEST_SUITE_P(Spheres, SphereLimits, ::testing::Combine(::testing::Values(DIRECTOR, STANDBY), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).texture == DIRECTOR.texture ? "director_" : "standby_") +
                                    light_name(std::get<1>(info.param));
                         });

// ---- the slip ball ----------------------------------------------------------------------

// At the full scale every feed holds it to, either way, the ball lies inside its tube: in
// the face drawn without it, the tube along the ball's row reaches the ball's solid body on
// both sides. (A wild value once drew it far outside.) By day, where the tube stands out
// from the face round it; the lights move nothing.
TEST_F(Cockpit, SlipBallStaysInItsTubeAtFullScale) {
    host::PlacedGauge& gauge = place("Tavonne!mvx3");
    set("VAR_INSTRUMENT_POWER", 1);
    for (double ball : {-127.0, 127.0}) {
        set("VAR_SLIP_BALL", ball);
        settle(gauge);
        const host::ElementState& element = shown_one(gauge, DIRECTOR_BALL);
        const std::vector<Point> pixels = pixels_of(gauge, element);
        ASSERT_GT(pixels.size(), 20u) << "no ball at " << ball;
        const int row = int(centroid(pixels).y);
        double left = 1e9, right = -1e9;
        for (const Point& p : inner(pixels)) left = std::min(left, p.x), right = std::max(right, p.x);
        // The tube: the row's pixels unlike the face round it, at the row's ends.
        const Image face = picture(gauge, {&element});
        const Rgb around = face.at(2, row);
        auto unlike_around = [&](Rgb c) {
            return std::max({std::abs(c.red - around.red), std::abs(c.green - around.green), std::abs(c.blue - around.blue)}) > 20;
        };
        const int middle = face.width() / 2;
        int tube_left = middle, tube_right = middle;
        while (tube_left > 0 && unlike_around(face.at(tube_left - 1, row))) --tube_left;
        while (tube_right < face.width() - 1 && unlike_around(face.at(tube_right + 1, row))) ++tube_right;
        // At full scale the ball rests in the tube's rounded end, over its rim.
        constexpr double RIM = 3;
        EXPECT_GE(left, tube_left - RIM) << "the ball at " << ball << " leaves its tube on the left";
        EXPECT_LE(right, tube_right + 1 + RIM) << "the ball at " << ball << " leaves its tube on the right";
        EXPECT_LT(tube_right - tube_left, face.width() / 2) << "the row at " << ball << " is no tube";
    }
    expect_no_faults();
}

// ---- deviation pointers: a fly-to display puts the pointer on the side to steer to -------

struct DeviationCase : Case {
    const char* gauge;
    u32 pointer;
    std::vector<Setting> settings; // with the deviation at 0
    const char* deviation;
    double value;
    double right, down; // which way the pointer must move: +1, -1 or 0 on each axis
};

const std::vector<Setting> ADI_LIVE = {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_NAV1_GLIDESLOPE_STATUS", 0}};
const std::vector<Setting> HSI_LIVE = {{"VAR_INSTRUMENT_POWER", 1}, {"VAR_NAV1_GLIDESLOPE_STATUS", 1},
                                       {"VAR_GYRO_HEADING", 0}, {"VAR_NAV1_COURSE", 0}, {"VAR_NAV1_TO_FROM", 1}};

const DeviationCase DEVIATIONS[] = {
    {"director_course_right", "Tavonne!mvx3", 0x3006, ADI_LIVE, "VAR_NAV1_COURSE_DEVIATION", 60, 1, 0},
    {"director_course_left", "Tavonne!mvx3", 0x3006, ADI_LIVE, "VAR_NAV1_COURSE_DEVIATION", -60, -1, 0},
    {"director_glideslope_below", "Tavonne!mvx3", 0x2009, ADI_LIVE, "VAR_NAV1_GLIDESLOPE_DEVIATION", 40, 0, 1},
    {"director_glideslope_above", "Tavonne!mvx3", 0x2009, ADI_LIVE, "VAR_NAV1_GLIDESLOPE_DEVIATION", -40, 0, -1},
    {"director_ball_right", "Tavonne!mvx3", DIRECTOR_BALL, ADI_LIVE, "VAR_SLIP_BALL", 30, 1, 0},
    {"situation_course_right", "Ilvarra!pln6", 0x2009, HSI_LIVE, "VAR_NAV1_COURSE_DEVIATION", 60, 1, 0},
    {"situation_course_left", "Ilvarra!pln6", 0x2009, HSI_LIVE, "VAR_NAV1_COURSE_DEVIATION", -60, -1, 0},
    {"situation_glideslope_below", "Ilvarra!pln6", 0x2006, HSI_LIVE, "VAR_NAV1_GLIDESLOPE_DEVIATION", 40, 0, 1},
    {"situation_glideslope_above", "Ilvarra!pln6", 0x2006, HSI_LIVE, "VAR_NAV1_GLIDESLOPE_DEVIATION", -40, 0, -1},
};

class DeviationReading : public CaseBench<DeviationCase> {};

TEST_P(DeviationReading, PointerGoesToTheSideToSteerTo) {
    const DeviationCase& c = std::get<0>(GetParam());
    host::PlacedGauge& gauge = fly();
    auto pointer_at = [&](double deviation) {
        set(c.deviation, deviation);
        settle(gauge);
        return centroid(pixels_of(gauge, shown_one(gauge, c.pointer)));
    };
    const Point centred = pointer_at(0), moved = pointer_at(c.value);
    const double right = moved.x - centred.x, down = moved.y - centred.y;
    for (auto [shift, sense, axis] : {std::tuple{right, c.right, "right"}, std::tuple{down, c.down, "down"}}) {
        if (sense == 0) EXPECT_NEAR(shift, 0, 1.5) << axis;
        else EXPECT_GT(shift * sense, 5.0) << "moved " << shift << " pixels " << axis;
    }
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(FlyTo, DeviationReading, ::testing::Combine(::testing::ValuesIn(DEVIATIONS), ::testing::Bool()),
                         CaseAndLight{});

} // namespace
} // namespace readback
