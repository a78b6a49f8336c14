/*
 * Reads instruments off a rendered picture held as 24-bit RGB pixels. Differences between two
 * pictures become point sets at pixel centres, and those points are reduced to a centroid, the
 * interior of a shape, a pointer's direction about a pivot or an undirected long axis. Dials are
 * matched by turning an upright picture against a picture inside a ring, the horizon is found by
 * colour down a column, and marks are found along a ray. Labels are read by thresholding a box
 * midway between its extremes, splitting the ink into runs of rows or columns, and scoring each
 * run against candidate strings drawn in a typeface, which are cached on first use. Angles are
 * degrees clockwise from straight up, with screen y pointing down.
 */
#include "reading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <tuple>

namespace readback {

namespace {

// Multiply radians by this to get degrees; ring_mismatch and mark_on_ray divide by it to go back.
constexpr double DEGREES = 180.0 / std::numbers::pi;

// Screen vector (y down) to degrees clockwise from straight up, in [0, 360).
double from_up(double dx, double dy) {
    // Negating dy makes up 0 and right 90: (1, 0) gives atan2(1, 0) = 90, (0, 1) gives 180, and
    // (-1, 0) gives -90, which the next line turns into 270.
    const double degrees = std::atan2(dx, -dy) * DEGREES;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The principal direction (radians, screen axes) of points' second moments about `origin`.
double principal_direction(const std::vector<Point>& points, Point origin) {
    double xx = 0, yy = 0, xy = 0;
    for (const Point& p : points) {
        const double dx = p.x - origin.x, dy = p.y - origin.y;
        xx += dx * dx;
        yy += dy * dy;
        xy += dx * dy;
    }
    // The angle of the major axis, in (-pi/2, pi/2], which says nothing about which end is meant.
    // Points spread along x give atan2(0, positive) = 0; points spread along y give atan2(0,
    // negative) / 2 = pi/2.
    return 0.5 * std::atan2(2 * xy, xx - yy);
}

// ---- labels -------------------------------------------------------------------------------

// A patch of ink: true where a pixel is ink.
struct Ink {
    // Row-major bits, width * height of them, and empty when width is 0.
    int width = 0, height = 0;
    std::vector<bool> on;
    bool at(int x, int y) const { return on[static_cast<std::size_t>(y) * width + x]; }
};

// The row count is fixed; mismatch picks the column count from the patch's aspect so the cells
// stay about square.
constexpr int GRID_ROWS = 14;

// Coverage of the ink on a grid of `columns` x GRID_ROWS cells, each sampled 4 x 4.
std::vector<double> on_grid(const Ink& ink, int columns) {
    std::vector<double> grid(static_cast<std::size_t>(columns) * GRID_ROWS, 0.0);
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < columns; ++column) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Each of the 16 samples sits at a quarter-cell offset inside its cell, scaled
                    // to the ink and clamped to the last pixel: with width 28 and 14 columns,
                    // column 0 and sx 0 give int(0.125 * 2) = 0.
                    const int x = std::min(ink.width - 1, int((column + (sx + 0.5) / 4) * ink.width / columns));
                    const int y = std::min(ink.height - 1, int((row + (sy + 0.5) / 4) * ink.height / GRID_ROWS));
                    hits += ink.at(x, y) ? 1 : 0;
                }
            }
            // The fraction of the 16 samples that land on ink, from 0 to 1.
            grid[static_cast<std::size_t>(row) * columns + column] = hits / 16.0;
        }
    }
    return grid;
}

// A candidate drawn large in the typeface the instruments' words and numerals use,
// cropped to its ink.
const Ink& candidate_ink(const std::string& text) {
    // Each text is drawn once and kept for the life of the program; the returned reference stays
    // valid because std::map nodes never move when others are inserted.
    static std::map<std::string, Ink> drawn;
    if (auto found = drawn.find(text); found != drawn.end()) return found->second;
    // The canvas widens by 40 pixels a character, and the baseline at 65 of 90 leaves room above
    // and below for size-48 glyphs.
    const int width = 60 + 40 * static_cast<int>(text.size()), height = 90;
    // An alpha-only surface: each byte is coverage, so a pixel counts as ink at 128 or more.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 48);
    cairo_move_to(cr, 20, 65);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The bounds start inverted; if the text draws no ink, right stays -1 and the Ink is left with
    // width 0.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (data[y * stride + x] < 128) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    Ink ink;
    if (right >= left) {
        ink.width = right - left + 1;
        ink.height = bottom - top + 1;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) ink.on.push_back(data[y * stride + x] >= 128);
        }
    }
    cairo_surface_destroy(surface);
    return drawn[text] = std::move(ink);
}

