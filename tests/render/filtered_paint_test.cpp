// The fast smoothed paint against cairo's own: the same pixels within a few levels, and
// its vector path exactly equal to its one-pixel-at-a-time path.
#include "cairo_owner.h"
#include "filtered_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

using render::CairoOwner;
using render::PixelBox;

// Checks a fast bilinear painter against cairo. Noise pictures are turned, scaled and placed, then
// painted into noisy targets three times: once by cairo, and once each by the fast code's vector
// path and its plain path. Each case sets a placement, whether edges pad, whether an A8 shape
// masks the paint, and the boxes painting is held to. The two fast paths must agree byte for byte.
// Against cairo, channels may differ by a few levels in a small share of bytes. A last test feeds
// placements and formats the fast code must refuse, and checks that the target is left untouched.
struct PaintCase {
    const char* name;
    int picture_width, picture_height;
    double degrees, scale, x, y; // picture turned by degrees and scaled about its origin, put at (x, y)
    bool pad_edges;
    bool shaped;
    std::vector<PixelBox> boxes;
};

// Targets are 96 pixels square, which is 36864 bytes at four per pixel, so at most 737 channel
// values may differ from cairo's.
constexpr int TARGET_SIZE = 96;

// Premultiplied noise with transparent, translucent and opaque parts, as needles and
// spheres have.
CairoOwner<cairo_surface_t> noise(cairo_format_t format, int width, int height, unsigned seed) {
    CairoOwner<cairo_surface_t> surface(cairo_image_surface_create(format, width, height));
    std::mt19937 random(seed);
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A quarter of the pixels are fully transparent, a quarter get a random alpha, and
            // half are opaque.
            const std::uint32_t kind = random() % 4;
            const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? random() % 256 : 255;
            if (format == CAIRO_FORMAT_A8) {
                data[y * stride + x] = static_cast<unsigned char>(alpha);
                continue;
            }
            std::uint32_t pixel = alpha << 24;
            // Each colour channel is drawn from [0, alpha], so the pixel stays valid premultiplied
            // ARGB, and at alpha 0 the whole pixel is zero.
            for (int shift = 0; shift < 24; shift += 8) pixel |= (random() % (alpha + 1)) << shift;
            std::memcpy(data + y * stride + x * 4, &pixel, 4);
        }
    }
    // The data was written straight into the surface's memory, and marking it dirty makes cairo
    // read it afresh.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The step composed last is applied first, so a picture point is scaled, then turned, then moved:
// with degrees 90, scale 2 and (x, y) = (10, 20), picture point (1, 0) goes to (2, 0), then (0,
// 2), then (10, 22).
cairo_matrix_t picture_to_target(const PaintCase& c) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, c.x, c.y);
    cairo_matrix_rotate(&m, c.degrees * std::numbers::pi / 180);
    cairo_matrix_scale(&m, c.scale, c.scale);
    return m;
}

constexpr int SHAPE_X = 10, SHAPE_Y = 14;

void paint_with_cairo(cairo_surface_t* target, cairo_surface_t* picture, cairo_surface_t* shape, const PaintCase& c) {
    const CairoOwner<cairo_t> cr(cairo_create(target));
    // The clip is the union of the boxes, each given by its corners x0, y0 and x1, y1.
    for (const PixelBox& b : c.boxes) cairo_rectangle(cr.get(), b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_clip(cr.get());
    const CairoOwner<cairo_pattern_t> source(cairo_pattern_create_for_surface(picture));
    cairo_matrix_t m = picture_to_target(c);
    // A pattern matrix maps target space to picture space, so the placement must be inverted.
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(source.get(), &m);
    cairo_pattern_set_filter(source.get(), CAIRO_FILTER_BILINEAR);
    if (c.pad_edges) cairo_pattern_set_extend(source.get(), CAIRO_EXTEND_PAD);
    cairo_set_source(cr.get(), source.get());
    // The shape's alpha scales the paint, with its top-left corner at (SHAPE_X, SHAPE_Y) in the
    // target; without a shape the whole clip is painted.
    if (shape != nullptr) cairo_mask_surface(cr.get(), shape, SHAPE_X, SHAPE_Y);
    else cairo_paint(cr.get());
    cairo_surface_flush(target);
}

bool paint_fast(cairo_surface_t* target, cairo_surface_t* picture, cairo_surface_t* shape, const PaintCase& c, bool vectors) {
    const render::Coverage coverage{shape, SHAPE_X, SHAPE_Y};
    render::FilteredPaint paint{picture, picture_to_target(c), c.pad_edges, shape != nullptr ? &coverage : nullptr};
    // The paint is built with the placement in target_to_picture and inverted there, so it ends
    // with the same matrix cairo's pattern gets; the coverage is a local that the paint only
    // borrows for this call.
    cairo_matrix_invert(&paint.target_to_picture);
    return vectors ? render::paint_filtered(target, paint, c.boxes) : render::paint_filtered_plain(target, paint, c.boxes);
}

std::vector<std::uint8_t> bytes_of(cairo_surface_t* surface) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The copy takes whole rows including stride padding, so the comparison covers every byte of
    // the buffer.
    return {data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
}

class FilteredPaintTest : public testing::TestWithParam<PaintCase> {};

TEST_P(FilteredPaintTest, MatchesCairo) {
    const PaintCase& c = GetParam();
    const auto picture = noise(CAIRO_FORMAT_ARGB32, c.picture_width, c.picture_height, 1);
    const auto shape = c.shaped ? noise(CAIRO_FORMAT_A8, 70, 60, 2) : nullptr;
    // The three targets share a seed, so they start identical.
    const auto expected = noise(CAIRO_FORMAT_ARGB32, TARGET_SIZE, TARGET_SIZE, 3);
    const auto fast = noise(CAIRO_FORMAT_ARGB32, TARGET_SIZE, TARGET_SIZE, 3);
    const auto plain = noise(CAIRO_FORMAT_ARGB32, TARGET_SIZE, TARGET_SIZE, 3);
    paint_with_cairo(expected.get(), picture.get(), shape.get(), c);
    // False means the fast code refused the placement, and every case here must be accepted.
    ASSERT_TRUE(paint_fast(fast.get(), picture.get(), shape.get(), c, true));
    ASSERT_TRUE(paint_fast(plain.get(), picture.get(), shape.get(), c, false));

    const std::vector<std::uint8_t> want = bytes_of(expected.get()), got = bytes_of(fast.get());
    EXPECT_EQ(got, bytes_of(plain.get())) << "the vector path and the plain path differ";
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const int difference = std::abs(int(want[i]) - int(got[i]));
        worst = std::max(worst, difference);
        differing += difference != 0;
    }
    // A sample point a few 1/65536 of a pixel from cairo's can move a 7-bit weight one
    // step: on noise, whose neighbours differ by up to 255, two levels, and one more as
    // the sum is truncated. Anything more is a misplaced or misblended pixel.
    EXPECT_LE(worst, 3) << c.name;
    EXPECT_LE(differing, int(want.size()) / 50) << c.name << ": " << differing << " channel values differ";
}

