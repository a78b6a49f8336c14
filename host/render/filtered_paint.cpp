/*
 * Paints a picture OVER an ARGB32 image surface. The picture is turned and scaled by a matrix and
 * sampled bilinearly, inside a set of pixel boxes, and may be weighted by an A8 coverage mask.
 * paint_with checks formats and coordinate bounds and clips each box to the target and the mask.
 * For each row it maps the first pixel centre into the picture and hands the run to a run painter,
 * which steps the 16.16 sample point by the matrix's x column once per pixel. The run painter is
 * paint_run_plain, or paint_run_avx2 when the processor reports AVX2 at run time; the AVX2 painter
 * does eight pixels per step with the same integer arithmetic and leaves any remainder to the
 * plain one.
 */
#include "filtered_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#define FILTERED_PAINT_AVX2 1
#endif

namespace render {

namespace {

using Fixed = std::int32_t; // 16.16

constexpr double FIXED_ONE = 65536.0;
// Picture coordinates, and one step along a row, within these many pixels: a point a
// step beyond the last stays inside the 16.16 range.
constexpr double MAX_COORDINATE = 30000.0;
// With both bounds, 30000 + 2048 = 32048 pixels is below 32768, so a coordinate times 65536 still
// fits a signed 32-bit Fixed.
constexpr double MAX_STEP = 2048.0;

// A view of cairo's pixel memory. It owns nothing and is valid only while the surface lives and is
// not drawn to.
struct Picture {
    const std::uint32_t* pixels;
    int stride; // in pixels
    int width, height;
};

// x0..x1 and y0..y1 are in target pixels, so target pixel (x, y) reads byte (y - y0) * stride + (x
// - x0).
struct Mask {
    const std::uint8_t* bytes;
    int stride;
    int x0, y0, x1, y1; // where it lies on the target
};

// cairo gives the stride in bytes; it is divided by 4 to count ARGB32 pixels.
Picture picture_of(cairo_surface_t* surface) {
    return {reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
            cairo_image_surface_get_stride(surface) / 4, cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface)};
}

// ---- one pixel at a time --------------------------------------------------------------

std::uint32_t texel(const Picture& p, int x, int y, bool pad) {
    // Padding clamps to the nearest edge pixel, so edges continue outwards; otherwise anything
    // outside reads as transparent zero.
    if (pad) {
        x = std::clamp(x, 0, p.width - 1);
        y = std::clamp(y, 0, p.height - 1);
    } else if (x < 0 || x >= p.width || y < 0 || y >= p.height) {
        return 0;
    }
    return p.pixels[static_cast<std::ptrdiff_t>(y) * p.stride + x];
}

// Bilinear sample at a 16.16 point, pixel centres at half-integers: 7-bit weights, the
// weighted sum of each channel truncated.
std::uint32_t sample(const Picture& p, Fixed fx, Fixed fy, bool pad) {
    // Taking off half a pixel puts pixel centres on whole numbers. For example fx = 2.5 (0x28000)
    // gives x = 0x20000, so left = 2 with weight 0, which is exactly texel 2.
    const Fixed x = fx - 0x8000, y = fy - 0x8000;
    // The arithmetic shift rounds down, so a point just left of 0 gets left = -1, which texel pads
    // or treats as transparent.
    const int left = x >> 16, top = y >> 16;
    // Bits 9..15 are the top 7 bits of the fraction, giving weights 0..127. For example a fraction
    // of 0.75 (0xC000) gives 96.
    const std::uint32_t wx = static_cast<std::uint32_t>(x >> 9) & 0x7F, wy = static_cast<std::uint32_t>(y >> 9) & 0x7F;
    const std::uint32_t tl = texel(p, left, top, pad), tr = texel(p, left + 1, top, pad);
    const std::uint32_t bl = texel(p, left, top + 1, pad), br = texel(p, left + 1, top + 1, pad);
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto channel = [shift](std::uint32_t pixel) { return pixel >> shift & 0xFF; };
        const std::uint32_t upper = channel(tl) * (128 - wx) + channel(tr) * wx;
        const std::uint32_t lower = channel(bl) * (128 - wx) + channel(br) * wx;
        // Each direction's weights sum to 128, and 128 * 128 = 2^14, so the shift by 14 divides by
        // the total. The largest sum, 255 * 16384, fits in 32 bits.
        result |= ((upper * (128 - wy) + lower * wy) >> 14) << shift;
    }
    return result;
}

