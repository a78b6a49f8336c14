// The pictures pages receive: what the encoder sends rebuilds the panel's picture exactly,
// a frame at a time, and a damaged message is refused whole.
#include "frame_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    // Clips the rectangle at the right and bottom edges, so random rectangles that run past them
    // only paint the part inside.
    void paint(int x, int y, int w, int h, std::uint32_t colour) {
        for (int row = y; row < std::min(height, y + h); ++row) {
            for (int column = x; column < std::min(width, x + w); ++column) pixels[static_cast<std::size_t>(row) * width + column] = colour;
        }
    }
};

TEST(FrameCodec, ChangesRebuildEveryPictureExactly) {
    // 333 × 170 leaves partial tiles at the right and bottom edges.
    Picture picture{333, 170, std::vector<std::uint32_t>(333 * 170, 0x202428)}; // not whole tiles
    live::FrameEncoder encoder(picture.width, picture.height);
    live::FrameDecoder page;
    // A new encoder's first call sends something for a picture it has never seen, and the page
    // starts from key(), the full picture.
    ASSERT_FALSE(encoder.changes(picture.pixels.data(), picture.width).empty());
    ASSERT_TRUE(page.apply(encoder.key()));
    EXPECT_EQ(page.pixels(), picture.pixels);
    // The fixed seed makes the 30 random rectangles the same on every run.
    std::mt19937 random(7);
    for (int frame = 0; frame < 30; ++frame) {
        picture.paint(static_cast<int>(random() % 333), static_cast<int>(random() % 170), 1 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 40),
                      random() & 0xFFFFFF);
        const std::vector<std::uint8_t> changes = encoder.changes(picture.pixels.data(), picture.width);
        ASSERT_TRUE(page.apply(changes)) << "frame " << frame;
        ASSERT_EQ(page.pixels(), picture.pixels) << "frame " << frame;
    }
    // The same picture a second time gives an empty message.
    EXPECT_TRUE(encoder.changes(picture.pixels.data(), picture.width).empty()) << "nothing changed, nothing sent";
}

TEST(FrameCodec, SendsOnlyTheTilesThatChanged) {
    Picture picture{640, 480, std::vector<std::uint32_t>(640 * 480, 0)};
    live::FrameEncoder encoder(picture.width, picture.height);
    picture.paint(100, 100, 3, 3, 0xFFFFFF); // one tile
    const std::vector<std::uint8_t> changes = encoder.changes(picture.pixels.data(), picture.width);
    ASSERT_GE(changes.size(), live::FRAME_HEADER_BYTES);
    // The test reads byte 12 as the tile count.
    EXPECT_EQ(changes[12], 1); // one tile
    // A 3 × 3 change on a 640 × 480 picture must cost under 120 bytes, far less than the whole
    // picture.
    EXPECT_LT(changes.size(), 120u);
}

TEST(FrameCodec, RefusesDamagedMessagesWhole) {
    Picture picture{64, 64, std::vector<std::uint32_t>(64 * 64, 0x112233)};
    live::FrameEncoder encoder(64, 64);
    encoder.changes(picture.pixels.data(), 64);
    picture.paint(0, 0, 5, 5, 0xABCDEF);
    const std::vector<std::uint8_t> second = encoder.changes(picture.pixels.data(), 64);
    live::FrameDecoder page;
    // A page with no key frame yet refuses changes.
    EXPECT_FALSE(page.apply(second)) << "changes before any key frame";
    ASSERT_TRUE(page.apply(encoder.key()));
    // The pixels after the key frame, which every damaged message must leave as they are.
    const std::vector<std::uint32_t> kept = page.pixels();
    auto damaged = [&](auto change) {
        std::vector<std::uint8_t> message = second;
        change(message);
        return message;
    };
    // The damage: cut to 10 bytes, the last 3 bytes cut off, byte 0 overwritten, bytes 16 to 17
    // set to 0xFF, the tile-count bytes 12 to 14 set to 0xFF, byte 8 set to 1, and the last byte's
    // bits flipped.
    for (const std::vector<std::uint8_t>& message :
         {damaged([](auto& m) { m.resize(10); }), damaged([](auto& m) { m.resize(m.size() - 3); }),
          damaged([](auto& m) { m[0] = 9; }), damaged([](auto& m) { m[16] = 0xFF, m[17] = 0xFF; }),
          damaged([](auto& m) { m[12] = 0xFF, m[13] = 0xFF, m[14] = 0xFF; }), damaged([](auto& m) { m[8] = 1; }),
          damaged([](auto& m) { m.back() ^= 0x55; })}) {
        EXPECT_FALSE(page.apply(message));
        EXPECT_EQ(page.pixels(), kept);
    }
}

} // namespace
