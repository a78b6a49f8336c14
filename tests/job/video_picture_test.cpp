// The video's pictures: the panel's colours as BT.709 studio-range YUV, each video pixel the
// average of the panel pixels it covers, and a picture converted again only where it was
// drawn equal to one converted whole.
#include "video_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Panel {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Panel(int w, int h, std::uint32_t colour = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, colour) {}
    job::PixelView view() const { return {reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, width * 4}; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Noise with edges: blocks of random colour and single-pixel lines, as a panel's marks.
    void scribble(std::mt19937& random, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) at(x, y) = (x / 7 + y / 5) % 3 == 0 ? random() & 0xFFFFFF : (x % 9 == 0 ? 0xFFFFFF : 0x102030);
        }
    }
};

std::vector<std::uint8_t> converted_whole(const Panel& panel, int width, int height) {
    job::VideoPicture picture(panel.width, panel.height, width, height);
    picture.update(panel.view(), {});
    return {picture.bytes().begin(), picture.bytes().end()};
}

struct SizeCase {
    int panel_width, panel_height, width, height;
};

class VideoPictureSizes : public ::testing::TestWithParam<SizeCase> {};

// Flat colours come out as BT.709 gives them, whatever the scale.
TEST_P(VideoPictureSizes, FlatColoursAreBt709StudioRange) {
    const SizeCase c = GetParam();
    struct Colour {
        std::uint32_t rgb;
        int y, u, v;
    };
    for (const Colour colour : {Colour{0x000000, 16, 128, 128}, Colour{0xFFFFFF, 235, 128, 128}, Colour{0xFF0000, 63, 102, 240},
                                Colour{0x00FF00, 173, 42, 26}, Colour{0x0000FF, 32, 240, 118}}) {
        const std::vector<std::uint8_t> bytes = converted_whole(Panel(c.panel_width, c.panel_height, colour.rgb), c.width, c.height);
        const std::size_t luma = static_cast<std::size_t>(c.width) * c.height;
        for (std::size_t i = 0; i < luma; i += 997) EXPECT_NEAR(bytes[i], colour.y, 1) << std::hex << colour.rgb;
        for (std::size_t i = 0; i < luma / 4; i += 331) {
            EXPECT_NEAR(bytes[luma + i], colour.u, 1) << std::hex << colour.rgb;
            EXPECT_NEAR(bytes[luma + luma / 4 + i], colour.v, 1) << std::hex << colour.rgb;
        }
    }
}

// Converting again where the panel was drawn gives the picture converting it all gives.
TEST_P(VideoPictureSizes, ConvertingWhatWasDrawnEqualsConvertingItAll) {
    const SizeCase c = GetParam();
    std::mt19937 random(5);
    Panel panel(c.panel_width, c.panel_height);
    panel.scribble(random, 0, 0, c.panel_width, c.panel_height);
    job::VideoPicture picture(panel.width, panel.height, c.width, c.height);
    picture.update(panel.view(), {});
    for (int round = 0; round < 20; ++round) {
        std::vector<job::VideoPicture::Area> drawn;
        for (int area = 0; area < 3; ++area) {
            const int x = static_cast<int>(random() % c.panel_width), y = static_cast<int>(random() % c.panel_height);
            const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 40);
            panel.scribble(random, x, y, std::min(c.panel_width, x + w), std::min(c.panel_height, y + h));
            drawn.push_back({x, y, w, h});
        }
        picture.update(panel.view(), drawn);
        const std::vector<std::uint8_t> whole = converted_whole(panel, c.width, c.height);
        ASSERT_TRUE(std::equal(whole.begin(), whole.end(), picture.bytes().begin())) << "round " << round;
    }
}

// Each video pixel is the average of the panel pixels it covers, each counted by how much
// of it lies under the video pixel; colour is taken over 2 x 2 video pixels. The shares
// are rounded to 1/256, so a value may lie a level and a half from the exact average.
TEST_P(VideoPictureSizes, EachPixelAveragesWhatItCovers) {
    const SizeCase c = GetParam();
    std::mt19937 random(9);
    Panel panel(c.panel_width, c.panel_height);
    panel.scribble(random, 0, 0, c.panel_width, c.panel_height);
    const std::vector<std::uint8_t> ours = converted_whole(panel, c.width, c.height);
    const double sx = static_cast<double>(c.panel_width) / c.width, sy = static_cast<double>(c.panel_height) / c.height;
    // The average red, green and blue under video pixel (x, y), from 0 to 255.
    auto average = [&](int x, int y) {
        std::array<double, 3> sum{};
        for (int py = static_cast<int>(y * sy); py < std::min(c.panel_height, static_cast<int>(std::ceil((y + 1) * sy))); ++py) {
            const double cover_y = std::min<double>(py + 1, (y + 1) * sy) - std::max<double>(py, y * sy);
            for (int px = static_cast<int>(x * sx); px < std::min(c.panel_width, static_cast<int>(std::ceil((x + 1) * sx))); ++px) {
                const double cover = cover_y * (std::min<double>(px + 1, (x + 1) * sx) - std::max<double>(px, x * sx));
                const std::uint32_t pixel = panel.at(px, py);
                for (int channel = 0; channel < 3; ++channel) sum[channel] += cover * (pixel >> (16 - 8 * channel) & 0xFF);
            }
        }
        for (double& value : sum) value /= sx * sy;
        return sum;
    };
    const std::size_t luma = static_cast<std::size_t>(c.width) * c.height;
    for (int y = 0; y < c.height; y += 3) {
        for (int x = 0; x < c.width; x += 5) {
            const auto [r, g, b] = average(x, y);
            const double expected = 16 + 219.0 / 255 * (0.2126 * r + 0.7152 * g + 0.0722 * b);
            ASSERT_NEAR(ours[static_cast<std::size_t>(y) * c.width + x], expected, 1.5) << x << ", " << y;
        }
    }
    for (int y = 0; y < c.height; y += 6) {
        for (int x = 0; x < c.width; x += 10) {
            std::array<double, 3> rgb{};
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const auto part = average(x + dx, y + dy);
                for (int channel = 0; channel < 3; ++channel) rgb[channel] += part[channel] / 4;
            }
            const auto [r, g, b] = rgb;
            const std::size_t at = luma + static_cast<std::size_t>(y / 2) * (c.width / 2) + x / 2;
            ASSERT_NEAR(ours[at], 128 + 224.0 / 255 * (-0.2126 * r - 0.7152 * g + 0.9278 * b) / 1.8556, 1.5) << x << ", " << y;
            ASSERT_NEAR(ours[at + luma / 4], 128 + 224.0 / 255 * (0.7874 * r - 0.7152 * g - 0.0722 * b) / 1.5748, 1.5) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoPictureSizes,
                         ::testing::Values(SizeCase{1920, 1080, 1280, 720}, SizeCase{1920, 1080, 1920, 1080}, SizeCase{2400, 915, 1280, 488},
                                           SizeCase{333, 201, 100, 60}, SizeCase{64, 48, 10, 8}, SizeCase{333, 201, 334, 202}));

TEST(VideoPicture, RefusesSizesItCannotMake) {
    EXPECT_THROW(job::VideoPicture(100, 100, 51, 50), std::invalid_argument);
    EXPECT_THROW(job::VideoPicture(100, 100, 0, 50), std::invalid_argument);
}

} // namespace
