// Reading instruments from their pictures, as a pilot does: where a needle points, where a
// pointer or bar lies, where the horizon runs, which label a window shows, what colour a
// lamp has. Nothing here knows how the renderer places anything; it looks at pixels.
#pragma once

#include <cairo.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

namespace readback {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    int brightest() const { return std::max({red, green, blue}); }
    int luma() const { return (red * 3 + green * 6 + blue) / 10; }
};

struct Point {
    double x = 0, y = 0;
};

// A rectangle of pixels.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// A picture as plain RGB pixels.
class Image {
public:
    Image() = default;
    explicit Image(cairo_surface_t* surface);
    int width() const { return width_; }
    int height() const { return height_; }
    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Rgb at(int x, int y) const;
    void save(const std::string& path) const; // for looking at a failing case
    // The picture with only the pixels at `points`, pure black elsewhere: one element's
    // pixels, for readers that take pure black as nothing seen.
    Image kept(const std::vector<Point>& points) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_; // 0x00RRGGBB
};

// Pixels that differ between two pictures of the same size by more than `threshold` in
// some channel: what one element drew, when the pictures differ by that element alone.
std::vector<Point> difference(const Image& a, const Image& b, int threshold = 20);

Point centroid(const std::vector<Point>& points);

// The points whose four neighbours are points too: the solid inside of a shape, without
// its smoothed edge.
std::vector<Point> inner(const std::vector<Point>& points);

// The direction a needle's pixels point from its pivot, degrees clockwise from straight
// up: the long axis of the pixels about the pivot, towards the end reaching farthest.
double pointing_from(const std::vector<Point>& points, Point pivot);

// The direction of the long axis of a bar's pixels about their centroid, degrees
// clockwise from straight up, in [0, 180).
double long_axis(const std::vector<Point>& points);

// How unlike `turned` is `upright` turned by `degrees` (clockwise) about `centre`, over the
// ring between radii `inner` and `outer`: the mean brightness difference (255 when no
// pixel counts). Pure black is nothing seen: a pixel of either picture near it is left out.
double ring_mismatch(const Image& upright, const Image& turned, Point centre, double degrees, double inner, double outer);

// The smallest turn between two directions, in degrees (0 to 180).
double angle_between(double a, double b);
// The smallest turn between two undirected axes, in degrees (0 to 90).
double axis_between(double a, double b);

// Pixels of a colour class: how a pilot tells sky from ground, a red flag from the case.
bool sky(Rgb c);
bool ground(Rgb c);
bool flag_red(Rgb c);

// Where the horizon crosses column `x`, scanning down from `top` to `bottom`: the first
// run of ground below sky. NaN when the column shows no such change.
double horizon_at(const Image& image, int x, int top, int bottom);

// The labels a window shows, read line by line from top to bottom: each line of bright
// ink that lies whole inside `box`, matched against `candidates` drawn in the
// instruments' typeface. A line cut by the box's edge is left out.
struct Label {
    std::string text;
    double centre_x, centre_y;
    double score; // 0 a perfect match, 1 none
};
std::vector<Label> read_lines(const Image& image, Box box, const std::vector<std::string>& candidates);
// The same for labels side by side on one line (a compass card): each group of ink
// columns inside `box`.
std::vector<Label> read_columns(const Image& image, Box box, const std::vector<std::string>& candidates);

// The mean colour of the brighter half of a disc's pixels: a lamp's glass without its
// lettering.
Rgb brighter_half(const Image& image, Point centre, double radius);

// The share of a box's pixels that pass a test.
template <typename Test>
double share(const Image& image, Box box, Test test) {
    int count = 0, total = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (!image.holds(x, y)) continue;
            ++total;
            count += test(image.at(x, y)) ? 1 : 0;
        }
    }
    return total == 0 ? 0 : double(count) / total;
}

// Whether a painted mark (bright ink well above the dial's own colour) crosses the ray
// from `centre` at `degrees` (clockwise from up) between radii `from` and `to`.
bool mark_on_ray(const Image& image, Point centre, double degrees, double from, double to);

} // namespace readback