// Each channel times a / 255, rounded.
std::uint32_t scaled(std::uint32_t x, std::uint32_t a) {
    // Red and blue are handled together in one word and alpha and green in another. Adding 0x80,
    // then adding the high byte, then shifting by 8 divides by 255 with rounding. For example 255
    // * 255 + 128 = 65153, plus 254 is 65407, and shifted by 8 that is 255.
    std::uint32_t rb = (x & 0x00FF00FF) * a + 0x00800080;
    rb = ((rb + (rb >> 8 & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    std::uint32_t ag = (x >> 8 & 0x00FF00FF) * a + 0x00800080;
    // The mask keeps alpha and green in their high bytes, so no shift back is needed.
    ag = (ag + (ag >> 8 & 0x00FF00FF)) & 0xFF00FF00;
    return rb | ag;
}

// Each channel is clamped at 255, as _mm256_adds_epu8 does in the vector path.
std::uint32_t saturated_sum(std::uint32_t x, std::uint32_t y) {
    std::uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) sum |= std::min<std::uint32_t>((x >> shift & 0xFF) + (y >> shift & 0xFF), 255) << shift;
    return sum;
}

// Premultiplied OVER: the target is scaled by the source's transparency, then the source is added.
std::uint32_t over(std::uint32_t source, std::uint32_t target) {
    return saturated_sum(scaled(target, 255 - (source >> 24)), source);
}

// One run of a row: `count` pixels from `out`, the first sampled at (fx, fy), each next
// one a step (ux, uy) further; `coverage` is null or one byte per pixel.
void paint_run_plain(std::uint32_t* out, const std::uint8_t* coverage, int count, Fixed fx, Fixed fy, Fixed ux, Fixed uy,
                     const Picture& p, bool pad) {
    for (int i = 0; i < count; ++i, fx += ux, fy += uy) {
        const std::uint32_t m = coverage != nullptr ? coverage[i] : 255;
        // Zero coverage skips the sample and leaves the target pixel as it was.
        if (m == 0) continue;
        // Coverage scales every channel of the premultiplied source, alpha included.
        const std::uint32_t source = scaled(sample(p, fx, fy, pad), m);
        out[i] = over(source, out[i]);
    }
}

// ---- eight pixels at a time -----------------------------------------------------------

#ifdef FILTERED_PAINT_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
using RunPainter = void (*)(std::uint32_t*, const std::uint8_t*, int, Fixed, Fixed, Fixed, Fixed, const Picture&, bool);

// Each 8-bit channel times a / 255, rounded; a in both 16-bit halves of each lane.
__m256i scaled8(__m256i x, __m256i a) {
    // The same rounding as scaled, on 16-bit fields. The largest product plus the rounding half,
    // 65153, still fits in 16 bits.
    const __m256i half = _mm256_set1_epi16(0x80);
    __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, _mm256_set1_epi32(0x00FF00FF)), a), half);
    rb = _mm256_srli_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), 8);
    __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), a), half);
    ag = _mm256_srli_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), 8);
    // Alpha and green came down to low bytes and are shifted back up to the high bytes.
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// A 32-bit lane value below 256 in both 16-bit halves.
__m256i both_halves(__m256i x) { return _mm256_or_si256(x, _mm256_slli_epi32(x, 16)); }

// Red and blue, or alpha and green, of each pixel in the low bytes of 16-bit fields.
__m256i red_blue(__m256i pixels) { return _mm256_and_si256(pixels, _mm256_set1_epi32(0x00FF00FF)); }
__m256i alpha_green(__m256i pixels) { return _mm256_srli_epi16(pixels, 8); }

