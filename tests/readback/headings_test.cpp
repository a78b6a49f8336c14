// Headings read from the drawn picture: the situation indicator's card, course pointer,
// deviation bar, TO/FROM and heading bug, and the whiskey compass's card.
#include "cockpit.h"

#include <cmath>
#include <numbers>

namespace readback {
namespace {

constexpr double DEGREES_TO_RADIANS = std::numbers::pi / 180;
constexpr u32 HSI_CARD = 0x1003, HSI_COURSE_POINTER = 0x100f, HSI_DEVIATION_BAR = 0x2009, HSI_TO = 0x1018,
              HSI_FROM = 0x101e, HSI_HEADING_BUG = 0x2003;
const std::vector<std::string> CARD_LABELS = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};

class SituationIndicator : public Cockpit, public ::testing::WithParamInterface<bool> {
protected:
    host::PlacedGauge& gauge = place("Ilvarra!pln6");

    void fly(double heading, double course, double bug, double deviation, int to_from) {
        lights(GetParam());
        set({{"VAR_INSTRUMENT_POWER", 1},
             {"VAR_GYRO_HEADING", heading},
             {"VAR_NAV1_COURSE", course},
             {"VAR_HEADING_BUG", bug},
             {"VAR_NAV1_COURSE_DEVIATION", deviation},
             {"VAR_NAV1_TO_FROM", double(to_from)}});
        settle(gauge);
    }
    Image card_alone() { return picture_of(gauge, {&shown_one(gauge, HSI_CARD)}); }
    // The card's middle, where its marks and labels centre.
    Point card_centre(const Image& card) { return centroid(difference(card, picture_of(gauge, {}))); }
};

// The card drawn at heading h is the card at heading 0 turned h anticlockwise, so the
// heading comes under the lubber line: never turned the other way.
TEST_P(SituationIndicator, CardTurnsAnticlockwiseByTheHeading) {
    fly(0, 0, 0, 0, 1);
    const Image north = card_alone();
    // The point the card turns about: where the card at 180 best matches the card at 0
    // turned half round, either way.
    fly(180, 0, 0, 0, 1);
    const Image south = card_alone();
    const Point estimate = card_centre(north);
    Point centre = estimate;
    for (double dy = -4; dy <= 4; dy += 0.5) {
        for (double dx = -4; dx <= 4; dx += 0.5) {
            const Point candidate{estimate.x + dx, estimate.y + dy};
            if (ring_mismatch(north, south, candidate, 180, 40, 85) < ring_mismatch(north, south, centre, 180, 40, 85)) centre = candidate;
        }
    }
    for (double heading : {30.0, 90.0, 135.0, 270.0}) {
        fly(heading, 0, 0, 0, 1);
        const Image turned = card_alone();
        const double anticlockwise = ring_mismatch(north, turned, centre, -heading, 40, 85);
        const double clockwise = ring_mismatch(north, turned, centre, heading, 40, 85);
        EXPECT_LT(anticlockwise, 12) << "heading " << heading;
        EXPECT_LT(anticlockwise * 2, clockwise) << "heading " << heading;
    }
}

// At the cardinal headings the label under the lubber line reads N, E, S and W.
TEST_P(SituationIndicator, LubberLineShowsTheHeadingsLabel) {
    for (auto [heading, label] : {std::pair{0.0, "N"}, {90.0, "E"}, {180.0, "S"}, {270.0, "W"}}) {
        fly(heading, 0, 0, 0, 1);
        const Image card = card_alone();
        const Point centre = card_centre(card);
        const Point lubber = position_of(shown_one(gauge, 0x1009));
        const auto [lubber_width, lubber_height] = size_of(gauge, 0x1009);
        const double tip = lubber.y + lubber_height;
        // Below the ticks at the card's rim, the first line of words.
        const std::vector<Label> read = read_lines(card, {int(centre.x - 10), int(tip), 20, int(centre.y - 55 - tip)}, CARD_LABELS);
        ASSERT_FALSE(read.empty()) << "heading " << heading;
        EXPECT_EQ(read.back().text, label) << "heading " << heading;
        EXPECT_NEAR(read.back().centre_x, lubber.x + lubber_width / 2.0, 2.0) << "heading " << heading;
    }
}

// Course pointer, deviation bar and TO/FROM arrow turn together on the course; a positive
// deviation puts the bar to the right of the pointer; TO points along the course, FROM
// back from it. The heading bug points at its heading on the card.
TEST_P(SituationIndicator, CoursePointerBarAndToFromShareOneAxis) {
    const Point pivot = position_of(shown_one(gauge, HSI_COURSE_POINTER));
    for (double heading : {0.0, 100.0}) {
        for (double course : {0.0, 60.0, 135.0, 250.0}) {
            for (int to_from : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "heading " << heading << ", course " << course << (to_from == 1 ? ", TO" : ", FROM"));
                fly(heading, course, heading + 40, 60, to_from);
                const double relative = std::fmod(course - heading + 360, 360);
                const double pointer = pointing_from(pixels_of(gauge, shown_one(gauge, HSI_COURSE_POINTER)), pivot);
                EXPECT_LT(angle_between(pointer, relative), 2.5) << "the pointer reads " << pointer;
                const double bug = pointing_from(pixels_of(gauge, shown_one(gauge, HSI_HEADING_BUG)), position_of(shown_one(gauge, HSI_HEADING_BUG)));
                EXPECT_LT(angle_between(bug, 40), 2.5) << "the bug reads " << bug;

                // The pointer's own axes: along it towards its head, and to its right.
                const double a = pointer * DEGREES_TO_RADIANS;
                const Point ahead{std::sin(a), -std::cos(a)}, right{std::cos(a), std::sin(a)};
                auto along = [&](Point p, Point axis) { return (p.x - pivot.x) * axis.x + (p.y - pivot.y) * axis.y; };

                const std::vector<Point> bar = pixels_of(gauge, shown_one(gauge, HSI_DEVIATION_BAR));
                EXPECT_LT(axis_between(long_axis(bar), pointer), 3.0) << "the bar lies across the pointer";
                EXPECT_GT(along(centroid(bar), right), 8.0) << "the bar is not right of the pointer";

                // The arrow: the TO/FROM picture away from the deviation dots across the pointer.
                std::vector<Point> arrow;
                for (const Point& p : pixels_of(gauge, shown_one(gauge, to_from == 1 ? HSI_TO : HSI_FROM))) {
                    if (std::abs(along(p, ahead)) > 20) arrow.push_back(p);
                }
                ASSERT_GT(arrow.size(), 10u);
                EXPECT_GT(along(centroid(arrow), ahead) * (to_from == 1 ? 1 : -1), 20.0) << "the arrow is on the wrong end";
                EXPECT_LT(axis_between(long_axis(arrow), pointer), 12.0) << "the arrow does not lie along the course";
                // Its tip points away from the middle: ahead for TO, back for FROM.
                double tip = 0, base = 1e9;
                for (const Point& p : arrow) tip = std::max(tip, std::abs(along(p, ahead))), base = std::min(base, std::abs(along(p, ahead)));
                const Point middle = centroid(arrow);
                EXPECT_GT(tip - std::abs(along(middle, ahead)), std::abs(along(middle, ahead)) - base)
                    << "the arrow points back to the middle";
            }
        }
    }
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Lights, SituationIndicator, ::testing::Bool(), [](const auto& info) { return std::string(light_name(info.param)); });

