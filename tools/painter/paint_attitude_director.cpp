// The pictures of the attitude director indicator: the case with its tape slot, lamp and
// inclinometer, the sphere, bank pointer and command bars, the bezel with the bank
// scale and aircraft symbol, the radio-altitude tape, the deviation scales and flags.
#include "paint.h"
#include "attitude_director_bitmaps.h"

#include <algorithm>
#include <cmath>

namespace artwork {

namespace {

// Shared by the face's background, the bezel's surround and the lower scale's backing, so all
// three are painted in one case colour.
constexpr std::uint32_t CASE = 0x26282B;
// Used by the command bars and by both pointer triangles in the painter table.
constexpr std::uint32_t COMMAND_MAGENTA = 0xE040D0;
// Used by the fixed aircraft symbol on the bezel and by the radio-altitude tape marker.
constexpr std::uint32_t SYMBOL_YELLOW = 0xF2C81E;
// Radii of the bank scale about the sphere window's centre; the same inner radius is passed to the
// bank pointer's painter, so changing it moves both together.
constexpr double BANK_SCALE_INNER = 92, BANK_SCALE_OUTER = 104;

// The sphere's window on the face: an ellipse of the window's size about its centre.
struct Window {
    // In face coordinates; bezel shifts it into its own bitmap's coordinates before use.
    Point centre;
    // Half the window's width and height; a 200-pixel-wide window gives rx 100.
    double rx, ry;
};

// The centre comes from the sphere sprite's position plus half its window declaration. The radii
// come from the BITMAP_SPHERE_WINDOW declaration, with fixed fallback sizes when that declaration
// is absent.
Window sphere_window(const Job& job) {
    const BitmapDeclaration* w = job.declaration(BITMAP_SPHERE_WINDOW);
    return {sprite_centre_on_face(job, BITMAP_SPHERE), w == nullptr ? 99.5 : w->width / 2.0, w == nullptr ? 104.5 : w->height / 2.0};
}

// The arc is added under a saved, scaled matrix and the matrix is restored at once. The path keeps
// its elliptical shape, while a later stroke's line width is not stretched by rx and ry.
void ellipse_path(cairo_t* cr, const Window& w) {
    cairo_save(cr);
    cairo_translate(cr, w.centre.x, w.centre.y);
    cairo_scale(cr, w.rx, w.ry);
    // A unit circle; the scale above turns it into an rx by ry ellipse.
    cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979);
    cairo_restore(cr);
}

// The inclinometer's glass tube with its two reference wires, about the ball's rest.
void draw_tube(Canvas& canvas, const Job& job, Point origin, std::uint32_t glass) {
    const ElementHeader* ball = element_showing(job.scene, BITMAP_BALL);
    const BitmapDeclaration* size = job.declaration(BITMAP_BALL);
    // Draws nothing unless the ball is both shown and declared.
    if (ball == nullptr || size == nullptr) return;
    // The ball's centre at rest, moved into the canvas's coordinates by subtracting origin. face
    // passes {} because it draws in face coordinates, and lit_tube passes its own bitmap's origin.
    const Point c{ball->position_x + size->width / 2.0 - origin.x, ball->position_y + size->height / 2.0 - origin.y};
    // The tube clears the ball by 1.5 pixels above and below; a ball 20 high gives half_height
    // 11.5. The tube's overall length is fixed at 2 × 66.
    const double half_height = size->height / 2.0 + 1.5, half_length = 66;
    cairo_t* cr = canvas.cr();
    cairo_new_path(cr);
    // A stadium outline: the top edge, the right semicircle from top to bottom, the bottom edge,
    // then the left semicircle back up to the start.
    cairo_move_to(cr, c.x - half_length + half_height, c.y - half_height);
    cairo_line_to(cr, c.x + half_length - half_height, c.y - half_height);
    cairo_arc(cr, c.x + half_length - half_height, c.y, half_height, -1.5707963, 1.5707963);
    cairo_line_to(cr, c.x - half_length + half_height, c.y + half_height);
    cairo_arc(cr, c.x - half_length + half_height, c.y, half_height, 1.5707963, 4.712389);
    cairo_close_path(cr);
    canvas.colour(glass);
    // The path is preserved so the same outline can be stroked after the glass fill.
    cairo_fill_preserve(cr);
    canvas.colour(0x505450);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // One wire on each side, 1.5 pixels outside the ball's edges at rest, spanning the tube's full
    // height.
    for (double side : {-1.0, 1.0}) canvas.line({c.x + side * (size->width / 2.0 + 1.5), c.y - half_height}, {c.x + side * (size->width / 2.0 + 1.5), c.y + half_height}, 1.5, PAINT_BLACK);
}

RgbImage face(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    const Window window = sphere_window(job);
    canvas.rect(0, 0, w, h, CASE);
    // The well is 2 pixels larger than the window on each axis; the light stroke of width 3 is
    // centred on that edge.
    ellipse_path(canvas.cr(), {window.centre, window.rx + 2, window.ry + 2});
    canvas.colour(DIAL_BLACK);
    cairo_fill_preserve(canvas.cr());
    canvas.colour(BEZEL_LIGHT);
    cairo_set_line_width(canvas.cr(), 3);
    cairo_stroke(canvas.cr());
    // The tape's slot, the lamp's socket and the scales' recesses.
    if (const ElementHeader* tape = element_showing(job.scene, BITMAP_RADIO_TAPE)) {
        const BitmapDeclaration* slot = job.declaration(BITMAP_RADIO_TAPE_WINDOW);
        // A 3-pixel light frame and then a 1-pixel black border round the slot. A 30×100 slot
        // gives a 36×106 frame.
        canvas.rect(tape->position_x - 3, tape->position_y - 3, slot->width + 6, slot->height + 6, BEZEL_LIGHT);
        canvas.rect(tape->position_x - 1, tape->position_y - 1, slot->width + 2, slot->height + 2, PAINT_BLACK);
        // Centred under the slot, 12 pixels below its bottom edge.
        canvas.text({tape->position_x + slot->width / 2.0, tape->position_y + slot->height + 12.0}, "RA", 11, MARK_WHITE);
    }
    if (const ElementHeader* lamp = element_showing(job.scene, BITMAP_DH_LAMP)) {
        const BitmapDeclaration* size = job.declaration(BITMAP_DH_LAMP);
        const Point c{lamp->position_x + size->width / 2.0, lamp->position_y + size->height / 2.0};
        // The light disc is 3 pixels wider than the lamp, so it shows as a 3-pixel socket ring
        // once the inner disc is painted.
        canvas.disc(c, size->width / 2.0 + 3, BEZEL_LIGHT);
        canvas.disc(c, size->width / 2.0, 0x3A2A10);
        canvas.text({c.x, c.y + size->height / 2.0 + 10}, "DH", 10, MARK_WHITE);
    }
    if (const ElementHeader* scale = element_showing(job.scene, BITMAP_GLIDESLOPE_SCALE)) {
        // Above the glideslope flag, which drops over the scale.
        const ElementHeader* flag = element_showing(job.scene, BITMAP_GLIDESLOPE_FLAG);
        // The higher of the scale's top and the flag's top. With no flag it is the scale's own
        // top, and the label sits 8 pixels above it.
        const double top = std::min<double>(scale->position_y, flag == nullptr ? scale->position_y : flag->position_y);
        canvas.text({scale->position_x + 9.0, top - 8.0}, "GS", 11, MARK_WHITE);
    }
    // Drawn in face coordinates, so the origin is zero.
    draw_tube(canvas, job, {}, 0x9AA29A);
    return canvas.image();
}

// Over everything: the case round the sphere's window, the bank scale and the fixed
// aircraft symbol.
RgbImage bezel(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    // Where the bezel bitmap sits on the face; the face-coordinate window is shifted by it.
    const Point o = job.origin();
    Window window = sphere_window(job);
    window.centre = {window.centre.x - o.x, window.centre.y - o.y};
    cairo_t* cr = canvas.cr();
    // The full rectangle plus the ellipse, filled with the even-odd rule, paints only the ring
    // outside the ellipse and leaves a hole over the sphere.
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, job.bitmap.width, job.bitmap.height);
    ellipse_path(cr, window);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    canvas.colour(CASE);
    cairo_fill(cr);
    draw_bank_scale(canvas, window.centre, BANK_SCALE_INNER, BANK_SCALE_OUTER, MARK_WHITE);
    const Point c = window.centre;
    // The two wings each run from 22 to 62 pixels either side of centre. The two 5×12 legs drop
    // from near the wings' inner ends, and a dot marks the centre.
    canvas.rect(c.x - 62, c.y - 2.5, 40, 5, SYMBOL_YELLOW);
    canvas.rect(c.x + 22, c.y - 2.5, 40, 5, SYMBOL_YELLOW);
    canvas.rect(c.x - 25, c.y - 2.5, 5, 12, SYMBOL_YELLOW);
    canvas.rect(c.x + 20, c.y - 2.5, 5, 12, SYMBOL_YELLOW);
    canvas.disc(c, 3.5, SYMBOL_YELLOW);
    return canvas.image();
}

