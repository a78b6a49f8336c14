// The clock "clock" through the host: the hands' values, the knob's minute and hour
// events and the freeze switch.
#include "brevolin_fixture.h"

namespace {

// Back and forward are separate areas on one row; x 35 between them lies in the gap that the area
// test expects to be unclickable.
constexpr int BACK_X = 17, FORWARD_X = 50, KNOB_Y = 270;

struct ClockTest : BrevolinTest {
    host::PlacedGauge& clock = place("clock");

    // The second defaults to 0 so the knob cases can set only hour and minute.
    void set_time(double hour, double minute, double second = 0) {
        panel.sim().set(VAR_CLOCK_HOUR, hour);
        panel.sim().set(VAR_CLOCK_MINUTE, minute);
        panel.sim().set(VAR_CLOCK_SECOND, second);
    }
};

struct HandCase {
    double hour, minute, second;
    // Expected hour-hand value after folding, while minute and second pass through unchanged.
    double hour_hand;
};

class ClockHandTest : public ClockTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(ClockHandTest, FoldsAfternoonHoursOntoTheDial) {
    const HandCase& c = GetParam();
    set_time(c.hour, c.minute, c.second);
    update(clock);
    EXPECT_EQ(at(clock, CLOCK_HOUR_LIT).value, c.hour_hand);
    EXPECT_EQ(at(clock, CLOCK_HOUR_UNLIT).value, c.hour_hand);
    EXPECT_EQ(at(clock, CLOCK_MINUTE_LIT).value, c.minute);
    EXPECT_EQ(at(clock, CLOCK_MINUTE_UNLIT).value, c.minute);
    EXPECT_EQ(at(clock, CLOCK_SECOND_LIT).value, c.second);
    EXPECT_EQ(at(clock, CLOCK_SECOND_UNLIT).value, c.second);
    expect_no_faults();
}

// Only hours above 12 fold: 13 gives 1 and 23 gives 11, but 12 stays 12 and 0 stays 0.
INSTANTIATE_TEST_SUITE_P(Times, ClockHandTest,
                         ::testing::Values(HandCase{0, 0, 0, 0}, HandCase{1, 2, 3, 1}, HandCase{11, 59, 59, 11},
                                           HandCase{12, 30, 15, 12}, HandCase{13, 5, 6, 1},
                                           HandCase{23, 45, 30, 11}));

struct KnobCase {
    double hour, minute;
    int x;
    // Simulator values right after one click, read before any update runs.
    double hour_after, minute_after;
};

class ClockKnobTest : public ClockTest, public ::testing::WithParamInterface<KnobCase> {};

// The host turns the minutes without carrying into the hour; the gauge sends the hour
// event itself when the minutes then read 0.
TEST_P(ClockKnobTest, MovesTheMinutesAndCarriesIntoTheHourAtZero) {
    const KnobCase& c = GetParam();
    set_time(c.hour, c.minute);
    // The click alone changes the simulator time, so it is checked before update; the update
    // afterwards confirms the minute hand follows.
    click(clock, c.x, KNOB_Y);
    EXPECT_EQ(panel.sim().value(VAR_CLOCK_HOUR), c.hour_after);
    EXPECT_EQ(panel.sim().value(VAR_CLOCK_MINUTE), c.minute_after);
    update(clock);
    EXPECT_EQ(at(clock, CLOCK_MINUTE_LIT).value, c.minute_after);
    expect_no_faults();
}

// Forward from 10:59 the host sets minute 0 and the gauge adds the hour, giving 11:00; back from
// 10:01 reaches minute 0 and the hour falls, giving 9:00; back from 10:00 gives 10:59 with no hour
// change, since the minutes do not then read 0.
INSTANTIATE_TEST_SUITE_P(Presses, ClockKnobTest,
                         ::testing::Values(KnobCase{10, 59, FORWARD_X, 11, 0}, KnobCase{10, 30, FORWARD_X, 10, 31},
                                           KnobCase{23, 59, FORWARD_X, 0, 0}, KnobCase{10, 1, BACK_X, 9, 0},
                                           KnobCase{10, 0, BACK_X, 10, 59}, KnobCase{0, 1, BACK_X, 23, 0},
                                           KnobCase{10, 30, BACK_X, 10, 29}));

// The first two points reach the extreme corners of the knob areas; y 244 and x 71 lie just
// outside them.
TEST_F(ClockTest, KnobAreasCoverTheLowerLeftOnly) {
    EXPECT_NE(panel.click(clock, 0, 245), nullptr);
    EXPECT_NE(panel.click(clock, 70, 304), nullptr);
    EXPECT_EQ(panel.click(clock, 35, 270), nullptr); // the gap between the two areas
    EXPECT_EQ(panel.click(clock, 50, 244), nullptr);
    EXPECT_EQ(panel.click(clock, 71, 270), nullptr);
}

TEST_F(ClockTest, FrozenHandsKeepTheirLastValues) {
    // set_switch throws a logic_error unless "cb_exists2" is published, and placing "asi" is what
    // publishes it.
    place("asi"); // publishes the switch block
    set_time(14, 20, 30);
    // This first update records 14:20:30, which the frozen steps keep showing as hour 2, minute
    // 20, second 30.
    update(clock);
    const struct {
        u32 freeze;
        double hour, minute, second;
        double hour_hand, minute_hand, second_hand;
    } steps[] = {{1, 15, 40, 50, 2, 20, 30}, {0xFFFFFFFF, 16, 41, 51, 2, 20, 30}, {0, 17, 42, 52, 5, 42, 52}};
    for (const auto& step : steps) {
        set_switch(CLOCK_FREEZE, step.freeze);
        set_time(step.hour, step.minute, step.second);
        update(clock);
        EXPECT_EQ(at(clock, CLOCK_HOUR_UNLIT).value, step.hour_hand) << "freeze " << step.freeze;
        EXPECT_EQ(at(clock, CLOCK_MINUTE_LIT).value, step.minute_hand) << "freeze " << step.freeze;
        EXPECT_EQ(at(clock, CLOCK_SECOND_UNLIT).value, step.second_hand) << "freeze " << step.freeze;
    }
    expect_no_faults();
}

} // namespace
