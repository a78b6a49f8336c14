#include "calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ElementHeader needle_at(int x, int y) {
    ElementHeader header{};
    header.kind = ELEMENT_NEEDLE;
    header.position_x = x;
    header.position_y = y;
    return header;
}

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// About (100, 100): a scale with stops from straight up (0) through right (100) to
// straight down (200).
const NonlinearityEntry SCALE[] = {{100, 0, 0.0, {}}, {200, 100, 100.0, {}}, {100, 200, 200.0, {}}};
// The same points with the values listed from the top down, as a dial whose values fall
// clockwise.
const NonlinearityEntry FALLING[] = {{100, 0, 200.0, {}}, {200, 100, 100.0, {}}, {100, 200, 0.0, {}}};
// A scale from lower left, clockwise over the top, to lower right: three quarters of a
// turn, the last step a quarter.
const NonlinearityEntry THREE_QUARTERS[] = {{0, 200, 0.0, {}}, {0, 0, 10.0, {}}, {200, 0, 20.0, {}}, {200, 200, 30.0, {}}};
// A clock hand: 0 straight up, 11 at eleven o'clock (330 degrees clockwise round).
const NonlinearityEntry HOURS[] = {{100, 0, 0.0, {}}, {50, 13, 11.0, {}}};

struct AngleCase {
    const char* what;
    const NonlinearityEntry* table;
    u32 count;
    double value, angle;
};

class DialAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(DialAngle, PointsWhereTheDialWasPainted) {
    const AngleCase& c = GetParam();
    const ElementHeader needle = needle_at(100, 100);
    EXPECT_NEAR(calibration::NeedleDial(needle, c.table, c.count).angle(c.value), c.angle, 0.05)
        << c.what << " at " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DialAngle,
    ::testing::Values(AngleCase{"scale", SCALE, 3, 0, -90}, AngleCase{"scale", SCALE, 3, 50, -45}, AngleCase{"scale", SCALE, 3, 150, 45},
                      AngleCase{"scale", SCALE, 3, 200, 90}, AngleCase{"scale below its start", SCALE, 3, -10, -90},
                      AngleCase{"scale past its end", SCALE, 3, 1e9, 90}, AngleCase{"scale", SCALE, 3, INF, 90},
                      AngleCase{"scale", SCALE, 3, -INF, -90}, AngleCase{"scale", SCALE, 3, NaN, -90},
                      AngleCase{"falling", FALLING, 3, 200, -90}, AngleCase{"falling", FALLING, 3, 150, -45},
                      AngleCase{"falling", FALLING, 3, 0, 90}, AngleCase{"falling above its start", FALLING, 3, 300, -90},
                      AngleCase{"falling below its end", FALLING, 3, -5, 90},
                      // Clockwise over the top, not the short way across the bottom.
                      AngleCase{"three quarters", THREE_QUARTERS, 4, 5, 180}, AngleCase{"three quarters", THREE_QUARTERS, 4, 25, 360},
                      AngleCase{"three quarters past its end", THREE_QUARTERS, 4, 40, 405},
                      // The hand goes round: 330 degrees for 11 hours, twelve o'clock at 12.
                      AngleCase{"hours", HOURS, 2, 0, -90}, AngleCase{"hours", HOURS, 2, 3, 0.03},
                      AngleCase{"hours", HOURS, 2, 11, 240.11}, AngleCase{"hours", HOURS, 2, 12, -89.88},
                      AngleCase{"hours a turn on", HOURS, 2, 15, 0.15}, AngleCase{"hours a turn back", HOURS, 2, -9, -0.09},
                      AngleCase{"hours", HOURS, 2, INF, -90}, AngleCase{"hours", HOURS, 2, NaN, -90},
                      AngleCase{"no table", nullptr, 0, 400, 40}, AngleCase{"no table", nullptr, 0, NaN, 0}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(NeedleDial, OnlyDialsThatCloseTheirCircleGoRound) {
    const ElementHeader needle = needle_at(100, 100);
    EXPECT_TRUE(calibration::NeedleDial(needle, HOURS, 2).goes_round());
    EXPECT_TRUE(calibration::NeedleDial(needle, nullptr, 0).goes_round());
    EXPECT_FALSE(calibration::NeedleDial(needle, SCALE, 3).goes_round());
    EXPECT_FALSE(calibration::NeedleDial(needle, THREE_QUARTERS, 4).goes_round());
    EXPECT_FALSE(calibration::NeedleDial(needle, HOURS, 1).goes_round());
}

TEST(NeedleDial, LimitTurnMovesAtMostTheLimitEitherSign) {
    const calibration::NeedleDial round; // without a table
    EXPECT_EQ(round.limit_turn(0, 20, 6), 6);
    EXPECT_EQ(round.limit_turn(0, -20, 6), -6);
    EXPECT_EQ(round.limit_turn(0, 20, -3), 3);
    EXPECT_EQ(round.limit_turn(0, 2, 6), 2);
    EXPECT_EQ(round.limit_turn(0, 20, 0), 20);
    EXPECT_EQ(round.limit_turn(350, 10, 6), 356); // the shorter way, across north
}

TEST(NeedleDial, LimitedNeedleSweepsAlongItsScaleNotAcrossTheGap) {
    const ElementHeader needle = needle_at(100, 100);
    const calibration::NeedleDial dial(needle, THREE_QUARTERS, 4);
    // From the start (135 degrees) to the end (405): clockwise over the top, although
    // the way back across the gap at the bottom would be shorter.
    EXPECT_DOUBLE_EQ(dial.limit_turn(dial.angle(0), dial.angle(30), 3), dial.angle(0) + 3);
    EXPECT_DOUBLE_EQ(dial.limit_turn(dial.angle(30), dial.angle(0), 3), dial.angle(30) - 3);
}

} // namespace