// ---- the whiskey compass ---------------------------------------------------------------------

class WhiskeyCompass : public Cockpit, public ::testing::WithParamInterface<bool> {
protected:
    host::PlacedGauge& gauge = place("Quistral!magrel");

    Image card_at(double heading) {
        lights(GetParam());
        set("VAR_COMPASS_HEADING", heading);
        settle(gauge);
        return picture(gauge);
    }
    // The card's band in the window, from the card element's place and height.
    Box band() {
        const host::ElementState& card = shown_one(gauge, 0x2000);
        const auto [width, height] = size_of(gauge, 0x2000);
        return {card.element->position_x, card.element->position_y, size_of(gauge, 0x2001).first, height};
    }
    // The lubber line's column: the middle of the bright mark above the card's window.
    double lubber_x() {
        const Image face = picture_of(gauge, {});
        const Box b = band();
        std::vector<Point> mark;
        for (int x = b.x; x < b.x + b.width; ++x) {
            if (face.at(x, b.y - 3).luma() > 60) mark.push_back({x + 0.5, 0});
        }
        return centroid(mark).x;
    }
};

TEST_P(WhiskeyCompass, LubberLineShowsTheHeadingsLabel) {
    const double lubber = lubber_x();
    ASSERT_FALSE(std::isnan(lubber)) << "no lubber mark above the card";
    for (auto [heading, label] : {std::pair{0.0, "N"}, {90.0, "E"}, {180.0, "S"}, {270.0, "W"}, {300.0, "30"}}) {
        const Image card = card_at(heading);
        const Box b = band();
        // The labels' line, between the ticks at the card's top and the lubber mark's tip
        // at its bottom.
        const std::vector<Label> labels = read_columns(card, {b.x, b.y + 9, b.width, b.height - 13}, CARD_LABELS);
        const Label* nearest = nullptr;
        for (const Label& l : labels) {
            if (nearest == nullptr || std::abs(l.centre_x - lubber) < std::abs(nearest->centre_x - lubber)) nearest = &l;
        }
        ASSERT_NE(nearest, nullptr) << "heading " << heading;
        EXPECT_EQ(nearest->text, label) << "heading " << heading;
        EXPECT_NEAR(nearest->centre_x, lubber, 2.0) << "heading " << heading;
    }
}

// Turning right brings higher headings from the left: the card moves right, evenly.
TEST_P(WhiskeyCompass, CardMovesRightAsTheHeadingGrows) {
    const Box b = band();
    const double lubber = lubber_x();
    // The card's band, less its edges and the lubber marks standing over it.
    auto card_pixel = [&](int x, int y) { return y > b.y + 2 && y < b.y + b.height - 3 && std::abs(x + 0.5 - lubber) > 6; };
    auto shift_between = [&](const Image& before, const Image& after) {
        int best = 0;
        double least = 1e18;
        for (int shift = -25; shift <= 25; ++shift) {
            double total = 0;
            for (int y = b.y; y < b.y + b.height; ++y) {
                for (int x = b.x + 25; x < b.x + b.width - 25; ++x) {
                    if (card_pixel(x, y)) total += std::abs(after.at(x + shift, y).luma() - before.at(x, y).luma());
                }
            }
            if (total < least) least = total, best = shift;
        }
        return best;
    };
    for (double heading : {40.0, 175.0, 320.0}) {
        const int moved = shift_between(card_at(heading), card_at(heading + 10));
        EXPECT_GE(moved, 14) << "heading " << heading; // 1.6 pixels a degree
        EXPECT_LE(moved, 18) << "heading " << heading;
    }
}

INSTANTIATE_TEST_SUITE_P(Lights, WhiskeyCompass, ::testing::Bool(), [](const auto& info) { return std::string(light_name(info.param)); });

} // namespace
} // namespace readback