// Flight-director bars: a magenta V about the texture centre.
RgbImage command_bars(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    // All sizes below are divided by the texture scale, so they are fixed in displayed pixels. At
    // scale 2, the 58-pixel reach becomes 29 texture pixels.
    const SpriteGeometry g = sprite_geometry(job);
    for (double side : {-1.0, 1.0}) {
        // Each bar runs from 6 pixels beside the centre and 4 below it, out to 58 pixels beside
        // and 26 below.
        canvas.line({g.centre.x + side * 6 / g.scale, g.centre.y + 4 / g.scale}, {g.centre.x + side * 58 / g.scale, g.centre.y + 26 / g.scale},
                    6 / g.scale, COMMAND_MAGENTA);
    }
    return canvas.image();
}

// Feet from 0 to 200 growing upwards, placed where the window's index reads them; the
// hatched ground lies below 0 and rises into view as the aircraft descends.
RgbImage radio_tape(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width;
    // The tape's own element, the same one strip_pixel reads its travel limits from.
    const ElementHeader* tape = job.first_use()->element;
    const ElementHeader* marker = element_showing(job.scene, BITMAP_TAPE_MARKER);
    const BitmapDeclaration* marker_size = job.declaration(BITMAP_TAPE_MARKER);
    // The marker's vertical centre measured from the tape's top. With the marker at y 150, height
    // 10 and the tape at y 100, the index is 55; with no marker it is 0.
    const double index = marker == nullptr ? 0 : marker->position_y + marker_size->height / 2.0 - tape->position_y;
    canvas.rect(0, 0, w, job.bitmap.height, 0x2A2A2E);
    // The strip row where 0 feet sits. The ground hatching fills from there to the bitmap's
    // bottom.
    const double zero = strip_pixel(job, true, 0, index);
    canvas.stripes(0, zero, w, job.bitmap.height - zero, 6, 0x6A4420, 0x2A2A2E);
    // There are 41 ticks, one every 5 feet. Every tenth foot gets a longer tick and a numeral, and
    // three-digit numerals use a smaller size.
    for (double feet = 0; feet <= 200; feet += 5) {
        const double y = strip_pixel(job, true, feet, index);
        // The steps of 5 are exact in floating point, so the remainder test is exact.
        const bool ten = std::fmod(feet, 10) == 0;
        canvas.line({0, y}, {ten ? 6.0 : 3.5, y}, 1.5, MARK_WHITE);
        if (ten) canvas.text({w / 2 + 3, y}, number_text(feet), feet >= 100 ? 8.5 : 10, MARK_WHITE, Font::CONDENSED_BOLD);
    }
    return canvas.image();
}

