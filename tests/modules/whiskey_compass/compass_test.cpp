// The whiskey compass "magrel" driven through the host: the card strip's position for
// headings on and off the card, the face without a mouse function, and the panel
// electrics failure.
#include "compass.h"
#include "host_fixture.h"

#include "simvars.h"

#include <cmath>
#include <limits>

namespace {

// The module is loaded by name and its "magrel" gauge is placed from it, so the compass member
// must stay declared after module, which it is initialised from.
struct CompassTest : HostTest {
    host::LoadedModule& module = panel.load_module(module_path("Quistral"));
    host::PlacedGauge& compass = panel.place(module, "magrel");
};

} // namespace

// Checks each step of the element chain for its kind, bitmap id and lit flag, and that each bitmap
// is one the module actually supplies.
TEST_F(CompassTest, ChainHoldsFaceLitFaceAndBothCardsWithTheirBitmaps) {
    struct Step {
        int step;
        ElementKind kind;
        u32 bitmap;
        bool lit;
    };
    const Step chain[] = {
        {STEP_FACE, ELEMENT_STATIC, 0x1000, false},
        {STEP_LIT_FACE, ELEMENT_ICON, 0x2002, true},
        {STEP_LIT_CARD, ELEMENT_MOVING, 0x2000, true},
        {STEP_CARD, ELEMENT_MOVING, 0x2000, false},
    };
    // Equal sizes mean the chain holds exactly these four elements, with none beyond those checked
    // below.
    ASSERT_EQ(compass.elements.size(), std::size(chain));
    for (const Step& expected : chain) {
        const ElementHeader& element = *at(compass, expected.step).element;
        EXPECT_EQ(element.kind, expected.kind) << "step " << expected.step;
        EXPECT_EQ(element.bitmap_id, expected.bitmap) << "step " << expected.step;
        EXPECT_EQ((element.image_flags & IMAGE_FLAG_LIT) != 0, expected.lit) << "step " << expected.step;
        EXPECT_NE(panel.picture(module, expected.bitmap), nullptr) << "step " << expected.step;
    }
    // The host draws the strip through its window, the bitmap after the strip.
    const host::Picture* window = panel.picture(module, 0x2001);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width, 76);
    EXPECT_EQ(window->height, 54);
    EXPECT_EQ(compass.gauge->header->default_size_mm, 38u);
    expect_no_faults();
}

struct StripCase {
    double heading;
    double strip_value;
};

class CompassStripTest : public CompassTest, public ::testing::WithParamInterface<StripCase> {};

// Both cards must show a strip value of 360 minus the heading inside 0 to 360, and 0 for anything
// else, including infinities and NaN. For example, 90 gives 270, whose axis output is 270 / 360 =
// 0.75.
TEST_P(CompassStripTest, BothCardsHandOverTheHeadingFromTheRightOrZeroOffTheCard) {
    const StripCase& c = GetParam();
    panel.sim().set(VAR_COMPASS_HEADING, c.heading);
    panel.update(compass);
    for (int step : {STEP_LIT_CARD, STEP_CARD}) {
        const host::ElementState& card = at(compass, step);
        // The value is compared exactly, while the output, which comes from a division, is
        // compared with DOUBLE_EQ.
        EXPECT_EQ(card.axis_value[host::AXIS_X], c.strip_value) << "step " << step;
        EXPECT_DOUBLE_EQ(card.axis_output[host::AXIS_X], c.strip_value / 360.0) << "step " << step;
        // The vertical axis never moves, whatever the heading.
        EXPECT_EQ(card.axis_value[host::AXIS_Y], 1.0) << "step " << step;
        EXPECT_EQ(card.axis_output[host::AXIS_Y], 0.0) << "step " << step;
    }
    expect_no_faults();
}

constexpr double INF = std::numeric_limits<double>::infinity();

// Both ends of the card map onto the strip, so 0 gives 360 and 360 gives 0, while values just
// outside, such as -0.5 and 360.5, fall to 0.
INSTANTIATE_TEST_SUITE_P(Headings, CompassStripTest,
                         ::testing::Values(StripCase{0.0, 360.0}, StripCase{360.0, 0.0}, StripCase{90.0, 270.0},
                                           StripCase{359.5, 0.5}, StripCase{0.5, 359.5},
                                           StripCase{360.5, 0.0},  // just past the strip's start
                                           StripCase{-0.5, 0.0},   // just past its end: 0, not 360
                                           StripCase{-10.0, 0.0}, StripCase{370.0, 0.0},
                                           StripCase{1e300, 0.0}, StripCase{-1e300, 0.0},
                                           StripCase{INF, 0.0}, StripCase{-INF, 0.0},
                                           StripCase{std::nan(""), 0.0}));

TEST_F(CompassTest, TheFaceHasNoMouseFunction) {
    // These are the top-left, middle and bottom-right pixels of a 76 by 54 area, the window's
    // size, and none may hit a mouse area or carry a help id.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{38, 27}, std::pair{75, 53}}) {
        EXPECT_EQ(panel.click(compass, x, y), nullptr);
        EXPECT_EQ(panel.help_at(compass, x, y), 0u);
    }
    expect_no_faults();
}

TEST_F(CompassTest, PanelElectricsFailureZeroesBothCards) {
    panel.sim().set(VAR_COMPASS_HEADING, 90.0);
    // Failure 20 is set before the update so that the update applies it. Only the two cards are
    // expected to take ZERO, which drops their X value from 270 to 0, while the lit face keeps
    // NONE.
    panel.sim().set_failure(20, true);
    panel.update(compass);
    for (int step : {STEP_LIT_CARD, STEP_CARD}) {
        EXPECT_EQ(at(compass, step).failure, host::FailureAction::ZERO) << "step " << step;
        EXPECT_EQ(at(compass, step).axis_value[host::AXIS_X], 0.0) << "step " << step;
    }
    EXPECT_EQ(at(compass, STEP_LIT_FACE).failure, host::FailureAction::NONE);
    expect_no_faults();
}
