// The attitude indicator "attitude" through the host: the ball's pitch limit with the
// knob's offset, the knob's limits and picture, and bank.
#include "brevolin_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// turn_knob clicks these points on one row, decrease to the left of increase; each click moves the
// knob offset by one, and the knob test shows it stopping at five either way.
constexpr int DECREASE_X = 200, INCREASE_X = 250, KNOB_Y = 230;

struct AttitudeTest : BrevolinTest {
    // Placing the gauge in the member initializer puts it on the panel before any test body runs,
    // so every test here starts from a freshly placed attitude indicator.
    host::PlacedGauge& attitude = place("attitude");

    // Positive turns the knob up, negative down.
    void turn_knob(int presses) {
        // Zero presses clicks nothing; a negative count is negated into the repeat, so -3 becomes
        // three clicks on the decrease area.
        if (presses > 0) click(attitude, INCREASE_X, KNOB_Y, presses);
        if (presses < 0) click(attitude, DECREASE_X, KNOB_Y, -presses);
    }
};

struct PitchCase {
    double pitch;
    int presses;
    double ball;
};

class AttitudePitchTest : public AttitudeTest, public ::testing::WithParamInterface<PitchCase> {};

// The pitch is held to plus or minus 40 first and only then is the knob offset added: 55 with no
// offset shows 40, and 40.01 with +3 shows 43, not 43.01.
TEST_P(AttitudePitchTest, LimitsThePitchBeforeAddingTheKnobOffset) {
    const PitchCase& c = GetParam();
    turn_knob(c.presses);
    panel.sim().set(VAR_ATTITUDE_PITCH, c.pitch);
    update(attitude);
    for (int step : {ATT_BALL_LIT, ATT_BALL_UNLIT}) {
        EXPECT_EQ(at(attitude, step).axis_value[host::AXIS_Y], c.ball) << "step " << step;
        // The expected Y output is twice the axis value, so a ball at 12.5 must output 25.
        EXPECT_EQ(at(attitude, step).axis_output[host::AXIS_Y], 2.0 * c.ball) << "step " << step;
    }
    expect_no_faults();
}

// Non-finite and huge pitches clamp like any other: 1e300 with +5 shows 45, infinity with no
// offset shows 40.
INSTANTIATE_TEST_SUITE_P(Pitches, AttitudePitchTest,
                         ::testing::Values(PitchCase{0, 0, 0}, PitchCase{12.5, 0, 12.5}, PitchCase{55, 0, 40},
                                           PitchCase{-55, -5, -45}, PitchCase{40, 3, 43}, PitchCase{40.01, 3, 43},
                                           PitchCase{-40, -2, -42}, PitchCase{-12.5, 1, -11.5},
                                           PitchCase{1e300, 5, 45}, PitchCase{-1e300, -5, -45},
                                           PitchCase{std::numeric_limits<double>::infinity(), 0, 40}));

TEST_F(AttitudeTest, TheKnobStopsAtFiveEitherWayAndItsPictureFollowsTheTable) {
    const struct {
        int presses;
        double offset;
        // Presses add to the offset left by earlier steps, so the table is cumulative: after
        // reaching 5, one more press still reads 5.
        int x, y; // the knob table's point for the offset
    } steps[] = {{1, 1, 202, 201}, {1, 2, 205, 199}, {3, 5, 217, 193}, {1, 5, 217, 193}, {-1, 4, 213, 196},
                 {-4, 0, 196, 202}, {-1, -1, 195, 207}, {-4, -5, 187, 223}, {-3, -5, 187, 223}};
    for (const auto& step : steps) {
        turn_knob(step.presses);
        update(attitude);
        const host::ElementState& knob = at(attitude, ATT_KNOB);
        EXPECT_EQ(knob.value, step.offset);
        // The knob points from its position (236, 239) towards the table point.
        const double expected = std::atan2(step.y - 239.0, step.x - 236.0) * 180.0 / std::numbers::pi;
        EXPECT_NEAR(std::remainder(knob.needle_angle - expected, 360.0), 0.0, 1e-6) << "offset " << step.offset;
    }
    expect_no_faults();
}

TEST_F(AttitudeTest, BallAndBankPointerTurnAgainstTheBank) {
    // A bank of 30 must turn the ball and the bank pointer by -30, on both the lit and the unlit
    // copies.
    panel.sim().set(VAR_ATTITUDE_BANK, 30);
    update(attitude);
    for (int step : {ATT_BALL_LIT, ATT_BANK_POINTER_LIT, ATT_BALL_UNLIT, ATT_BANK_POINTER_UNLIT}) {
        EXPECT_EQ(at(attitude, step).axis_output[host::AXIS_ROTATION], -30.0) << "step " << step;
    }
    // The bank pointer only rotates; unlike the ball it never moves on the Y axis.
    EXPECT_FALSE(at(attitude, ATT_BANK_POINTER_LIT).axis_moves[host::AXIS_Y]);
    expect_no_faults();
}

} // namespace