// How unlike a candidate a patch of ink is: 0 the same shape, larger worse.
double mismatch(const Ink& ink, const Ink& candidate) {
    // An empty patch or candidate scores 1, no better than the worst grid difference.
    if (ink.width == 0 || candidate.width == 0) return 1;
    const double aspect = double(ink.width) / ink.height, candidate_aspect = double(candidate.width) / candidate.height;
    // Both shapes are sampled on the same grid, 14 rows by columns from the patch's aspect, at
    // least 2: a 10 x 20 patch has aspect 0.5 and gets 7 columns.
    const int columns = std::max(2, int(std::lround(GRID_ROWS * aspect)));
    const std::vector<double> a = on_grid(ink, columns), b = on_grid(candidate, columns);
    double difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference += std::abs(a[i] - b[i]);
    // The mean cell difference (0 to 1) plus a penalty on the log of the aspect ratio, so a
    // candidate twice as wide and one half as wide both cost 0.5 * ln 2, about 0.35.
    return difference / a.size() + 0.5 * std::abs(std::log(aspect / candidate_aspect));
}

// The brightness between the box's darkest and brightest pixels, above which a pixel is
// ink; none when the box holds no contrast worth reading.
bool ink_threshold(const Image& image, Box box, int& threshold) {
    // Pixels outside the image are skipped; a box wholly outside leaves darkest 255 and brightest
    // 0, and the test below fails.
    int darkest = 255, brightest = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (!image.holds(x, y)) continue;
            darkest = std::min(darkest, image.at(x, y).luma());
            brightest = std::max(brightest, image.at(x, y).luma());
        }
    }
    // Ink is the brighter side: darkest 20 and brightest 200 give a threshold of 110, and a spread
    // under 40 levels reads as no contrast.
    threshold = (darkest + brightest) / 2;
    return brightest - darkest >= 40;
}

// The patch must lie inside the image because at() is unchecked; read_runs guarantees this by
// clipping its box first.
Label best_match(const Image& image, Box patch, int threshold, const std::vector<std::string>& candidates) {
    Ink ink;
    ink.width = patch.width;
    ink.height = patch.height;
    for (int y = patch.y; y < patch.y + patch.height; ++y) {
        for (int x = patch.x; x < patch.x + patch.width; ++x) ink.on.push_back(image.at(x, y).luma() > threshold);
    }
    // The label is centred on the patch; with no candidates the text stays empty and the score
    // infinite, and on a tie the earliest candidate wins because the test is strict.
    Label best{"", patch.x + patch.width / 2.0, patch.y + patch.height / 2.0, std::numeric_limits<double>::infinity()};
    for (const std::string& candidate : candidates) {
        const double score = mismatch(ink, candidate_ink(candidate));
        if (score < best.score) {
            best.score = score;
            best.text = candidate;
        }
    }
    return best;
}

// Runs of indexes (rows or columns) holding ink, joined across gaps of up to `join`.
std::vector<std::pair<int, int>> runs(const std::vector<bool>& inked, int join) {
    std::vector<std::pair<int, int>> found;
    for (int i = 0; i < int(inked.size()); ++i) {
        if (!inked[i]) continue;
        // A gap of join or fewer clear indexes extends the last run: with join 3, ink at 2, 3 and
        // 7 gives (2, 7), but ink at 8 after 3 would start a new run.
        if (!found.empty() && i - found.back().second - 1 <= join) found.back().second = i;
        else found.push_back({i, i});
    }
    return found;
}

