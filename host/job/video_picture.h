// The panel's picture as the video takes it: scaled down by averaging, over each video
// pixel, the panel pixels it covers (so thin scale marks and small numerals keep their
// weight), and converted to BT.709 YUV 4:2:0 at studio range, planar (Y, then U, then V).
//
// The last picture is kept, and only the video pixels over the areas drawn since are
// converted again: a frame in which a few needles moved costs a few needles.
#pragma once

#include "png_writer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace job {

class VideoPicture {
public:
    // A rectangle of the panel in which pixels may have changed.
    struct Area {
        int x, y, width, height;
    };

    // Pictures of a panel's size for a video of `width` x `height` (even: a chroma sample
    // for each 2 x 2 pixels); throws std::invalid_argument for sizes that are not.
    VideoPicture(int panel_width, int panel_height, int width, int height);

    // Converts the areas of `panel` drawn since the last call; the first call converts the
    // whole picture whatever it is given.
    void update(const PixelView& panel, std::span<const Area> drawn);
    // The converted picture: width x height luma bytes, then the two chroma planes of a
    // quarter of that each.
    std::span<const std::uint8_t> bytes() const { return planes_; }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    // The panel pixels each video pixel covers along an axis: for pixel i, `taps` panel
    // pixels from `first[i]` with their shares of it (summing to 1 << 8; those it does
    // not cover have none) from `weights[i * taps]`.
    struct Axis {
        int taps;
        std::vector<int> first, weights;
        Axis(int panel_size, int video_size);
    };
    // The video pixels of one row from x0 to x1, from its panel rows averaged byte by byte:
    // their averages and their luma. TAPS is the columns' taps, 0 for any number.
    template <int TAPS>
    void across(const std::uint16_t* down, int x0, int x1, std::uint16_t* out, std::uint8_t* luma_row) const;
    // Converts the video pixels from (x0, y0) to (x1, y1), all even.
    void convert(const PixelView& panel, int x0, int y0, int x1, int y1);

    int panel_width_, panel_height_, width_, height_;
    Axis columns_, rows_;
    std::vector<std::uint8_t> planes_;
    bool converted_ = false;
    // Scratch: a video row's panel rows averaged byte by byte (8 fractional bits), and the
    // video pixels' red, green and blue averages (8 fractional bits).
    std::vector<std::uint16_t> down_, pixels_;
};

} // namespace job