RgbImage tape_marker(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    cairo_new_path(canvas.cr());
    // A triangle with its tip at x 7 pointing toward +x over a 10-pixel base on the left edge,
    // then a line from the tip to the right edge.
    cairo_move_to(canvas.cr(), 7, h / 2);
    cairo_line_to(canvas.cr(), 0, h / 2 - 5);
    cairo_line_to(canvas.cr(), 0, h / 2 + 5);
    cairo_close_path(canvas.cr());
    canvas.colour(SYMBOL_YELLOW);
    cairo_fill(canvas.cr());
    canvas.line({7, h / 2}, {w, h / 2}, 1, SYMBOL_YELLOW);
    return canvas.image();
}

RgbImage glideslope_scale(const Job& job) {
    // A vertical scale whose rest and dot spacing come from the glideslope pointer, on a
    // transparent background so the face shows through.
    return paint_dot_scale(job, true, slider_rest(job, BITMAP_GLIDESLOPE_POINTER, true), dot_spacing(job, BITMAP_GLIDESLOPE_POINTER, true), TRANSPARENT);
}

RgbImage lower_scale(const Job& job) {
    // A horizontal scale placed from the course pointer, backed with the case colour.
    return paint_dot_scale(job, false, slider_rest(job, BITMAP_COURSE_POINTER, false), dot_spacing(job, BITMAP_COURSE_POINTER, false), CASE);
}

