// What "pln6" shows: the chain it hands the host, the angles of card, course and bug,
// which copies, flags, pointers and TO/FROM sprites are in view, and the deviation bar.
#include "hsi_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Steps = std::vector<int>;

// ---- the records the host reads ------------------------------------------------------

TEST_F(HsiTest, HandsTheHostAThirtyElementChainOfTheRightKindsAndBitmaps) {
    struct Expected {
        ElementKind kind;
        u32 bitmap;
    };
    // Each step's element kind and bitmap id, in chain order.
    const Expected chain[] = {
        {ELEMENT_STATIC, 0x1000}, {ELEMENT_ICON, 0x2016},   {ELEMENT_ICON, 0x100c},   {ELEMENT_ICON, 0x100c},
        {ELEMENT_SLIDER, 0x2006}, {ELEMENT_SLIDER, 0x2006}, {ELEMENT_SPRITE, 0x1003}, {ELEMENT_SPRITE, 0x1003},
        {ELEMENT_NEEDLE, 0x2003}, {ELEMENT_NEEDLE, 0x2003}, {ELEMENT_NEEDLE, 0x100f}, {ELEMENT_NEEDLE, 0x100f},
        {ELEMENT_SPRITE, 0x101e}, {ELEMENT_SPRITE, 0x1018}, {ELEMENT_SPRITE, 0x1012}, {ELEMENT_SPRITE, 0x101e},
        {ELEMENT_SPRITE, 0x1018}, {ELEMENT_SPRITE, 0x1012}, {ELEMENT_SPRITE, 0x2009}, {ELEMENT_SPRITE, 0x2009},
        {ELEMENT_ICON, 0x200f},   {ELEMENT_ICON, 0x200f},   {ELEMENT_ICON, 0x2015},   {ELEMENT_ICON, 0x2015},
        {ELEMENT_ICON, 0x2012},   {ELEMENT_ICON, 0x2012},   {ELEMENT_ICON, 0x1009},   {ELEMENT_ICON, 0x1009},
        {ELEMENT_STRING, BITMAP_NONE}, {ELEMENT_STRING, BITMAP_NONE},
    };
    // Exactly thirty elements, so steps 0 to 29 index this table.
    ASSERT_EQ(hsi.elements.size(), std::size(chain));
    for (int step = 0; step < static_cast<int>(std::size(chain)); ++step) {
        const ElementHeader& element = *at(hsi, step).element;
        EXPECT_EQ(element.kind, chain[step].kind) << "step " << step;
        EXPECT_EQ(element.bitmap_id, chain[step].bitmap) << "step " << step;
        if (element.kind == ELEMENT_ICON || element.kind == ELEMENT_SPRITE || element.kind == ELEMENT_SLIDER) {
            // Only kinds drawn from a bitmap need a loaded picture; the two strings carry
            // BITMAP_NONE.
            EXPECT_NE(panel.picture(*hsi.module, element.bitmap_id), nullptr) << "step " << step;
        }
    }
    // The host draws sprites through a companion bitmap one id above the texture's.
    for (u32 companion : {0x1004u, 0x1013u, 0x1019u, 0x101fu, 0x200au}) {
        const host::Picture* window = panel.picture(*hsi.module, companion);
        ASSERT_NE(window, nullptr) << companion;
        // The companion of 0x1003 is 213 wide, the other four 157.
        EXPECT_EQ(window->width, companion == 0x1004u ? 213 : 157);
    }
    EXPECT_EQ(hsi.face_width, 299);
    EXPECT_EQ(hsi.face_height, 292);
    expect_no_faults();
}

TEST_F(HsiTest, StartsWithTheLitMarksBugPointerAndTheToFromSpritesButTheStripesHidden) {
    Steps hidden;
    for (const host::ElementState& state : hsi.elements) {
        // Collects the steps whose element carries the hidden image flag, in chain order.
        if (state.element->image_flags & IMAGE_FLAG_HIDDEN) hidden.push_back(state.step);
    }
    // Hidden at the start: the lit index marks, lit bug and lit course pointer, and every TO/FROM
    // copy but the unlit NO_TO_FROM one.
    EXPECT_EQ(hidden, (Steps{STEP_INDEX_MARKS_LIT, STEP_HEADING_BUG_LIT, STEP_COURSE_POINTER_LIT, STEP_FROM_LIT,
                             STEP_TO_LIT, STEP_NO_TO_FROM_LIT, STEP_FROM, STEP_TO}));
}