// The ink's extent across a band of the box (rows first..last, or columns).
Box ink_extent(const Image& image, Box band, int threshold) {
    // Starting inverted makes a band with no ink come back with width and height 0.
    int left = band.x + band.width, right = band.x - 1, top = band.y + band.height, bottom = band.y - 1;
    for (int y = band.y; y < band.y + band.height; ++y) {
        for (int x = band.x; x < band.x + band.width; ++x) {
            if (image.at(x, y).luma() <= threshold) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    return {left, top, std::max(0, right - left + 1), std::max(0, bottom - top + 1)};
}

Box clipped(const Image& image, Box box) {
    // The intersection with the image, of size 0 when the box misses the image altogether.
    const int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
    const int x1 = std::min(image.width(), box.x + box.width), y1 = std::min(image.height(), box.y + box.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace

Image::Image(cairo_surface_t* surface) {
    // The flush makes any pending drawing visible in the data. Each pixel is read as one 32-bit
    // word, as cairo's ARGB32 and RGB24 formats store them, and the top byte is masked off,
    // leaving 0xRRGGBB.
    cairo_surface_flush(surface);
    width_ = cairo_image_surface_get_width(surface);
    height_ = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) pixels_[static_cast<std::size_t>(y) * width_ + x] = row[x] & 0xFFFFFF;
    }
}

Rgb Image::at(int x, int y) const {
    // Unchecked: callers test holds() first, or stay inside a clipped box.
    const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

void Image::save(const std::string& path) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height_; ++y) {
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    }
    // Marking the surface dirty tells cairo about the bytes written directly, before it encodes
    // the PNG.
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Keeps the pixels under the given points and leaves every other pixel black, the colour
// nothing_seen reads as nothing drawn.
Image Image::kept(const std::vector<Point>& points) const {
    Image only;
    only.width_ = width_;
    only.height_ = height_;
    only.pixels_.assign(pixels_.size(), 0);
    for (const Point& p : points) {
        const int x = int(p.x), y = int(p.y);
        if (holds(x, y)) only.pixels_[static_cast<std::size_t>(y) * width_ + x] = pixels_[static_cast<std::size_t>(y) * width_ + x];
    }
    return only;
}

// Points go where any one channel differs by more than the threshold, over the overlap of the two
// pictures, placed at pixel centres (x + 0.5).
std::vector<Point> difference(const Image& a, const Image& b, int threshold) {
    std::vector<Point> points;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            if (std::max({std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)}) > threshold) {
                points.push_back({x + 0.5, y + 0.5});
            }
        }
    }
    return points;
}

Point centroid(const std::vector<Point>& points) {
    Point sum;
    for (const Point& p : points) sum.x += p.x, sum.y += p.y;
    // An empty set has no centroid, so both coordinates are NaN.
    if (points.empty()) return {std::nan(""), std::nan("")};
    return {sum.x / points.size(), sum.y / points.size()};
}

// Keeps only the points whose four neighbours are all present, peeling off a one-pixel outline: a
// 3 x 3 block keeps only its centre.
std::vector<Point> inner(const std::vector<Point>& points) {
    std::set<std::pair<int, int>> present;
    for (const Point& p : points) present.insert({int(p.x), int(p.y)});
    std::vector<Point> inside;
    for (const Point& p : points) {
        const int x = int(p.x), y = int(p.y);
        if (present.contains({x - 1, y}) && present.contains({x + 1, y}) && present.contains({x, y - 1}) && present.contains({x, y + 1})) {
            inside.push_back(p);
        }
    }
    return inside;
}

double pointing_from(const std::vector<Point>& points, Point pivot) {
    if (points.empty()) return std::nan("");
    auto reach = [&](const Point& p) { return std::hypot(p.x - pivot.x, p.y - pivot.y); };
    const Point* farthest = &points.front();
    for (const Point& p : points) {
        if (reach(p) > reach(*farthest)) farthest = &p;
    }
    // The outer quarter of the reach: the blade towards the tip, without the hub, cap
    // or knob round the pivot.
    std::vector<Point> blade;
    for (const Point& p : points) {
        // If the farthest point lies 40 pixels out, the blade is every point 30 or more pixels
        // from the pivot.
        if (reach(p) >= 0.75 * reach(*farthest)) blade.push_back(p);
    }
    const double axis = principal_direction(blade, pivot);
    double dx = std::cos(axis), dy = std::sin(axis);
    // The principal axis has no sense of its own, so it is flipped to face the farthest point, the
    // tip.
    if ((farthest->x - pivot.x) * dx + (farthest->y - pivot.y) * dy < 0) dx = -dx, dy = -dy;
    return from_up(dx, dy);
}