RgbImage shutter(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    canvas.stripes(0, 0, job.bitmap.width, job.bitmap.height, 5, 0x6E7074, 0x5A5C60);
    return canvas.image();
}

RgbImage lit_tube(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    // The same tube in a lit glass colour. It is offset by this bitmap's origin so it lands
    // exactly over the tube painted on the face.
    draw_tube(canvas, job, job.origin(), 0xC8C0A0);
    return canvas.image();
}

} // namespace

RgbImage paint_module(const Job& job) {
    // Built once on first call. Bitmap ids not listed here fall through paint_from_table to
    // paint_generic.
    static const PainterTable painters = {
        {BITMAP_FACE, face},
        {BITMAP_BANK_POINTER, [](const Job& job) { return paint_bank_pointer(job, BANK_SCALE_INNER, MARK_WHITE); }},
        {BITMAP_BEZEL, bezel},
        {BITMAP_SPHERE, paint_attitude_sphere},
        {BITMAP_GLIDESLOPE_POINTER, [](const Job& job) { return paint_pointer_triangle(job, false, COMMAND_MAGENTA); }},
        {BITMAP_GLIDESLOPE_FLAG, [](const Job& job) { return paint_flag(job, "GS"); }},
        {BITMAP_GYRO_FLAG, [](const Job& job) { return paint_flag(job, "GYRO  COMPUTER"); }},
        {BITMAP_DH_LAMP, [](const Job& job) { return paint_lamp(job, {LAMP_AMBER}); }},
        {BITMAP_COURSE_POINTER, [](const Job& job) { return paint_pointer_triangle(job, true, COMMAND_MAGENTA); }},
        {BITMAP_BALL, paint_ball},
        {BITMAP_RADIO_FLAG, [](const Job& job) { return paint_flag(job, "RA"); }},
        {BITMAP_TAPE_MARKER, tape_marker},
        {BITMAP_RADIO_TAPE, radio_tape},
        {BITMAP_GLIDESLOPE_SCALE, glideslope_scale},
        {BITMAP_COMMAND_BARS, command_bars},
        {BITMAP_LOWER_SCALE, lower_scale},
        {BITMAP_SHUTTER, shutter},
        {BITMAP_LIT_TUBE, lit_tube},
    };
    return paint_from_table(job, painters);
}

} // namespace artwork