// Indices are clamped for every lane, even lanes whose load is masked off, so no gather address
// falls outside the picture.
__m256i clamped(__m256i v, __m256i last) { return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), last); }

// All ones where 0 <= v <= last.
__m256i inside(__m256i v, __m256i last) {
    // All ones unless v < 0 or v > last.
    return _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), v), _mm256_cmpgt_epi32(v, last)),
                               _mm256_set1_epi32(-1));
}

// The bilinear blend of two channel pairs (rb or ag, 16-bit fields): across with
// 7-bit weights, then down.
__m256i blend_fields(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i wx, __m256i iwx,
                                                     __m256i wy_low, __m256i wy_high) {
    // Each across-sum is at most 255 * 128 = 32640, so it fits a 16-bit field.
    const __m256i upper = _mm256_add_epi16(_mm256_mullo_epi16(tl, iwx), _mm256_mullo_epi16(tr, wx));
    const __m256i lower = _mm256_add_epi16(_mm256_mullo_epi16(bl, iwx), _mm256_mullo_epi16(br, wx));
    // Interleaving upper with lower lets madd multiply each pair by (128 - wy, wy) and sum into 32
    // bits, which is then shifted by 14 as in sample. The in-lane pack puts the fields back in
    // order, and the result never exceeds 255, so saturation never changes it.
    const __m256i low = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(upper, lower), wy_low), 14);
    const __m256i high = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(upper, lower), wy_high), 14);
    return _mm256_packus_epi32(low, high);
}