double long_axis(const std::vector<Point>& points) {
    if (points.empty()) return std::nan("");
    const double axis = principal_direction(points, centroid(points));
    // Folding by 180 gives an undirected axis in [0, 180): an axis at 270 reads as 90.
    return std::fmod(from_up(std::cos(axis), std::sin(axis)), 180.0);
}

namespace {
bool nothing_seen(Rgb c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
} // namespace

// The mean luma difference, over the ring between inner and outer, between the turned picture and
// the upright one turned clockwise by degrees; lower is a better match, and 255 means no pixel
// could be compared.
double ring_mismatch(const Image& upright, const Image& turned, Point centre, double degrees, double inner, double outer) {
    const double c = std::cos(degrees / DEGREES), s = std::sin(degrees / DEGREES);
    double total = 0;
    int count = 0;
    for (int y = int(centre.y - outer); y <= int(centre.y + outer); ++y) {
        for (int x = int(centre.x - outer); x <= int(centre.x + outer); ++x) {
            const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y, r = std::hypot(dx, dy);
            if (r < inner || r > outer || !turned.holds(x, y) || nothing_seen(turned.at(x, y))) continue;
            // The upright picture's point that turns onto (x, y): turned back by `degrees`,
            // sampled between its four neighbours.
            const double ux = centre.x + c * dx + s * dy - 0.5, uy = centre.y - s * dx + c * dy - 0.5;
            const int x0 = int(std::floor(ux)), y0 = int(std::floor(uy));
            const double fx = ux - x0, fy = uy - y0;
            double brightness = 0;
            bool seen = true;
            for (auto [px, py, weight] : {std::tuple{x0, y0, (1 - fx) * (1 - fy)}, {x0 + 1, y0, fx * (1 - fy)},
                                          {x0, y0 + 1, (1 - fx) * fy}, {x0 + 1, y0 + 1, fx * fy}}) {
                if (!upright.holds(px, py) || nothing_seen(upright.at(px, py))) seen = false;
                else brightness += upright.at(px, py).luma() * weight;
            }
            // Any neighbour off the picture or black disqualifies the pixel, so the edges of a
            // kept() picture add nothing to the score.
            if (!seen) continue;
            total += std::abs(brightness - turned.at(x, y).luma());
            ++count;
        }
    }
    return count == 0 ? 255 : total / count;
}

double angle_between(double a, double b) {
    const double turn = std::fmod(std::abs(a - b), 360.0);
    // Always in [0, 180]: 350 against 10 gives 340, which folds to 20.
    return turn > 180 ? 360 - turn : turn;
}

// By hue, so that a sphere dimmed at night still reads.
double axis_between(double a, double b) {
    // The inputs are treated as lines without a direction: 10 against 190 gives 180, which reads
    // as 0.
    const double turn = angle_between(a, b);
    return std::min(turn, 180 - turn);
}

// These tests compare channels with each other, so a uniform dimming keeps a colour's class until
// the absolute floors are reached. For example, (100, 60, 20) is ground.
bool sky(Rgb c) { return c.blue >= 40 && c.blue * 2 > c.red * 3 && c.blue >= c.green; }
bool ground(Rgb c) { return c.red >= 24 && c.red >= c.blue * 2 && c.green < c.red && c.green > c.blue; }
bool flag_red(Rgb c) { return c.red > 150 && c.green < 110 && c.blue < 110; }

double horizon_at(const Image& image, int x, int top, int bottom) {
    bool seen_sky = false;
    // The loop stops 3 rows short of the bottom so y + 2 stays inside; x must already lie within
    // the width. A crossing counts only after some sky and on three ground rows in a row, and a
    // column with no such crossing gives NaN.
    for (int y = std::max(0, top); y < std::min(image.height() - 3, bottom); ++y) {
        if (sky(image.at(x, y))) seen_sky = true;
        if (seen_sky && ground(image.at(x, y)) && ground(image.at(x, y + 1)) && ground(image.at(x, y + 2))) return y;
    }
    return std::nan("");
}

namespace {
// Labels in lines of ink across the box (rows) or side by side along it (columns): each
// run of ink rows or columns, joined across gaps up to `join`, that lies whole inside.
std::vector<Label> read_runs(const Image& image, Box box, const std::vector<std::string>& candidates, bool in_rows, int join) {
    // Clipping first keeps the unchecked at() calls below inside the image.
    box = clipped(image, box);
    std::vector<Label> labels;
    int threshold = 0;
    if (!ink_threshold(image, box, threshold)) return labels;
    const int length = in_rows ? box.height : box.width, breadth = in_rows ? box.width : box.height;
    auto at = [&](int along, int across) { return in_rows ? image.at(box.x + across, box.y + along) : image.at(box.x + along, box.y + across); };
    std::vector<bool> inked(length, false);
    for (int along = 0; along < length; ++along) {
        // An index counts as inked if any pixel across the box is brighter than the threshold; the
        // inner loop stops at the first one.
        for (int across = 0; across < breadth && !inked[along]; ++across) inked[along] = at(along, across).luma() > threshold;
    }
    for (auto [first, last] : runs(inked, join)) {
        if (first == 0 || last == length - 1) continue; // cut by the box's edge
        const Box band = in_rows ? Box{box.x, box.y + first, box.width, last - first + 1} : Box{box.x + first, box.y, last - first + 1, box.height};
        const Box patch = ink_extent(image, band, threshold);
        if (patch.width > 0 && patch.height > 0) labels.push_back(best_match(image, patch, threshold, candidates));
    }
    return labels;
}
} // namespace

std::vector<Label> read_lines(const Image& image, Box box, const std::vector<std::string>& candidates) {
    // With no joining, lines of text must be separated by at least one clear row.
    return read_runs(image, box, candidates, true, 0);
}

std::vector<Label> read_columns(const Image& image, Box box, const std::vector<std::string>& candidates) {
    // Columns up to 3 clear pixels apart join into one patch, so glyphs set close together match a
    // multi-character candidate as a whole.
    return read_runs(image, box, candidates, false, 3);
}

Rgb brighter_half(const Image& image, Point centre, double radius) {
    std::vector<Rgb> pixels;
    for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y) {
        for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
            if (image.holds(x, y) && std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) <= radius) pixels.push_back(image.at(x, y));
        }
    }
    // Only the brighter half of the disc's pixels is averaged, so dark markings and needles inside
    // it do not pull the colour down. A disc of one pixel or none leaves nothing after halving and
    // returns a default Rgb.
    std::sort(pixels.begin(), pixels.end(), [](Rgb a, Rgb b) { return a.luma() > b.luma(); });
    pixels.resize(pixels.size() / 2);
    if (pixels.empty()) return {};
    long red = 0, green = 0, blue = 0;
    for (const Rgb& c : pixels) red += c.red, green += c.green, blue += c.blue;
    const long count = static_cast<long>(pixels.size());
    return {int(red / count), int(green / count), int(blue / count)};
}