// Panel electrics (20) freeze the moving parts and readouts, the compass system (11) the
// card, and the NAV1 receiver (14) zeroes the course pointer.
TEST_F(HsiTest, HostFailuresActOnTheElementsThatListThem) {
    struct Failure {
        u32 key;
        host::FailureAction action;
        Steps steps;
    };
    // Key 20 lists fourteen steps, keys 11 and 14 two each; no other element gets a failure
    // action.
    const Failure failures[] = {
        {20,
         host::FailureAction::FREEZE,
         {STEP_GLIDESLOPE_POINTER_LIT, STEP_GLIDESLOPE_POINTER, STEP_CARD_LIT, STEP_CARD, STEP_FROM_LIT, STEP_TO_LIT,
          STEP_NO_TO_FROM_LIT, STEP_FROM, STEP_TO, STEP_NO_TO_FROM, STEP_DEVIATION_BAR_LIT, STEP_DEVIATION_BAR,
          STEP_COURSE_READOUT, STEP_BUG_READOUT}},
        {11, host::FailureAction::FREEZE, {STEP_CARD_LIT, STEP_CARD}},
        {14, host::FailureAction::ZERO, {STEP_COURSE_POINTER_LIT, STEP_COURSE_POINTER}},
    };
    panel.sim().set(VAR_GYRO_HEADING, 10);
    // Settled once beforehand, so every element has had live updates before any failure is set.
    settle();
    for (const Failure& failure : failures) {
        panel.sim().set_failure(failure.key, true);
        panel.update(hsi);
        Steps affected;
        for (const host::ElementState& state : hsi.elements) {
            // Only the elements the current key lists carry a failure action, and each must carry
            // that key's action; they are collected in step order.
            if (state.failure != host::FailureAction::NONE) {
                EXPECT_EQ(state.failure, failure.action) << "key " << failure.key << ", step " << state.step;
                affected.push_back(state.step);
            }
        }
        EXPECT_EQ(affected, failure.steps) << "key " << failure.key;
        // Cleared again so the next key is checked on its own.
        panel.sim().set_failure(failure.key, false);
    }
}

// ---- angles ------------------------------------------------------------------------------

struct AngleCase {
    const char* name;
    double heading, course, bug, power;
    // Set to 1, it freezes card and course just as power below full does.
    int failure_279;
    double card, course_angle, bug_angle;
};

class HsiAngleTest : public HsiTest, public ::testing::WithParamInterface<AngleCase> {};

// The card turns by the heading; course and bug are relative to it, one degree short
// (359 - heading) and a whole turn up. Frozen from the first update, card and course
// stay at 0 while the bug still follows the host.
const AngleCase ANGLE_CASES[] = {
    {"HeadingAndCourse90", 90, 90, 0, 1.0, 0, 90, 90 + 269 + 360, 0 + 269 + 360},
    {"HeadingNorth", 0, 0, 0, 1.0, 0, 0, 719, 719},
    {"Heading359", 359, 0, 0, 1.0, 0, 359, 360, 360},
    {"FractionsAreTruncated", 45.9, 10.7, 100.2, 1.0, 0, 45, 10 + 314 + 360, 100 + 314 + 360},
    {"UnpoweredFromTheFirstUpdate", 90, 45, 10, 0.0, 0, 0, 0, 370},
    {"HalfPowerFromTheFirstUpdate", 90, 45, 10, 0.5, 0, 0, 0, 370},
    {"HeadingFailureFromTheFirstUpdate", 90, 45, 10, 1.0, 1, 0, 0, 370},
};

