// The panel's pictures as the live page receives them: only the tiles that changed, each
// the exclusive-or of its new pixels with the old (so what did not change in a tile is
// zero), compressed together with zlib. A page that has no picture yet gets a key frame:
// every tile, against black.
//
// A message, little-endian:
//   u8  kind          1 key frame, 2 changes
//   u8  reserved      0
//   u16 tile size     pixels, square
//   u32 frame number  counts the pictures encoded
//   u16 width, u16 height   of the panel
//   u32 tile count, then that many u32 tile indexes (row by row, tiles across = width / tile
//       size rounded up)
//   then zlib data: the tiles in that order, each row by row (cut at the panel's edge),
//   three bytes a pixel (red, green, blue).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace live {

enum class FrameKind : std::uint8_t { KEY = 1, CHANGES = 2 };

inline constexpr int TILE_SIZE = 16;
inline constexpr std::size_t FRAME_HEADER_BYTES = 16;

class FrameEncoder {
public:
    FrameEncoder(int width, int height);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // A rectangle of the picture in which pixels may have changed.
    struct Area {
        int x, y, width, height;
    };
    // The changes from the picture last taken to `pixels` (0x00RRGGBB, `stride` pixels a
    // row), which becomes the picture last taken; empty when nothing changed. Only the
    // tiles that meet `areas` are compared when given: outside them nothing changed.
    std::vector<std::uint8_t> changes(const std::uint32_t* pixels, int stride, std::span<const Area> areas = {});
    // The picture last taken, whole, for a page that has none.
    std::vector<std::uint8_t> key() const;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t frame_number() const { return frame_; }

private:
    std::vector<std::uint8_t> encode(FrameKind kind, std::span<const std::uint32_t> tiles, const std::uint32_t* pixels, int stride,
                                     bool against_last) const;

    int width_, height_, tiles_across_, tiles_down_;
    std::vector<std::uint32_t> last_; // 0x00RRGGBB, width_ a row
    std::uint32_t frame_ = 0;
    // Kept from message to message: the tiles' bytes before compression, and zlib's state.
    mutable std::vector<std::uint8_t> raw_;
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
};

// A page's picture, rebuilt from the messages (the same work the page's script does).
class FrameDecoder {
public:
    // Applies one message; false when it is not a well-formed message for this picture.
    bool apply(std::span<const std::uint8_t> message);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

} // namespace live
