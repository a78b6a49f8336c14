#include "video_picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace job {

namespace {

// A video pixel's shares along each axis sum to 1 << 8, so that a byte times a share fits
// 16 bits; the colour coefficients are fixed point with 14 bits.
constexpr int SHARE_ONE = 1 << 8;
constexpr int COEFFICIENT_ONE = 1 << 14;

constexpr int fixed(double value) { return static_cast<int>(value * COEFFICIENT_ONE + (value < 0 ? -0.5 : 0.5)); }

// BT.709 at studio range: Y from 16 to 235, U and V about 128 from 16 to 240, from
// red, green and blue from 0 to 255.
constexpr double KR = 0.2126, KB = 0.0722, KG = 1 - KR - KB;
constexpr double LUMA_SPAN = 219.0 / 255, CHROMA_SPAN = 224.0 / 255;
constexpr int Y_R = fixed(KR * LUMA_SPAN), Y_G = fixed(KG * LUMA_SPAN), Y_B = fixed(KB * LUMA_SPAN);
constexpr int U_R = fixed(-KR / (2 * (1 - KB)) * CHROMA_SPAN), U_G = fixed(-KG / (2 * (1 - KB)) * CHROMA_SPAN), U_B = fixed(0.5 * CHROMA_SPAN);
constexpr int V_R = fixed(0.5 * CHROMA_SPAN), V_G = fixed(-KG / (2 * (1 - KR)) * CHROMA_SPAN), V_B = fixed(-KB / (2 * (1 - KR)) * CHROMA_SPAN);

// A channel's average at 8 fractional bits (0 to 65280) to Y; four pixels' summed
// averages (10 fractional bits) to U or V.
std::uint8_t luma(int red, int green, int blue) {
    return static_cast<std::uint8_t>(16 + ((Y_R * red + Y_G * green + Y_B * blue + (1 << 21)) >> 22));
}
std::uint8_t chroma(int kr, int kg, int kb, int red, int green, int blue) {
    return static_cast<std::uint8_t>(std::clamp(128 + ((kr * red + kg * green + kb * blue + (1 << 23)) >> 24), 16, 240));
}

} // namespace

// Each video pixel covers [i, i + 1) x panel / video of the panel; in units of 1 / video
// every edge is a whole number, so the shares are exact before they are rounded.
VideoPicture::Axis::Axis(int panel_size, int video_size) {
    const long long panel = panel_size, video = video_size;
    taps = 1;
    for (long long i = 0; i < video; ++i) taps = std::max(taps, static_cast<int>(((i + 1) * panel - 1) / video - i * panel / video) + 1);
    for (long long i = 0; i < video; ++i) {
        const long long start = i * panel, end = (i + 1) * panel;
        const int from = static_cast<int>(start / video), to = static_cast<int>((end - 1) / video);
        first.push_back(from);
        const std::size_t at = weights.size();
        weights.resize(at + static_cast<std::size_t>(taps), 0);
        int sum = 0;
        std::size_t largest = at;
        for (long long j = from; j <= to; ++j) {
            const long long overlap = std::min(end, (j + 1) * video) - std::max(start, j * video);
            const std::size_t tap = at + static_cast<std::size_t>(j - from);
            weights[tap] = static_cast<int>((overlap * SHARE_ONE + panel / 2) / panel);
            sum += weights[tap];
            if (weights[tap] > weights[largest]) largest = tap;
        }
        weights[largest] += SHARE_ONE - sum; // the rounding's remainder to the largest share
    }
}

VideoPicture::VideoPicture(int panel_width, int panel_height, int width, int height)
    : panel_width_(panel_width), panel_height_(panel_height), width_(width), height_(height),
      columns_(panel_width, std::max(width, 1)), rows_(panel_height, std::max(height, 1)) {
    if (panel_width < 1 || panel_height < 1 || width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0) {
        throw std::invalid_argument("video: a picture of " + std::to_string(width) + " x " + std::to_string(height) + " for a panel of " +
                                    std::to_string(panel_width) + " x " + std::to_string(panel_height));
    }
    const std::size_t luma_bytes = static_cast<std::size_t>(width) * height;
    planes_.assign(luma_bytes + luma_bytes / 2, 0);
}

void VideoPicture::update(const PixelView& panel, std::span<const Area> drawn) {
    if (panel.width != panel_width_ || panel.height != panel_height_) throw std::invalid_argument("video: a picture of another size than the panel's");
    if (!converted_) {
        convert(panel, 0, 0, width_, height_);
        converted_ = true;
        return;
    }
    // The video pixels whose panel pixels the area touches, one more each side for the
    // shares' rounding, out to whole 2 x 2 chroma blocks.
    for (const Area& area : drawn) {
        const long long right = std::clamp<long long>(static_cast<long long>(area.x) + area.width, 0, panel_width_);
        const long long bottom = std::clamp<long long>(static_cast<long long>(area.y) + area.height, 0, panel_height_);
        const long long left = std::clamp(area.x, 0, panel_width_), top = std::clamp(area.y, 0, panel_height_);
        if (right <= left || bottom <= top) continue;
        const auto video_x = [&](long long x) { return x * width_ / panel_width_; };
        const auto video_y = [&](long long y) { return y * height_ / panel_height_; };
        const int x0 = static_cast<int>(std::max<long long>(0, video_x(left) - 1)) & ~1;
        const int y0 = static_cast<int>(std::max<long long>(0, video_y(top) - 1)) & ~1;
        const int x1 = std::min(width_, (static_cast<int>(video_x(right)) + 3) & ~1);
        const int y1 = std::min(height_, (static_cast<int>(video_y(bottom)) + 3) & ~1);
        convert(panel, x0, y0, x1, y1);
    }
}