// Card angle is the truncated heading; course and bug add 359 less that heading plus a whole turn,
// so heading 359 gives course 0 + 0 + 360 = 360, and heading 45.9 truncates to 45 for an offset of
// 314. Frozen from the start, the bug keeps an offset of 0: 10 + 0 + 360 = 370.
TEST_P(HsiAngleTest, HandsOverCardCourseAndBugAngles) {
    const AngleCase& c = GetParam();
    panel.sim().set(VAR_GYRO_HEADING, c.heading);
    panel.sim().set(VAR_NAV1_COURSE, c.course);
    panel.sim().set(VAR_HEADING_BUG, c.bug);
    panel.sim().set(VAR_INSTRUMENT_POWER, c.power);
    panel.sim().set(VAR_FAILURE_279, c.failure_279);
    settle();
    for (int step : {STEP_CARD_LIT, STEP_CARD}) EXPECT_EQ(rotation(step), c.card) << "card step " << step;
    for (int step : {STEP_COURSE_POINTER_LIT, STEP_COURSE_POINTER})
        EXPECT_EQ(value(step), c.course_angle) << "step " << step;
    // Every step numbered from FROM_LIT through the deviation bar turns by the course pointer's
    // value.
    for (u32 step = STEP_FROM_LIT; step <= STEP_DEVIATION_BAR; ++step)
        EXPECT_EQ(rotation(step), c.course_angle) << "step " << step;
    for (int step : {STEP_HEADING_BUG_LIT, STEP_HEADING_BUG})
        EXPECT_EQ(value(step), c.bug_angle) << "bug step " << step;
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Angles, HsiAngleTest, ::testing::ValuesIn(ANGLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct FreezeCase {
    const char* name;
    double power;
    int failure_285, failure_279;
    bool frozen;
};

class HsiFreezeTest : public HsiTest, public ::testing::WithParamInterface<FreezeCase> {};

// Live at heading 90, course 90 and bug 100; then the fault, and the aircraft turns.
TEST_P(HsiFreezeTest, CardAndCourseFreezeAtTheLastLiveAnglesWhileTheBugFollows) {
    const FreezeCase& c = GetParam();
    panel.sim().set(VAR_GYRO_HEADING, 90);
    panel.sim().set(VAR_NAV1_COURSE, 90);
    panel.sim().set(VAR_HEADING_BUG, 100);
    settle();
    // Live: 90 + 269 + 360.
    ASSERT_EQ(value(STEP_COURSE_POINTER), 719);

    panel.sim().set(VAR_INSTRUMENT_POWER, c.power);
    panel.sim().set(VAR_FAILURE_285, c.failure_285);
    panel.sim().set(VAR_FAILURE_279, c.failure_279);
    panel.sim().set(VAR_GYRO_HEADING, 180);
    panel.sim().set(VAR_NAV1_COURSE, 200);
    panel.sim().set(VAR_HEADING_BUG, 20);
    settle();
    if (c.frozen) {
        // The card keeps the last live heading of 90.
        EXPECT_EQ(rotation(STEP_CARD), 90);
        EXPECT_EQ(value(STEP_COURSE_POINTER), 359); // the same direction as 719, one turn below
        EXPECT_EQ(rotation(STEP_TO), 359);
        EXPECT_EQ(value(STEP_HEADING_BUG), 20 + 269 + 360); // against the offset of the last live heading
    } else {
        EXPECT_EQ(rotation(STEP_CARD), 180);
        // Live, the offset is 359 - 180 = 179: course 200 + 179 + 360 = 739 and bug 20 + 179 + 360
        // = 559.
        EXPECT_EQ(value(STEP_COURSE_POINTER), 200 + 179 + 360);
        EXPECT_EQ(value(STEP_HEADING_BUG), 20 + 179 + 360);
    }

    // Back to full power and no failure: live again at once.
    panel.sim().set(VAR_INSTRUMENT_POWER, 1.0);
    panel.sim().set(VAR_FAILURE_285, 0);
    panel.sim().set(VAR_FAILURE_279, 0);
    settle();
    EXPECT_EQ(rotation(STEP_CARD), 180);
    // Live again within the same settle: 200 + 179 + 360 = 739.
    EXPECT_EQ(value(STEP_COURSE_POINTER), 739);
    expect_no_faults();
}

// Half power freezes just as no power does; failure 285 alone leaves the angles live.
INSTANTIATE_TEST_SUITE_P(Faults, HsiFreezeTest,
                         ::testing::Values(FreezeCase{"NoPower", 0.0, 0, 0, true},
                                           FreezeCase{"HalfPower", 0.5, 0, 0, true},
                                           FreezeCase{"HeadingFailure", 1.0, 0, 1, true},
                                           FreezeCase{"Failure285Alone", 1.0, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HsiTest, WildInputsGiveDefinedAnglesAndNoFault) {
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2147483648.0};
    for (double v : wild) {
        for (u32 id : {VAR_GYRO_HEADING, VAR_NAV1_COURSE, VAR_HEADING_BUG, VAR_NAV1_COURSE_DEVIATION,
                       VAR_NAV1_GLIDESLOPE_STATUS}) {
            panel.sim().set(id, v);
        }
        settle();
        // Every out-of-range value truncates to the lowest 32-bit integer.
        EXPECT_EQ(rotation(STEP_CARD), 2147483648.0) << v;
        // The deviation bar, truncated like the angles, shows the lowest 32-bit integer.
        EXPECT_EQ(at(hsi, STEP_DEVIATION_BAR).axis_value[host::AXIS_X], -2147483648.0) << v;
        for (int step : {STEP_COURSE_POINTER, STEP_HEADING_BUG}) {
            // Whatever the input, course and bug values stay inside the unsigned 32-bit range.
            EXPECT_TRUE(value(step) >= 0 && value(step) <= 4294967295.0) << v;
        }
    }
    for (double v : wild) {
        // Lights and power get the wild values too; here only the absence of faults is checked.
        panel.sim().set(VAR_PANEL_LIGHTS, v);
        panel.sim().set(VAR_INSTRUMENT_POWER, v);
        settle();
    }
    expect_no_faults();
}

// ---- what is in view -------------------------------------------------------------------

// Always in view: the face and both readouts. Unlit copies: glideslope scale, card, bug,
// course pointer, deviation bar, aircraft and lubber line; lit copies: the same, the index
// marks in their place.
const Steps UNLIT = {STEP_FACE,           STEP_GLIDESLOPE_SCALE, STEP_CARD,     STEP_HEADING_BUG,
                     STEP_COURSE_POINTER, STEP_DEVIATION_BAR,    STEP_AIRCRAFT, STEP_LUBBER_LINE,
                     STEP_COURSE_READOUT, STEP_BUG_READOUT};
// One step more than UNLIT: the lit index marks, which have no unlit copy.
const Steps LIT = {STEP_FACE,          STEP_INDEX_MARKS_LIT,    STEP_GLIDESLOPE_SCALE_LIT, STEP_CARD_LIT,
                   STEP_HEADING_BUG_LIT, STEP_COURSE_POINTER_LIT, STEP_DEVIATION_BAR_LIT,    STEP_AIRCRAFT_LIT,
                   STEP_LUBBER_LINE_LIT, STEP_COURSE_READOUT,     STEP_BUG_READOUT};

// The expected steps are sorted into ascending order after appending, and the comparison with
// shown_steps holds only if it lists steps in that order too.
Steps with(Steps base, std::initializer_list<int> more) {
    base.insert(base.end(), more);
    std::sort(base.begin(), base.end());
    return base;
}

struct ViewCase {
    const char* name;
    double lights, power;
    int failure_285, failure_279;
    double glideslope_status;
    int to_from;
    Steps shown;
};

class HsiViewTest : public HsiTest, public ::testing::WithParamInterface<ViewCase> {};

// One update from the initial state, so each case shows what a single update makes visible.
TEST_P(HsiViewTest, ShowsTheStepsOfItsState) {
    const ViewCase& c = GetParam();
    panel.sim().set(VAR_PANEL_LIGHTS, c.lights);
    panel.sim().set(VAR_INSTRUMENT_POWER, c.power);
    panel.sim().set(VAR_FAILURE_285, c.failure_285);
    panel.sim().set(VAR_FAILURE_279, c.failure_279);
    panel.sim().set(VAR_NAV1_GLIDESLOPE_STATUS, c.glideslope_status);
    panel.sim().set(VAR_NAV1_TO_FROM, c.to_from);
    panel.update(hsi);
    EXPECT_EQ(shown_steps(hsi), c.shown);
    expect_no_faults();
}

// Glideslope status 1.9 still shows the pointer, while 0 and 2 hide it; TO/FROM 1 shows TO, 2 FROM
// and 0 the NO_TO_FROM stripes. At lights 2.0 the instruments keep their unlit copies while flags,
// glideslope pointer and TO/FROM take lit ones.
INSTANTIATE_TEST_SUITE_P(
    Views, HsiViewTest,
    ::testing::Values(
        ViewCase{"DarkPoweredTo", 0.0, 1.0, 0, 0, 1, 1, with(UNLIT, {STEP_GLIDESLOPE_POINTER, STEP_TO})},
        ViewCase{"LitPoweredFrom", 1.0, 1.0, 0, 0, 1, 2, with(LIT, {STEP_GLIDESLOPE_POINTER_LIT, STEP_FROM_LIT})},
        ViewCase{"LitNoIndication", 1.0, 1.0, 0, 0, 1.9, 0,
                 with(LIT, {STEP_GLIDESLOPE_POINTER_LIT, STEP_NO_TO_FROM_LIT})},
        // No power at all: flags down, glideslope pointer gone.
        ViewCase{"DarkUnpowered", 0.0, 0.0, 0, 0, 1, 0,
                 with(UNLIT, {STEP_NO_TO_FROM, STEP_HEADING_FLAG, STEP_GLIDESLOPE_FLAG})},
        ViewCase{"LitUnpowered", 1.0, 0.0, 0, 0, 1, 1,
                 with(LIT, {STEP_TO_LIT, STEP_HEADING_FLAG_LIT, STEP_GLIDESLOPE_FLAG_LIT})},
        // Half power keeps the flags up but still loses the glideslope pointer.
        ViewCase{"DarkHalfPower", 0.0, 0.5, 0, 0, 1, 0, with(UNLIT, {STEP_NO_TO_FROM})},
        ViewCase{"DarkFailure285", 0.0, 1.0, 1, 0, 1, 1,
                 with(UNLIT, {STEP_GLIDESLOPE_POINTER, STEP_TO, STEP_HEADING_FLAG, STEP_GLIDESLOPE_FLAG})},
        ViewCase{"LitFailure279", 1.0, 1.0, 0, 1, 1, 0,
                 with(LIT, {STEP_GLIDESLOPE_POINTER_LIT, STEP_NO_TO_FROM_LIT, STEP_HEADING_FLAG_LIT,
                            STEP_GLIDESLOPE_FLAG_LIT})},
        ViewCase{"NoGlideslope", 0.0, 1.0, 0, 0, 0, 1, with(UNLIT, {STEP_TO})},
        ViewCase{"GlideslopeStatus2", 0.0, 1.0, 0, 0, 2, 1, with(UNLIT, {STEP_TO})},
        // Lights at 2.0: unlit instruments, but lit flags, glideslope pointer and TO/FROM.
        ViewCase{
            "Lights2", 2.0, 1.0, 1, 0, 1, 1,
            with(UNLIT, {STEP_GLIDESLOPE_POINTER_LIT, STEP_TO_LIT, STEP_HEADING_FLAG_LIT, STEP_GLIDESLOPE_FLAG_LIT})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HsiTest, ToFromFollowsTheIntegerIndicationAndAnUnknownOneKeepsTheCurrentCopy) {
    struct Update {
        double lights;
        int to_from;
        Steps to_from_shown;
    };
    // An unknown indication changes nothing while the lights hold; when the lights change under
    // one, the other set's copy goes and nothing replaces it.
    const Update updates[] = {
        {0.0, 1, {STEP_TO}},
        {0.0, 2, {STEP_FROM}},
        {0.0, 0, {STEP_NO_TO_FROM}},
        {0.0, 7, {STEP_NO_TO_FROM}},      // unknown: the unlit stripes stay
        {1.0, 1, {STEP_TO_LIT}},          // lights on: the unlit copy goes
        {1.0, -1, {STEP_TO_LIT}},
        {0.0, 3, {}},                // lights off with an unknown value: nothing at all
        {0.0, 2, {STEP_FROM}},
        {2.0, 0, {STEP_NO_TO_FROM_LIT}},
    };
    // All six TO/FROM copies; only these are picked out of what is shown.
    const Steps to_from_steps = {STEP_FROM_LIT, STEP_TO_LIT, STEP_NO_TO_FROM_LIT, STEP_FROM, STEP_TO, STEP_NO_TO_FROM};
    for (const Update& u : updates) {
        panel.sim().set(VAR_PANEL_LIGHTS, u.lights);
        panel.sim().set(VAR_NAV1_TO_FROM, u.to_from);
        panel.update(hsi);
        Steps shown;
        for (int step : shown_steps(hsi)) {
            if (std::ranges::find(to_from_steps, step) != to_from_steps.end()) shown.push_back(step);
        }
        EXPECT_EQ(shown, u.to_from_shown) << "lights " << u.lights << ", TO/FROM " << u.to_from;
    }
}

TEST_F(HsiTest, ToFromDeliveredAsADoubleReadsItsFirstFourBytes) {
    panel.sim().set_raw(VAR_NAV1_TO_FROM, 1.0); // low four bytes of 1.0 are zero: no indication
    panel.update(hsi);
    EXPECT_TRUE(at(hsi, STEP_NO_TO_FROM).visible);
    EXPECT_FALSE(at(hsi, STEP_TO).visible);
    panel.sim().set(VAR_NAV1_TO_FROM, 1); // the integer in the first four bytes
    panel.update(hsi);
    EXPECT_FALSE(at(hsi, STEP_NO_TO_FROM).visible);
    EXPECT_TRUE(at(hsi, STEP_TO).visible);
}

TEST_F(HsiTest, FailureDeliveredAsADoubleReadsItsFirstFourBytes) {
    panel.sim().set_raw(VAR_FAILURE_279, 1.0); // zero in the first four bytes: no failure
    panel.sim().set(VAR_GYRO_HEADING, 30);
    settle();
    EXPECT_FALSE(at(hsi, STEP_HEADING_FLAG).visible);
    EXPECT_EQ(rotation(STEP_CARD), 30);
    // A double whose bits are the integer 1, so on a little-endian machine its first four bytes
    // read 1 and the heading flag comes up.
    panel.sim().set_raw(VAR_FAILURE_279, std::bit_cast<double>(std::uint64_t{1}));
    panel.update(hsi);
    EXPECT_TRUE(at(hsi, STEP_HEADING_FLAG).visible);
}

// ---- course deviation ------------------------------------------------------------------

struct DeviationCase {
    const char* name;
    // shown is the bar's expected value after truncation.
    double power, deviation, shown;
};

class HsiDeviationTest : public HsiTest, public ::testing::WithParamInterface<DeviationCase> {};

TEST_P(HsiDeviationTest, MovesTheBarUnlessUnpowered) {
    const DeviationCase& c = GetParam();
    panel.sim().set(VAR_INSTRUMENT_POWER, c.power);
    panel.sim().set(VAR_NAV1_COURSE_DEVIATION, c.deviation);
    settle(); // the bar reads power as the previous update left it
    for (int step : {STEP_DEVIATION_BAR_LIT, STEP_DEVIATION_BAR}) {
        const host::ElementState& bar = at(hsi, step);
        // Truncated toward zero: 12.9 shows 12 and -2.9 shows -2. Only zero power centres the bar;
        // half power still moves it.
        EXPECT_EQ(bar.axis_value[host::AXIS_X], c.shown);
        // The output scales the value by -0.632813, so 12 gives -7.593756.
        EXPECT_DOUBLE_EQ(bar.axis_output[host::AXIS_X], c.shown * -0.632813);
    }
}

INSTANTIATE_TEST_SUITE_P(Deviations, HsiDeviationTest,
                         ::testing::Values(DeviationCase{"Powered", 1.0, 12.9, 12},
                                           DeviationCase{"PoweredNegative", 1.0, -2.9, -2},
                                           DeviationCase{"HalfPower", 0.5, 12.9, 12},
                                           DeviationCase{"Unpowered", 0.0, 12.9, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HsiTest, TheFirstUpdateCentresTheBarBeforePowerWasEverRead) {
    panel.sim().set(VAR_NAV1_COURSE_DEVIATION, 20);
    panel.update(hsi);
    // Centred on the first update, since no power reading exists yet.
    EXPECT_EQ(at(hsi, STEP_DEVIATION_BAR).axis_value[host::AXIS_X], 0);
    panel.update(hsi);
    // The second update reads the power the first one left and moves the bar to 20.
    EXPECT_EQ(at(hsi, STEP_DEVIATION_BAR).axis_value[host::AXIS_X], 20);
}

} // namespace