void paint_run_avx2(std::uint32_t* out, const std::uint8_t* coverage, int count, Fixed fx,
                                                    Fixed fy, Fixed ux, Fixed uy, const Picture& p, bool pad) {
    // Lane k holds the sample point of pixel i + k. Each group of eight then advances the points
    // by eight steps.
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(fx), _mm256_mullo_epi32(steps, _mm256_set1_epi32(ux)));
    __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(fy), _mm256_mullo_epi32(steps, _mm256_set1_epi32(uy)));
    const __m256i step_x = _mm256_set1_epi32(ux * 8), step_y = _mm256_set1_epi32(uy * 8);
    const __m256i half_pixel = _mm256_set1_epi32(0x8000), weight_bits = _mm256_set1_epi32(0x7F);
    const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256(), all = _mm256_set1_epi32(-1);
    const __m256i last_x = _mm256_set1_epi32(p.width - 1), last_y = _mm256_set1_epi32(p.height - 1);
    const __m256i stride = _mm256_set1_epi32(p.stride), full = _mm256_set1_epi32(128);
    const int* base = reinterpret_cast<const int*>(p.pixels);
    int i = 0;
    for (; i + 8 <= count; i += 8, xs = _mm256_add_epi32(xs, step_x), ys = _mm256_add_epi32(ys, step_y)) {
        __m256i m = all;
        if (coverage != nullptr) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i));
            // If all eight coverage bytes are zero the group is skipped and the target is left
            // untouched, as the plain path does.
            if (_mm_testz_si128(bytes, bytes)) continue;
            m = both_halves(_mm256_cvtepu8_epi32(bytes));
        }
        const __m256i x = _mm256_sub_epi32(xs, half_pixel), y = _mm256_sub_epi32(ys, half_pixel);
        const __m256i left = _mm256_srai_epi32(x, 16), top = _mm256_srai_epi32(y, 16);
        const __m256i right = _mm256_add_epi32(left, one), bottom = _mm256_add_epi32(top, one);
        const __m256i row_top = _mm256_mullo_epi32(clamped(top, last_y), stride);
        const __m256i row_bottom = _mm256_mullo_epi32(clamped(bottom, last_y), stride);
        const __m256i col_left = clamped(left, last_x), col_right = clamped(right, last_x);
        __m256i tl, tr, bl, br;
        // With padding, the clamped indices themselves select the edge pixels.
        if (pad) {
            tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(row_top, col_left), 4);
            tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(row_top, col_right), 4);
            bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(row_bottom, col_left), 4);
            br = _mm256_i32gather_epi32(base, _mm256_add_epi32(row_bottom, col_right), 4);
        } else {
            // Beyond the picture's edges it is transparent.
            const __m256i in_left = inside(left, last_x), in_right = inside(right, last_x);
            const __m256i in_top = inside(top, last_y), in_bottom = inside(bottom, last_y);
            // Only lanes where both the column and the row lie inside the picture load a pixel;
            // the other lanes keep zero, matching texel's transparent result.
            tl = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row_top, col_left), _mm256_and_si256(in_top, in_left), 4);
            tr = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row_top, col_right), _mm256_and_si256(in_top, in_right), 4);
            bl = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row_bottom, col_left), _mm256_and_si256(in_bottom, in_left), 4);
            br = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row_bottom, col_right),
                                             _mm256_and_si256(in_bottom, in_right), 4);
        }
        const __m256i wx32 = _mm256_and_si256(_mm256_srai_epi32(x, 9), weight_bits);
        const __m256i wy32 = _mm256_and_si256(_mm256_srai_epi32(y, 9), weight_bits);
        const __m256i wx = both_halves(wx32), iwx = both_halves(_mm256_sub_epi32(full, wx32));
        // Per pixel, the low half holds 128 - wy and the high half holds wy, matching the
        // interleave of upper and lower. The 32-bit unpacks then repeat each pixel's pair for both
        // of its fields.
        const __m256i wy_pairs = _mm256_or_si256(_mm256_sub_epi32(full, wy32), _mm256_slli_epi32(wy32, 16));
        const __m256i wy_low = _mm256_unpacklo_epi32(wy_pairs, wy_pairs), wy_high = _mm256_unpackhi_epi32(wy_pairs, wy_pairs);
        const __m256i blended_rb = blend_fields(red_blue(tl), red_blue(tr), red_blue(bl), red_blue(br), wx, iwx, wy_low, wy_high);
        const __m256i blended_ag = blend_fields(alpha_green(tl), alpha_green(tr), alpha_green(bl), alpha_green(br), wx, iwx, wy_low, wy_high);
        __m256i source = _mm256_or_si256(blended_rb, _mm256_slli_epi16(blended_ag, 8));
        // Without coverage, m would be 255 everywhere, which leaves the source unchanged, so the
        // scaling is skipped.
        if (coverage != nullptr) source = scaled8(source, m);
        __m256i* target = reinterpret_cast<__m256i*>(out + i);
        const __m256i behind = _mm256_loadu_si256(target);
        const __m256i transparency = both_halves(_mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(source, 24)));
        // Saturating byte adds do the same as saturated_sum. Rows have no alignment guarantee, so
        // unaligned loads and stores are used.
        _mm256_storeu_si256(target, _mm256_adds_epu8(scaled8(behind, transparency), source));
    }
    // The fewer than eight pixels left over go to the plain painter. Its start point fx + i * ux
    // equals the point the vector loop reached.
    paint_run_plain(out + i, coverage != nullptr ? coverage + i : nullptr, count - i, fx + i * ux, fy + i * uy, ux, uy, p, pad);
}

#pragma GCC pop_options

RunPainter fastest_run_painter() {
    // The CPU check runs once, on first use; later calls reuse the chosen painter.
    static const RunPainter painter = __builtin_cpu_supports("avx2") ? paint_run_avx2 : paint_run_plain;
    return painter;
}
#endif

Fixed to_fixed(double value) { return static_cast<Fixed>(std::lround(value * FIXED_ONE)); }

