/*
 * These are the shared pieces behind every module's painter. Job's lookups find a bitmap's first
 * use, its origin on the face, its dial calibration and the declarations. The dial helpers turn a
 * calibration value into a point on the face, and cairo building blocks draw instrument bodies,
 * pointers, knobs, lamps, flags and label plates. Many helpers read job.first_use()->element and
 * treat the declaration of bitmap id + 1 as the window that frames a strip or sprite, and id − 1
 * as the picture a companion belongs to. A module's paint_module hands its table to
 * paint_from_table, and any unlisted bitmap falls through to paint_generic, which chooses a
 * picture by the kind of element that shows it.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace artwork {

namespace {

constexpr double DEGREES = std::numbers::pi / 180.0;

// The value's calibrated angle and radius about the needle's pivot. A positive inset moves the
// point inward and a negative one outward: radius 100 with inset 10 gives 90.
Point along(const Calibration& dial, double value, double inset) {
    const double a = dial.angle_degrees(value) * DEGREES;
    const double r = dial.radius(value) - inset;
    return {dial.needle->position_x + r * std::cos(a), dial.needle->position_y + r * std::sin(a)};
}

// A case-insensitive substring test on the bitmap's description; word must be passed in lower
// case.
bool mentions(const BitmapDeclaration& bitmap, const char* word) {
    std::string what = bitmap.what;
    std::transform(what.begin(), what.end(), what.begin(), [](unsigned char c) { return std::tolower(c); });
    return what.find(word) != std::string::npos;
}

} // namespace

Point Job::origin() const {
    const BitmapUse* use = first_use();
    // Zero when there is no use or the element is the gauge's root, so face bitmaps draw in face
    // coordinates.
    if (use == nullptr || use->element == use->gauge->root) return {};
    // Zero for needle and sprite elements, whose pictures are placed through their offsets.
    if (use->element->kind == ELEMENT_NEEDLE || use->element->kind == ELEMENT_SPRITE) return {};
    return {static_cast<double>(use->element->position_x), static_cast<double>(use->element->position_y)};
}

// Prefers the use's own calibration, then the first dial table of the gauge's root bitmap, then an
// empty calibration.
Calibration Job::dial() const {
    const BitmapUse* use = first_use();
    if (use == nullptr) return {};
    Calibration own = Scene::calibration_of(*use);
    if (!own.empty()) return own;
    std::vector<Calibration> tables = scene.dial_tables(use->gauge->root->bitmap_id);
    return tables.empty() ? Calibration{} : tables.front();
}

// A linear search; the pointer refers into declarations and is null when no declaration has the
// id.
const BitmapDeclaration* Job::declaration(u32 id) const {
    for (const BitmapDeclaration& d : declarations) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

// The last value is included when it lands on a step; the 1e-6 keeps a value like 10/0.5 from
// flooring to 19. steps(0, 10, 0.5) gives 21 values, and a last value below the first gives none.
std::vector<double> steps(double first, double last, double step) {
    std::vector<double> values;
    const int count = static_cast<int>(std::floor((last - first) / step + 1e-6));
    for (int i = 0; i <= count; ++i) values.push_back(first + i * step);
    return values;
}

// %g drops trailing zeros, so 100 prints as "100" and 2.5 as "2.5".
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// count entries spread evenly across turn_degrees from start_degrees, each rounded to whole pixels
// at a fixed radius about the needle, with values spread linearly from first to last. With count 5
// and a 240-degree turn, the entries are 60 degrees apart.
EvenDial even_dial(const ElementHeader* needle, double first, double last, int count, double start_degrees,
                   double turn_degrees, double radius) {
    EvenDial dial;
    for (int i = 0; i < count; ++i) {
        const double a = (start_degrees + turn_degrees * i / (count - 1)) * DEGREES;
        dial.entries.push_back({static_cast<i32>(std::lround(needle->position_x + radius * std::cos(a))),
                                static_cast<i32>(std::lround(needle->position_y + radius * std::sin(a))),
                                first + (last - first) * i / (count - 1), {}});
    }
    return dial;
}

// A major tick and a numeral at every calibrated value, with no arcs or minor ticks.
DialDesign design_from_table(const Calibration& dial) {
    DialDesign design;
    for (u32 i = 0; i < dial.count; ++i) {
        design.major.push_back(dial.table[i].value);
        design.numerals.push_back({dial.table[i].value, number_text(dial.table[i].value)});
    }
    return design;
}

// Layers paint in order: arcs, minor ticks, major ticks, red lines, then numerals on top.
void draw_dial(Canvas& canvas, const Calibration& dial, const DialDesign& design, std::uint32_t ink) {
    cairo_t* cr = canvas.cr();
    for (const Arc& arc : design.arcs) {
        cairo_new_path(cr);
        const int samples = 48;
        for (int i = 0; i <= samples; ++i) {
            // Each arc is a polyline through 49 points. Its centre line lies at inset + width / 2,
            // so the band's outer edge sits at inset; inset 0 with width 6 strokes at 3 pixels in.
            Point p = along(dial, arc.from + (arc.to - arc.from) * i / samples, arc.inset + arc.width / 2);
            if (i == 0) cairo_move_to(cr, p.x, p.y);
            else cairo_line_to(cr, p.x, p.y);
        }
        canvas.colour(arc.colour);
        cairo_set_line_width(cr, arc.width);
        cairo_stroke(cr);
    }
    // Ticks run inward from the calibrated radius by their length.
    for (double v : design.minor) canvas.line(along(dial, v, 0), along(dial, v, design.minor_length), 2, ink);
    for (double v : design.major) canvas.line(along(dial, v, 0), along(dial, v, design.major_length), 3, ink);
    // A red line starts 1 pixel outside the radius and reaches 3 pixels past a major tick.
    for (double v : design.red_lines) canvas.line(along(dial, v, -1), along(dial, v, design.major_length + 3), 4, ARC_RED);
    for (const Numeral& n : design.numerals) {
        canvas.text(along(dial, n.value, design.numeral_inset), n.text, design.numeral_size, ink);
    }
}

// A 9-pixel bezel ring around a black dial; the dial's radius is returned for callers that place
// marks inside it.
double draw_instrument_body(Canvas& canvas, Point centre, double outer_radius) {
    canvas.bezel(centre, outer_radius, outer_radius - 9);
    canvas.disc(centre, outer_radius - 9, DIAL_BLACK);
    return outer_radius - 9;
}

// The pointer lies along +x, so callers rotate the canvas to aim it. It is widest at 72 percent of
// the tip length, narrows to 0.8 of the half width at the tail, and gets a hub of radius at least
// 2.
void draw_pointer(Canvas& canvas, Point pivot, double tip_length, double tail_length, double half_width,
                  std::uint32_t fill, std::uint32_t hub) {
    cairo_t* cr = canvas.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, pivot.x - tail_length, pivot.y - half_width * 0.8);
    cairo_line_to(cr, pivot.x + tip_length * 0.72, pivot.y - half_width);
    cairo_line_to(cr, pivot.x + tip_length, pivot.y);
    cairo_line_to(cr, pivot.x + tip_length * 0.72, pivot.y + half_width);
    cairo_line_to(cr, pivot.x - tail_length, pivot.y + half_width * 0.8);
    cairo_close_path(cr);
    canvas.colour(fill);
    cairo_fill_preserve(cr);
    canvas.colour(0x505050);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    canvas.disc(pivot, std::max(2.0, half_width * 1.6), hub);
}

// With a calibration, this is the middle of the table's radii, capped by the room from the pivot
// to the bitmap's right edge. For radii 80, 90, 100, 110 the nth_element at index 2 gives 100.
// Without a calibration it is the pivot's offset_y, at least 1.
double needle_reach(const Job& job) {
    const BitmapUse* use = job.first_use();
    const ElementHeader* e = use->element;
    const double room = job.bitmap.width - 1 - e->offset_x;
    Calibration dial = Scene::calibration_of(*use);
    if (dial.empty()) return std::max(1.0, static_cast<double>(e->offset_y));
    std::vector<double> radii;
    for (u32 i = 0; i < dial.count; ++i) radii.push_back(dial.radius(dial.table[i].value));
    std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
    return std::min(room, radii[radii.size() / 2]);
}

void draw_face_markings(Canvas& canvas, const Job& job, u32 face_id, const std::vector<DialDesign>& dials,
                        const std::vector<FaceText>& texts, std::uint32_t ink, Point origin) {
    cairo_save(canvas.cr());
    // Shifts face-coordinate calibrations onto a bitmap placed at origin; restored at the end.
    cairo_translate(canvas.cr(), -origin.x, -origin.y);
    // Coloured arcs and red lines keep their colours in every copy: their colour is
    // their meaning.
    const std::vector<Calibration> tables = job.scene.dial_tables(face_id);
    // Tables and designs are paired by index, and any surplus on either side is ignored.
    for (std::size_t i = 0; i < tables.size() && i < dials.size(); ++i) {
        draw_dial(canvas, tables[i], dials[i], ink != 0 ? ink : MARK_WHITE);
    }
    // A non-zero ink overrides every text's own colour; zero keeps each text's colour.
    for (const FaceText& t : texts) canvas.text(t.at, t.text, t.size, ink != 0 ? ink : t.colour, t.font);
    cairo_restore(canvas.cr());
}

void draw_readout_windows(Canvas& canvas, const Job& job) {
    // Every string element in each using gauge gets a 2-pixel light frame and a 1-pixel black
    // border, at its face position.
    for (const BitmapUse& use : job.uses()) {
        for (const ElementHeader* e : use.gauge->elements) {
            if (e->kind != ELEMENT_STRING) continue;
            auto* readout = reinterpret_cast<const StringElement*>(e);
            const double x = e->position_x, y = e->position_y, bw = readout->width, bh = readout->height;
            canvas.rect(x - 2, y - 2, bw + 4, bh + 4, BEZEL_LIGHT);
            canvas.rect(x - 1, y - 1, bw + 2, bh + 2, PAINT_BLACK);
        }
    }
}

void draw_dial_face(Canvas& canvas, const Job& job, const std::vector<DialDesign>& dials, const std::vector<FaceText>& texts) {
    const double w = job.bitmap.width, h = job.bitmap.height;
    // The body is centred in the bitmap, with a diameter equal to its shorter side.
    draw_instrument_body(canvas, {w / 2, h / 2}, std::min(w, h) / 2);
    draw_readout_windows(canvas, job);
    draw_face_markings(canvas, job, job.bitmap.id, dials, texts, 0, {});
}

const ElementHeader* element_showing(const Scene& scene, u32 id) {
    const std::vector<BitmapUse>& uses = scene.uses(id);
    // The first use's element, or null when nothing shows the bitmap.
    return uses.empty() ? nullptr : uses.front().element;
}

Point position_of(const ElementHeader* element) {
    return element == nullptr ? Point{} : Point{static_cast<double>(element->position_x), static_cast<double>(element->position_y)};
}

SpriteGeometry sprite_geometry(const Job& job) {
    const ElementHeader* e = job.first_use()->element;
    auto* sprite = reinterpret_cast<const SpriteElement*>(e);
    // A non-finite or non-positive texture scale is treated as 1.
    const double scale = std::isfinite(sprite->texture_scale_x) && sprite->texture_scale_x > 0 ? sprite->texture_scale_x : 1.0;
    const Point centre{static_cast<double>(e->offset_x), static_cast<double>(e->offset_y)};
    // The distance from the sprite's centre to the nearest bitmap edge. The window's half size, in
    // texture pixels, may narrow it further: a 200×210 window at scale 2 allows 50.
    double radius = std::min({centre.x, centre.y, job.bitmap.width - centre.x, job.bitmap.height - centre.y});
    if (const BitmapDeclaration* window = job.declaration(job.bitmap.id + 1)) {
        radius = std::min(radius, std::min(window->width, window->height) / 2.0 / scale);
    }
    return {centre, radius, scale};
}

Point sprite_centre_on_face(const Job& job, u32 sprite_id) {
    const ElementHeader* sprite = element_showing(job.scene, sprite_id);
    const BitmapDeclaration* window = job.declaration(sprite_id + 1);
    // Falls back to the bitmap's centre when the sprite is not shown or has no window declaration.
    if (sprite == nullptr || window == nullptr) return {job.bitmap.width / 2.0, job.bitmap.height / 2.0};
    return {sprite->position_x + window->width / 2.0, sprite->position_y + window->height / 2.0};
}

double strip_pixel(const Job& job, bool vertical, double value, double index) {
    auto* moving = reinterpret_cast<const MovingElement*>(job.first_use()->element);
    const double minimum = vertical ? moving->minimum_y : moving->minimum_x;
    const double maximum = vertical ? moving->maximum_y : moving->maximum_x;
    const BitmapDeclaration* window = job.declaration(job.bitmap.id + 1);
    const double strip = vertical ? job.bitmap.height : job.bitmap.width;
    const double shown = window == nullptr ? strip : (vertical ? window->height : window->width);
    // The value's fraction of the element's travel; equal limits give 0.
    const double position = maximum == minimum ? 0 : (value - minimum) / (maximum - minimum);
    // The window rests at the strip's left end, or its bottom end, at the minimum.
    return std::max(0.0, strip - shown) * (vertical ? 1 - position : position) + index;
}

void draw_knob(Canvas& canvas, Point centre, double radius, const std::string& label) {
    canvas.disc(centre, radius + 2, 0x101012);
    // A highlight offset up and to the left of the centre, fading to dark at the rim.
    cairo_pattern_t* shade = cairo_pattern_create_radial(centre.x - radius * 0.4, centre.y - radius * 0.4, 1, centre.x, centre.y, radius);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.42, 0.43, 0.45);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.12, 0.12, 0.13);
    cairo_new_path(canvas.cr());
    cairo_arc(canvas.cr(), centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_set_source(canvas.cr(), shade);
    cairo_fill(canvas.cr());
    cairo_pattern_destroy(shade);
    // 24 knurls, 15 degrees apart, each 3 pixels long at the rim.
    for (int i = 0; i < 24; ++i) {
        const double a = i * 15 * DEGREES;
        canvas.line({centre.x + (radius - 3) * std::cos(a), centre.y + (radius - 3) * std::sin(a)},
                    {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}, 1.2, 0x0E0E10);
    }
    if (!label.empty()) canvas.text({centre.x, centre.y + radius + 9}, label, 10, MARK_WHITE);
}

RgbImage paint_generic_face(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const Calibration dial = job.dial();
    Point centre{job.bitmap.width / 2.0, job.bitmap.height / 2.0};
    // A calibrated dial is drawn about the needle's pivot; otherwise about the bitmap's centre.
    if (!dial.empty()) centre = {static_cast<double>(dial.needle->position_x), static_cast<double>(dial.needle->position_y)};
    // The bezel's outer radius reaches the nearest bitmap edge from that centre.
    const double outer = std::min({centre.x, centre.y, job.bitmap.width - centre.x, job.bitmap.height - centre.y});
    draw_instrument_body(canvas, centre, outer);
    if (!dial.empty()) draw_dial(canvas, dial, design_from_table(dial), MARK_WHITE);
    canvas.disc(centre, 6, BEZEL_LIGHT);
    return canvas.image();
}

RgbImage paint_generic_needle(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* e = job.first_use()->element;
    const Point pivot{e->offset_x + 0.5, e->offset_y + 0.5};
    const double reach = needle_reach(job);
    const bool upright = Scene::calibration_of(*job.first_use()).empty();
    // An uncalibrated needle is turned a quarter turn about its pivot, so the +x pointer is drawn
    // pointing up.
    if (upright) {
        cairo_translate(canvas.cr(), pivot.x, pivot.y);
        cairo_rotate(canvas.cr(), -std::numbers::pi / 2);
        cairo_translate(canvas.cr(), -pivot.x, -pivot.y);
    }
    // 45 percent of the shorter half-side less 1, at least 1. A 12×200 bitmap gives min(5, 99) ×
    // 0.45 = 2.25.
    const double half = std::max(1.0, std::min(job.bitmap.height / 2.0 - 1, job.bitmap.width / 2.0 - 1) * 0.45);
    // The room behind the pivot (below it when upright, left of it otherwise), limited to a
    // quarter of the reach.
    const double tail = std::min(upright ? job.bitmap.height - 1 - pivot.y : pivot.x, reach * 0.25);
    draw_pointer(canvas, pivot, reach, std::max(0.0, tail), upright ? std::min(half, job.bitmap.width / 4.0) : half,
                 MARK_WHITE, 0x2A2A2A);
    return canvas.image();
}

RgbImage paint_companion(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    const ElementHeader* strip_or_texture = element_showing(job.scene, job.bitmap.id - 1);
    // A companion of a sprite gets a full-size ellipse; any other companion is filled solid, in
    // the same colour.
    if (strip_or_texture != nullptr && strip_or_texture->kind == ELEMENT_SPRITE) {
        cairo_save(canvas.cr());
        cairo_translate(canvas.cr(), w / 2, h / 2);
        cairo_scale(canvas.cr(), w / 2, h / 2);
        cairo_arc(canvas.cr(), 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(canvas.cr());
        canvas.colour(0xC8C8C8);
        cairo_fill(canvas.cr());
    } else {
        canvas.rect(0, 0, w, h, 0xC8C8C8);
    }
    return canvas.image();
}

RgbImage paint_lamp(const Job& job, const std::vector<std::uint32_t>& picture_colours, const std::string& label) {
    const BitmapUse* use = job.first_use();
    const int picture = use == nullptr ? 0 : use->picture;
    // The first use's picture number picks the glass colour, clamped to the last entry. Picture 5
    // with three colours uses the third, and no use gives picture 0.
    const std::uint32_t glass = picture_colours[std::min<std::size_t>(picture, picture_colours.size() - 1)];
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const Point c{job.bitmap.width / 2.0, job.bitmap.height / 2.0};
    const double r = std::min(c.x, c.y);
    canvas.disc(c, r, BEZEL);
    canvas.disc(c, r - 2, 0x3A3C40);
    cairo_pattern_t* shine = cairo_pattern_create_radial(c.x - r * 0.3, c.y - r * 0.3, 0, c.x, c.y, r - 3);
    // Unpacks the 0xRRGGBB colour into cairo's 0–1 channels.
    const double red = ((glass >> 16) & 0xFF) / 255.0, green = ((glass >> 8) & 0xFF) / 255.0, blue = (glass & 0xFF) / 255.0;
    // The highlight in the glass's own colour, so a dark lamp stays dark.
    cairo_pattern_add_color_stop_rgb(shine, 0, std::min(1.0, red * 1.5 + 0.12), std::min(1.0, green * 1.5 + 0.12),
                                     std::min(1.0, blue * 1.5 + 0.12));
    // The rim stop is 70 percent of the glass colour.
    cairo_pattern_add_color_stop_rgb(shine, 1, red * 0.7, green * 0.7, blue * 0.7);
    cairo_new_path(canvas.cr());
    cairo_arc(canvas.cr(), c.x, c.y, r - 3.5, 0, 2 * std::numbers::pi);
    cairo_set_source(canvas.cr(), shine);
    cairo_fill(canvas.cr());
    cairo_pattern_destroy(shine);
    // A dim label on picture 0 and a dark one on any other picture.
    if (!label.empty()) canvas.text(c, label, r * 0.65, picture == 0 ? 0x6A5A40 : 0x1A1408);
    return canvas.image();
}

RgbImage paint_flag(const Job& job, const std::string& label) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    // Stripes are a third of the shorter side wide, but never under 4 pixels.
    canvas.stripes(0, 0, w, h, std::max(4.0, std::min(w, h) / 3), FLAG_RED, 0xF4F4F0);
    if (!label.empty()) {
        // A flag more than twice as tall as it is wide stacks its letters vertically. Either way,
        // a red patch sized from the letter count sits behind the label.
        const bool upright = h > w * 2;
        const double size = std::min(upright ? w : h, 16.0) * 0.8;
        canvas.rect(upright ? 1 : w / 2 - label.size() * size * 0.35, upright ? h / 2 - label.size() * size * 0.6 : 1,
                    upright ? w - 2 : label.size() * size * 0.7, upright ? label.size() * size * 1.2 : h - 2, FLAG_RED);
        if (upright) {
            for (std::size_t i = 0; i < label.size(); ++i) {
                // Letters are centred about the middle: two letters sit at −0.5 and +0.5 steps of
                // 1.15 × size.
                canvas.text({w / 2, h / 2 + (i - (label.size() - 1) / 2.0) * size * 1.15}, std::string(1, label[i]),
                            size, 0xF4F4F0);
            }
        } else {
            canvas.text({w / 2, h / 2}, label, size, 0xF4F4F0);
        }
    }
    return canvas.image();
}

RgbImage paint_label_plate(const Job& job, const std::string& label) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    canvas.rect(0, 0, w, h, BEZEL);
    canvas.rect(1, 1, w - 2, h - 2, 0x232427);
    // The text size is the smaller of 60 percent of the height and a width fit. A 60-pixel plate
    // with four letters gives 60 / 3.4, about 17.6.
    if (!label.empty()) canvas.text({w / 2, h / 2}, label, std::min(h * 0.6, w / (label.size() * 0.6 + 1)), MARK_WHITE);
    return canvas.image(PAINT_BLACK);
}

RgbImage paint_generic(const Job& job) {
    // Companions are tested first, before the element kind is looked at.
    if (job.scene.is_companion(job.bitmap.id)) return paint_companion(job);
    const BitmapUse* use = job.first_use();
    // A bitmap that nothing shows gets a blank plate.
    if (use == nullptr) return paint_label_plate(job, "");
    switch (use->element->kind) {
    case ELEMENT_STATIC: return paint_generic_face(job);
    case ELEMENT_NEEDLE: return paint_generic_needle(job);
    case ELEMENT_ICON:
        // Three colours, for picture 0, picture 1, and picture 2 or higher.
        if (mentions(job.bitmap, "lamp")) return paint_lamp(job, {0x3A2A10, LAMP_AMBER, 0xFFF0C0});
        if (mentions(job.bitmap, "flag")) return paint_flag(job, "");
        return paint_label_plate(job, "");
    default: break;
    }
    // Any other element kind gets a plain grey fill.
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    canvas.rect(0, 0, job.bitmap.width, job.bitmap.height, 0x6A6C70);
    return canvas.image();
}

RgbImage paint_from_table(const Job& job, const PainterTable& painters) {
    // The first entry whose id matches wins; an id with no entry is painted by paint_generic.
    for (const auto& [id, painter] : painters) {
        if (id == job.bitmap.id) return painter(job);
    }
    return paint_generic(job);
}

} // namespace artwork