const std::vector<PixelBox> WHOLE = {{0, 0, TARGET_SIZE, TARGET_SIZE}};
// Two boxes lie side by side above, and one lies below starting at row 30, where the upper two
// end, so no two overlap.
const std::vector<PixelBox> PARTS = {{3, 5, 41, 30}, {50, 5, 93, 30}, {0, 30, 77, 89}};

INSTANTIATE_TEST_SUITE_P(Paints, FilteredPaintTest,
                         testing::Values(PaintCase{"needle_turned_a_little", 60, 9, 7.3, 1.0, 20.25, 40.5, false, false, WHOLE},
                                         PaintCase{"needle_diagonal", 60, 9, 135.0, 1.0, 70.0, 30.0, false, false, PARTS},
                                         PaintCase{"needle_upside_down", 60, 9, 180.0, 1.0, 80.0, 50.0, false, false, WHOLE},
                                         PaintCase{"needle_scaled_down", 60, 9, -33.0, 0.62, 10.0, 60.0, false, false, PARTS},
                                         PaintCase{"sphere_rolled", 128, 140, 12.5, 1.0, -20.3, -31.7, true, true, WHOLE},
                                         PaintCase{"sphere_far_off", 128, 140, -97.0, 1.0, 300.0, -250.0, true, true, PARTS},
                                         PaintCase{"sphere_unshaped", 128, 140, 250.0, 1.3, 40.0, 130.0, true, false, PARTS},
                                         PaintCase{"picture_enlarged", 40, 40, 3.0, 1.6, 4.0, 2.0, false, false, WHOLE}),
                         [](const testing::TestParamInfo<PaintCase>& info) { return info.param.name; });

// Wild placements go back to cairo rather than overflow the fixed-point steps.
TEST(FilteredPaint, RefusesWhatItCannotStep) {
    const auto picture = noise(CAIRO_FORMAT_ARGB32, 8, 8, 1);
    const auto target = noise(CAIRO_FORMAT_ARGB32, 16, 16, 3);
    const std::vector<std::uint8_t> before = bytes_of(target.get());
    const std::vector<PixelBox> boxes = {{0, 0, 1, 16}}; // one column: a long step still lands near
    // Each placement is inverted as paint_fast does it: a translation of 1e9, a scale of 1e-9
    // whose inverse steps a billion picture pixels per target pixel, NaN and infinite entries, and
    // a horizontal scale of 1/5000.
    for (const cairo_matrix_t m : {cairo_matrix_t{1, 0, 0, 1, 1e9, 0}, cairo_matrix_t{1e-9, 0, 0, 1e-9, 0, 0},
                                   cairo_matrix_t{NAN, 0, 0, 1, 0, 0}, cairo_matrix_t{1, 0, 0, 1, 0, INFINITY},
                                   cairo_matrix_t{1.0 / 5000, 0, 0, 1, 0, 0}}) {
        cairo_matrix_t inverse = m;
        cairo_matrix_invert(&inverse);
        EXPECT_FALSE(render::paint_filtered(target.get(), {picture.get(), inverse, true, nullptr}, boxes));
    }
    const auto rgb = noise(CAIRO_FORMAT_RGB24, 8, 8, 1);
    // A picture without alpha is refused as well, with its matrix given directly as target to
    // picture.
    EXPECT_FALSE(render::paint_filtered(target.get(), {rgb.get(), cairo_matrix_t{1, 0.1, 0, 1, 0, 0}, true, nullptr}, boxes));
    // Refusing writes nothing, so the target must be byte for byte as it was before.
    EXPECT_EQ(bytes_of(target.get()), before);
}

} // namespace