bool mark_on_ray(const Image& image, Point centre, double degrees, double from, double to) {
    // Off-picture samples read as a default Rgb.
    auto colour_at = [&](double along_degrees, double radius) {
        const double a = along_degrees / DEGREES;
        const int x = int(std::floor(centre.x + radius * std::sin(a))), y = int(std::floor(centre.y - radius * std::cos(a)));
        return image.holds(x, y) ? image.at(x, y) : Rgb{};
    };
    auto unlike = [](Rgb a, Rgb b) {
        return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    };
    // A mark is narrow: somewhere along the ray a pixel unlike the dial a few pixels to
    // either side of it (an arc's edge or a shading is unlike one side only).
    constexpr double BESIDE = 4.5; // pixels
    // The radius steps by half a pixel, so from must be above zero: the side offset divides by r.
    // At r = 45, the 4.5-pixel side offset is 0.1 radian, about 5.7 degrees.
    for (double r = from; r <= to; r += 0.5) {
        const double beside = BESIDE / r * DEGREES;
        const Rgb left = colour_at(degrees - beside, r), right = colour_at(degrees + beside, r);
        // Five samples within a pixel either side of the ray allow for a mark that falls between
        // whole pixels.
        for (double across = -1.0; across <= 1.0; across += 0.5) {
            const Rgb on = colour_at(degrees + across / r * DEGREES, r);
            if (std::min(unlike(on, left), unlike(on, right)) >= 50) return true;
        }
    }
    return false;
}

} // namespace readback