template <int TAPS>
void VideoPicture::across(const std::uint16_t* down, int x0, int x1, std::uint16_t* out, std::uint8_t* luma_row) const {
    const int taps = TAPS > 0 ? TAPS : columns_.taps;
    for (int x = x0; x < x1; ++x, out += 3) {
        const int* share = &columns_.weights[static_cast<std::size_t>(x) * taps];
        const std::uint16_t* pixel = down + 4 * columns_.first[x];
        int red = 0, green = 0, blue = 0;
        for (int tap = 0; tap < taps; ++tap) {
            blue += share[tap] * pixel[4 * tap];
            green += share[tap] * pixel[4 * tap + 1];
            red += share[tap] * pixel[4 * tap + 2];
        }
        out[0] = static_cast<std::uint16_t>((red + (1 << 7)) >> 8);
        out[1] = static_cast<std::uint16_t>((green + (1 << 7)) >> 8);
        out[2] = static_cast<std::uint16_t>((blue + (1 << 7)) >> 8);
        luma_row[x - x0] = luma(out[0], out[1], out[2]);
    }
}

void VideoPicture::convert(const PixelView& panel, int x0, int y0, int x1, int y1) {
    const int columns = x1 - x0;
    // The panel's columns under the video's, as bytes (four a pixel: blue, green, red, unused).
    const int byte_from = 4 * columns_.first[x0], byte_to = 4 * std::min(panel_width_, columns_.first[x1 - 1] + columns_.taps);
    // Room for every video pixel's taps: those past the panel's edge have no share.
    down_.resize(static_cast<std::size_t>(4 * (panel_width_ + columns_.taps)));
    const std::size_t row_values = static_cast<std::size_t>(columns) * 3;
    pixels_.resize(static_cast<std::size_t>(y1 - y0) * row_values);
    for (int y = y0; y < y1; ++y) {
        // Down: the panel rows under this video row together, every byte alike.
        const int* row_share = &rows_.weights[static_cast<std::size_t>(y) * rows_.taps];
        std::uint16_t* __restrict down = down_.data();
        for (int tap = 0; tap < rows_.taps && rows_.first[y] + tap < panel_height_; ++tap) {
            const std::uint8_t* __restrict line = panel.data + static_cast<std::ptrdiff_t>(rows_.first[y] + tap) * panel.stride;
            const auto share = static_cast<std::uint16_t>(row_share[tap]);
            if (tap == 0) {
                for (int i = byte_from; i < byte_to; ++i) down[i] = static_cast<std::uint16_t>(share * line[i]);
            } else {
                for (int i = byte_from; i < byte_to; ++i) down[i] = static_cast<std::uint16_t>(down[i] + share * line[i]);
            }
        }
        // Across: the video pixels' red, green and blue, then their luma.
        std::uint16_t* out = &pixels_[static_cast<std::size_t>(y - y0) * row_values];
        std::uint8_t* luma_row = planes_.data() + static_cast<std::size_t>(y) * width_ + x0;
        switch (columns_.taps) {
        case 1: across<1>(down, x0, x1, out, luma_row); break;
        case 2: across<2>(down, x0, x1, out, luma_row); break;
        case 3: across<3>(down, x0, x1, out, luma_row); break;
        case 4: across<4>(down, x0, x1, out, luma_row); break;
        default: across<0>(down, x0, x1, out, luma_row); break;
        }
    }
    // Colour: each 2 x 2 block's four averages together.
    std::uint8_t* u_plane = planes_.data() + static_cast<std::size_t>(width_) * height_;
    std::uint8_t* v_plane = u_plane + static_cast<std::size_t>(width_ / 2) * (height_ / 2);
    for (int y = y0; y < y1; y += 2) {
        const std::uint16_t* upper = &pixels_[static_cast<std::size_t>(y - y0) * row_values];
        const std::uint16_t* lower = upper + row_values;
        const std::size_t at = static_cast<std::size_t>(y / 2) * (width_ / 2) + x0 / 2;
        for (int x = 0; x < columns; x += 2) {
            const std::size_t i = static_cast<std::size_t>(x) * 3;
            const int red = upper[i] + upper[i + 3] + lower[i] + lower[i + 3];
            const int green = upper[i + 1] + upper[i + 4] + lower[i + 1] + lower[i + 4];
            const int blue = upper[i + 2] + upper[i + 5] + lower[i + 2] + lower[i + 5];
            u_plane[at + x / 2] = chroma(U_R, U_G, U_B, red, green, blue);
            v_plane[at + x / 2] = chroma(V_R, V_G, V_B, red, green, blue);
        }
    }
}

} // namespace job