bool paint_with(cairo_surface_t* target, const FilteredPaint& paint, std::span<const PixelBox> boxes, bool vectors) {
    // Both surfaces must be ARGB32 image surfaces. Returning false leaves the caller to paint
    // through cairo.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
        cairo_surface_get_type(paint.picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(paint.picture) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    // Flushing makes any pending cairo drawing reach the memory before it is read directly.
    cairo_surface_flush(paint.picture);
    const Picture picture = picture_of(paint.picture);
    // An empty picture is refused; clamping to width - 1 = -1 would index outside it.
    if (picture.width <= 0 || picture.height <= 0) return false;
    std::optional<Mask> mask;
    if (paint.coverage != nullptr) {
        cairo_surface_t* shape = paint.coverage->picture;
        if (cairo_surface_get_type(shape) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(shape) != CAIRO_FORMAT_A8) {
            return false;
        }
        cairo_surface_flush(shape);
        mask = Mask{cairo_image_surface_get_data(shape), cairo_image_surface_get_stride(shape), paint.coverage->x, paint.coverage->y,
                    paint.coverage->x + cairo_image_surface_get_width(shape), paint.coverage->y + cairo_image_surface_get_height(shape)};
    }
    const cairo_matrix_t& m = paint.target_to_picture;
    // xx and yx are how far u and v move per target pixel along a row, that is the per-pixel step.
    if (!(std::abs(m.xx) < MAX_STEP && std::abs(m.yx) < MAX_STEP)) return false;
    // Every sample point lies within what the boxes' corners map to.
    for (const PixelBox& box : boxes) {
        // Under an affine map, a box goes to the parallelogram its corners go to. Every sample
        // point, being a pixel centre inside the box, therefore lies within the bounds checked
        // here.
        for (const auto& [x, y] : {std::pair{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}}) {
            double u = x, v = y;
            cairo_matrix_transform_point(&m, &u, &v);
            if (!(std::abs(u) < MAX_COORDINATE && std::abs(v) < MAX_COORDINATE)) return false;
        }
    }
    // The step is rounded once. Over a run of n pixels the sample point can therefore drift by up
    // to n half-units of 1/65536.
    const Fixed ux = to_fixed(m.xx), uy = to_fixed(m.yx);
#ifdef FILTERED_PAINT_AVX2
    const RunPainter run = vectors ? fastest_run_painter() : paint_run_plain;
#else
    (void)vectors;
    const auto run = paint_run_plain;
#endif
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target) / 4;
    // The target is flushed before it is written directly, and marked dirty per box afterwards.
    cairo_surface_flush(target);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
    for (PixelBox box : boxes) {
        // Each box is cut to the target and then to the mask; a box left empty is skipped.
        box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width), std::min(box.y1, height)};
        if (mask) box = {std::max(box.x0, mask->x0), std::max(box.y0, mask->y0), std::min(box.x1, mask->x1), std::min(box.y1, mask->y1)};
        if (box.x1 <= box.x0 || box.y1 <= box.y0) continue;
        for (int y = box.y0; y < box.y1; ++y) {
            // Each row's first point is mapped exactly through the matrix, so rounding drift
            // resets at the start of every row.
            double u = box.x0 + 0.5, v = y + 0.5;
            cairo_matrix_transform_point(&m, &u, &v);
            const std::uint8_t* coverage =
                mask ? mask->bytes + static_cast<std::ptrdiff_t>(y - mask->y0) * mask->stride + (box.x0 - mask->x0) : nullptr;
            run(pixels + static_cast<std::ptrdiff_t>(y) * stride + box.x0, coverage, box.x1 - box.x0, to_fixed(u), to_fixed(v), ux, uy,
                picture, paint.pad_edges);
        }
        // Tells cairo these pixels changed outside its knowledge.
        cairo_surface_mark_dirty_rectangle(target, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    }
    return true;
}

} // namespace

// Uses the AVX2 painter when the build and the processor allow it.
bool paint_filtered(cairo_surface_t* target, const FilteredPaint& paint, std::span<const PixelBox> boxes) {
    return paint_with(target, paint, boxes, true);
}

// Always uses the per-pixel painter, whatever the processor.
bool paint_filtered_plain(cairo_surface_t* target, const FilteredPaint& paint, std::span<const PixelBox> boxes) {
    return paint_with(target, paint, boxes, false);
}

} // namespace render
