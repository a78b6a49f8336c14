// The pictures of the primary flight instruments: vertical speed, airspeed, the drum
// altimeter, the clock and the attitude indicator.
#include "paint.h"
#include "primary_flight_bitmaps.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace artwork {

namespace {

constexpr double DEGREES = std::numbers::pi / 180.0;
constexpr std::uint32_t SYMBOL_ORANGE = 0xF09A1E;

// ---- vertical speed ------------------------------------------------------------------

DialDesign vsi_design() {
    DialDesign d;
    // Major ticks run every 500 across the whole ±4000 range, but minor ticks only every 100
    // within ±1000, so the scale is finest near zero.
    for (double v : steps(-4000, 4000, 500)) d.major.push_back(v);
    for (double v : steps(-1000, 1000, 100)) d.minor.push_back(v);
    // Numerals skip ±2500 and ±3500, so beyond 2000 only every thousand is numbered while major
    // ticks still stand every 500. Each label is the magnitude in thousands, so -1500 and +1500
    // both get number_text(1.5).
    for (double v : {-4000, -3000, -2000, -1500, -1000, -500, 0, 500, 1000, 1500, 2000, 3000, 4000}) {
        d.numerals.push_back({v, number_text(std::abs(v) / 1000)});
    }
    // Both end numerals, at -4000 and +4000, are set to a plain "4" whatever number_text gives for
    // 4.
    d.numerals.front().text = d.numerals.back().text = "4";
    d.numeral_size = 20;
    return d;
}

std::vector<FaceText> vsi_words() {
    return {{{110, 140}, "UP", 13}, {{110, 182}, "DN", 13}, {{178, 118}, "VERTICAL SPEED", 11},
            {{178, 204}, "1000 FT/MIN", 10, 0xC8C8C0, Font::CONDENSED}};
}

RgbImage dial_with_markings(const Job& job, const std::vector<DialDesign>& dials, const std::vector<FaceText>& words) {
    // The whole face, body and markings, is drawn on one canvas of the bitmap's size. The lit
    // overlays below pass the same design and words, so both pictures carry the same markings.
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    draw_dial_face(canvas, job, dials, words);
    return canvas.image();
}

// A picture over the face carrying the face's markings in `ink`.
RgbImage markings_overlay(const Job& job, u32 face, const std::vector<DialDesign>& dials, const std::vector<FaceText>& words,
                          std::uint32_t ink) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    draw_face_markings(canvas, job, face, dials, words, ink, job.origin());
    return canvas.image();
}

// The glass broken: cracks running out from a point of impact.
RgbImage vsi_cracked(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const Point hit{job.bitmap.width * 0.62, job.bitmap.height * 0.38};
    // A fixed seed makes the crack pattern identical on every run.
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        // A linear congruential step in unsigned 32-bit arithmetic, wrapping modulo 2^32. Bits 8
        // to 23 are then scaled by 1/65535, giving a value from 0 to 1.
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    cairo_t* cr = canvas.cr();
    for (int crack = 0; crack < 11; ++crack) {
        // Eleven cracks spread 2π/11 apart round the hit, each turned forward by up to 0.4
        // radians.
        double a = crack * 2 * std::numbers::pi / 11 + random() * 0.4;
        Point p = hit;
        cairo_new_path(cr);
        cairo_move_to(cr, p.x, p.y);
        for (int step = 0; step < 9; ++step) {
            // Each of the nine segments bends by up to ±0.35 radians and is 8 to 26 pixels long,
            // so a crack reaches at most 9 × 26 = 234 pixels from the hit.
            a += (random() - 0.5) * 0.7;
            const double length = 8 + random() * 18;
            p = {p.x + length * std::cos(a), p.y + length * std::sin(a)};
            cairo_line_to(cr, p.x, p.y);
        }
        canvas.colour(0xD8E0E8);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
    for (double r : {10.0, 22.0, 38.0}) canvas.ring(hit, r, 1, 0xB8C0C8);
    return canvas.image();
}

// A broad white pointer along +x from the pivot with a short tail.
RgbImage broad_needle(const Job& job, std::uint32_t colour) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* e = job.first_use()->element;
    // Adding 0.5 puts the pivot at the centre of the element's offset pixel.
    const Point pivot{e->offset_x + 0.5, e->offset_y + 0.5};
    // The half-width is 5, or less on a short bitmap: a 9-pixel-high one gives 9/2 − 1 = 3.5.
    const double half = std::min(5.0, job.bitmap.height / 2.0 - 1);
    // The tail is at most 30 pixels and never longer than the room left of the pivot.
    draw_pointer(canvas, pivot, needle_reach(job), std::min(pivot.x, 30.0), half, colour, 0x2A2A2C);
    return canvas.image();
}

// ---- airspeed --------------------------------------------------------------------------

DialDesign asi_design() {
    DialDesign d;
    d.minor = steps(40, 300, 5);
    d.major = steps(40, 300, 10);
    // Numerals every 20 knots from 40, while ticks stand every 10 (major) and every 5 (minor).
    for (double v : steps(40, 300, 20)) d.numerals.push_back({v, number_text(v)});
    d.numeral_size = 18;
    d.numeral_inset = 34;
    // The yellow caution range ends, and the red line stands, at the 300 knots the
    // maximum-speed pointer never passes.
    d.arcs = {{95, 230, ARC_GREEN, 6}, {230, 300, ARC_YELLOW, 6}, {80, 150, ARC_WHITE, 5, 7}};
    d.red_lines = {300};
    return d;
}

// Below the pivot, where neither the maximum-speed pointer nor (but at 160 knots) the
// airspeed needle crosses the words.
std::vector<FaceText> asi_words() { return {{{161, 200}, "AIRSPEED", 13}, {{161, 217}, "KNOTS", 12, 0xC8C8C0}}; }

// The striped maximum-allowable-speed pointer: shorter than the airspeed needle, so the
// needle lies over it, and ending short of the numerals it points at.
RgbImage asi_max_pointer(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* e = job.first_use()->element;
    const Point pivot{e->offset_x + 0.5, e->offset_y + 0.5};
    // The reach is 70% of the needle's, so the needle's longer tip covers it.
    const double reach = needle_reach(job) * 0.7, half = 2.5;
    canvas.rect(pivot.x, pivot.y - half, reach, 2 * half, 0xF4F4F0);
    // Red blocks 6 wide at a 12-pixel pitch, starting 16 past the pivot and stopping 4 short of
    // the end. With a reach of 100 they start at 16, 28, …, 88, which is seven blocks.
    for (double x = pivot.x + 16; x < pivot.x + reach - 4; x += 12) canvas.rect(x, pivot.y - half, 6, 2 * half, ARC_RED);
    // A dark hub of radius 4 over the pivot.
    canvas.disc(pivot, 4, 0x2A2A2C);
    return canvas.image();
}

// A speed bug: a notched marker on the rim at the end of a transparent arm.
RgbImage asi_bug(const Job& job, std::uint32_t colour) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    // Two 5-pixel bars at w−14 and w−7 leave a 2-pixel notch between them at w−9 to w−7 and a
    // 2-pixel margin at the right edge. Nothing is drawn in the rest of the bitmap.
    canvas.rect(w - 14, 0, 5, h, colour);
    canvas.rect(w - 7, 0, 5, h, colour);
    return canvas.image();
}

// ---- altimeter -----------------------------------------------------------------------

// The pointer turns once per thousand feet, clockwise from its zero point.
EvenDial alt_dial(const Job& job) {
    const ElementHeader* pointer = element_showing(job.scene, BITMAP_ALT_POINTER);
    // The pointer's calibration table, read through its first use in the scene.
    const Calibration table = Scene::calibration_of({job.scene.uses(BITMAP_ALT_POINTER).front().gauge, pointer, 0});
    const double zero = table.angle_degrees(table.first_value());
    // The end angle is unwrapped until it lies past the start, so the sweep is positive and
    // clockwise. A table reading 0 ft and 1000 ft at the same angle gives last = zero + 360, so
    // per_foot is 0.36 and the dial spans 360 degrees per thousand.
    double last = table.angle_degrees(table.last_value());
    while (last <= zero) last += 360;
    const double per_foot = (last - zero) / (table.last_value() - table.first_value());
    return even_dial(pointer, 0, 1000, 51, zero, per_foot * 1000, table.radius(0));
}

// Short ticks and numerals near the rim keep the numerals clear of the drum window and
// the two readout windows.
DialDesign alt_design() {
    DialDesign d;
    // Ticks stop at 980 and 900 because 1000 falls where 0 is on a dial that turns once per
    // thousand.
    d.minor = steps(0, 980, 20);
    d.major = steps(0, 900, 100);
    // Numerals 0 to 9 at each hundred feet.
    for (int k = 0; k < 10; ++k) d.numerals.push_back({k * 100.0, std::to_string(k)});
    d.numeral_size = 15;
    d.numeral_inset = 15;
    d.major_length = 9;
    d.minor_length = 5;
    return d;
}

std::vector<FaceText> alt_words() {
    return {{{104, 162}, "MB", 9, 0xC8C8C0}, {{183, 162}, "IN HG", 9, 0xC8C8C0}};
}

void draw_alt_markings(Canvas& canvas, const Job& job, std::uint32_t ink, Point origin) {
    // The dial is rebuilt from the scene on each call. Its calibration is taken on the pointer
    // element, so the ticks line up with the pointer's travel.
    const EvenDial dial = alt_dial(job);
    cairo_save(canvas.cr());
    // Markings are placed in face coordinates. Shifting by minus this bitmap's origin lands them
    // where this picture sits on the face, and the save/restore pair keeps the shift from reaching
    // later drawing.
    cairo_translate(canvas.cr(), -origin.x, -origin.y);
    draw_dial(canvas, dial.calibration(element_showing(job.scene, BITMAP_ALT_POINTER)), alt_design(), ink);
    for (const FaceText& t : alt_words()) canvas.text(t.at, t.text, t.size, ink, t.font);
    cairo_restore(canvas.cr());
}

RgbImage alt_face(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width;
    draw_instrument_body(canvas, {w / 2, job.bitmap.height / 2.0}, w / 2);
    draw_readout_windows(canvas, job);
    // The drums' window, from the drum elements' places and window sizes.
    double left = w, top = w, right = 0, bottom = 0;
    for (u32 strip : {BITMAP_ALT_TEN_THOUSANDS_STRIP, BITMAP_ALT_THOUSANDS_STRIP, BITMAP_ALT_HUNDREDS_STRIP}) {
        const ElementHeader* e = element_showing(job.scene, strip);
        // The window size of each strip is read from the declaration numbered one past the strip.
        const BitmapDeclaration* window = job.declaration(strip + 1);
        if (e == nullptr || window == nullptr) continue;
        left = std::min(left, e->position_x - 2.0);
        top = std::min(top, e->position_y - 2.0);
        right = std::max(right, e->position_x + window->width + 2.0);
        bottom = std::max(bottom, e->position_y + window->height + 2.0);
    }
    // If no strip was found, right is still 0 and below left, so no window is drawn.
    if (right > left) {
        // A light frame 2 pixels wider on each side, then the black window over it. A strip at x =
        // 100 with a 20-wide window gives a window from 98 to 122 and a frame from 96, 28 wide.
        canvas.rect(left - 2, top - 2, right - left + 4, bottom - top + 4, BEZEL_LIGHT);
        canvas.rect(left, top, right - left, bottom - top, PAINT_BLACK);
    }
    draw_knob(canvas, {234, 235}, 22, "");
    return canvas.image();
}

RgbImage alt_overlay(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    draw_alt_markings(canvas, job, MARK_WHITE, job.origin());
    return canvas.image();
}

// A drum: each label centred where the window's middle reads its value, so a drum
// between two values shows both neighbours and the one it reads sits in the middle.
// An empty label is the hatched cell.
struct DrumLabel {
    // Drum value at which this label is centred in the window.
    double value;
    // Printed label; empty means the hatched cell.
    std::string text;
};

RgbImage drum(const Job& job, const std::vector<DrumLabel>& labels) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width;
    const BitmapDeclaration* window = job.declaration(job.bitmap.id + 1);
    // The window's middle, or the strip's own middle if no window is declared for the id after it.
    const double middle = (window == nullptr ? job.bitmap.height : window->height) / 2.0;
    canvas.rect(0, 0, w, job.bitmap.height, PAINT_BLACK);
    // Pixel distance between the first two labels; every caller passes eleven labels, so index 1
    // exists.
    const double spacing = std::abs(strip_pixel(job, true, labels[1].value, middle) - strip_pixel(job, true, labels[0].value, middle));
    for (const DrumLabel& label : labels) {
        const double y = strip_pixel(job, true, label.value, middle);
        if (label.text.empty()) {
            // The hatched cell fills one label spacing, less 2 pixels at top and bottom and 1 at
            // each side.
            canvas.stripes(1, y - spacing / 2 + 2, w - 2, spacing - 4, 4, 0xF4F4F0, 0x2C8C3C);
        } else {
            // Multi-character labels such as "300" use size 15, single digits 20.
            canvas.text({w / 2, y}, label.text, label.text.size() > 1 ? 15 : 20, MARK_WHITE, Font::CONDENSED_BOLD);
        }
    }
    return canvas.image();
}

// Labels for the values 0 to 10 in steps of `step`, the last wrapping to the first.
std::vector<DrumLabel> drum_labels(double step, int multiplier, const char* format) {
    std::vector<DrumLabel> labels;
    for (int k = 0; k <= 10; ++k) {
        char text[16];
        // The text uses k % 10, so the eleventh label repeats the first at one full turn further
        // on. For hundreds (step 100, multiplier 100, "%03d"), k = 3 gives value 300 and "300",
        // and k = 10 gives value 1000 and "000".
        std::snprintf(text, sizeof text, format, (k % 10) * multiplier);
        labels.push_back({k * step, text});
    }
    return labels;
}

// ---- clock -----------------------------------------------------------------------------

// Hours round the dial from the hour hand's zero point, minutes every six degrees.
void draw_clock_markings(Canvas& canvas, const Job& job, std::uint32_t ink, Point origin) {
    const ElementHeader* hand = element_showing(job.scene, BITMAP_CLOCK_HOUR_HAND);
    const Calibration hours = Scene::calibration_of({job.scene.uses(BITMAP_CLOCK_HOUR_HAND).front().gauge, hand, 0});
    // Minutes 0 to 60 over a full turn from the hour hand's zero angle, i.e. 6 degrees each. Hour
    // h sits at minute 5h, so 3 o'clock is 15 minutes, 90 degrees on.
    const EvenDial dial = even_dial(hand, 0, 60, 61, hours.angle_degrees(0), 360, hours.radius(0));
    DialDesign d;
    d.minor = steps(0, 59, 1);
    d.major = steps(0, 55, 5);
    d.minor_length = 6;
    d.major_length = 14;
    d.numeral_size = 26;
    d.numeral_inset = 36;
    // Hour 0 is labelled 12.
    for (int hour = 0; hour < 12; ++hour) d.numerals.push_back({hour * 5.0, std::to_string(hour == 0 ? 12 : hour)});
    cairo_save(canvas.cr());
    cairo_translate(canvas.cr(), -origin.x, -origin.y);
    draw_dial(canvas, dial.calibration(hand), d, ink);
    canvas.text({hand->position_x + 0.0, hand->position_y + 48.0}, "CLOCK", 11, ink);
    cairo_restore(canvas.cr());
}

RgbImage clock_face(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* hand = element_showing(job.scene, BITMAP_CLOCK_HOUR_HAND);
    // The case is centred on the hour hand's position, with radius half the smaller side less 2.
    draw_instrument_body(canvas, position_of(hand), std::min(job.bitmap.width, job.bitmap.height) / 2.0 - 2);
    draw_knob(canvas, {35, 275}, 22, "SET");
    return canvas.image();
}

RgbImage clock_overlay(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    draw_clock_markings(canvas, job, MARK_WHITE, job.origin());
    return canvas.image();
}

// A hand along +x from its pivot; `reach_fraction` of the way to the hour ring.
RgbImage clock_hand(const Job& job, double half_width, std::uint32_t colour) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* e = job.first_use()->element;
    const Point pivot{e->offset_x + 0.5, e->offset_y + 0.5};
    // The tip is kept inside the bitmap's right edge.
    const double reach = std::min(needle_reach(job), job.bitmap.width - 1.0 - e->offset_x);
    cairo_t* cr = canvas.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, pivot.x, pivot.y - half_width);
    // Parallel sides run to 85% of the reach, then taper to the point. With reach 100 and
    // half-width 5, the sides end at 85 and the tip is at 100.
    cairo_line_to(cr, pivot.x + reach * 0.85, pivot.y - half_width);
    cairo_line_to(cr, pivot.x + reach, pivot.y);
    cairo_line_to(cr, pivot.x + reach * 0.85, pivot.y + half_width);
    cairo_line_to(cr, pivot.x, pivot.y + half_width);
    cairo_close_path(cr);
    canvas.colour(colour);
    cairo_fill(cr);
    return canvas.image();
}

// ---- attitude --------------------------------------------------------------------------

struct AttitudeWindow {
    Point centre;
    double radius;
};

AttitudeWindow attitude_window(const Job& job) {
    const BitmapDeclaration* window = job.declaration(BITMAP_ATT_BALL_WINDOW);
    // The ball's centre on the face, and half the declared window width, with a fallback of 78.5
    // when no window is declared.
    return {sprite_centre_on_face(job, BITMAP_ATT_BALL), window == nullptr ? 78.5 : window->width / 2.0};
}

RgbImage attitude_face(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const AttitudeWindow window = attitude_window(job);
    draw_instrument_body(canvas, {job.bitmap.width / 2.0, job.bitmap.height / 2.0}, job.bitmap.width / 2.0);
    // Black behind the ball, then a 3-wide bezel ring just outside it, then the bank scale from 4
    // to 16 pixels beyond the window's edge.
    canvas.disc(window.centre, window.radius + 1, PAINT_BLACK);
    canvas.ring(window.centre, window.radius + 2.5, 3, BEZEL_LIGHT);
    draw_bank_scale(canvas, window.centre, window.radius + 4, window.radius + 16, MARK_WHITE);
    const ElementHeader* knob = element_showing(job.scene, BITMAP_ATT_KNOB);
    // The dark disc under the knob is drawn only when a knob element is shown.
    if (knob != nullptr) canvas.disc(position_of(knob), 30, 0x1A1A1C);
    canvas.text({window.centre.x, window.centre.y + window.radius + 30}, "ATTITUDE", 11, 0xC8C8C0);
    return canvas.image();
}

RgbImage attitude_symbol(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const AttitudeWindow window = attitude_window(job);
    const Point o = job.origin();
    // The window centre in this bitmap's own coordinates.
    const Point c{window.centre.x - o.x, window.centre.y - o.y};
    // Wing bars run from 48 to 16 pixels either side of centre. Each inner end then meets a stroke
    // down to a point 9 pixels below centre.
    canvas.rect(c.x - 48, c.y - 2, 32, 4, SYMBOL_ORANGE);
    canvas.rect(c.x + 16, c.y - 2, 32, 4, SYMBOL_ORANGE);
    canvas.line({c.x - 16, c.y}, {c.x, c.y + 9}, 4, SYMBOL_ORANGE);
    canvas.line({c.x + 16, c.y}, {c.x, c.y + 9}, 4, SYMBOL_ORANGE);
    canvas.disc(c, 3, SYMBOL_ORANGE);
    return canvas.image();
}

// The adjust knob turns with the setting: a ridged knob with a pointer along +x that
// reaches past its rim.
RgbImage attitude_knob(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* e = job.first_use()->element;
    const Point pivot{e->offset_x + 0.5, e->offset_y + 0.5};
    // The knob radius is the distance from the pivot to the nearest of the left, top and bottom
    // edges, less 5. The right side is left for the pointer.
    const double r = std::min({pivot.x, pivot.y, job.bitmap.height - pivot.y}) - 5;
    draw_knob(canvas, pivot, r, "");
    // The pointer starts 0.4r out from the pivot and ends at r + 9 or the needle's reach,
    // whichever is less. With r = 20 it runs from 8 to 29.
    draw_pointer(canvas, {pivot.x + r * 0.4, pivot.y}, std::min(needle_reach(job), r + 9) - r * 0.4, 0, 3, MARK_WHITE, 0x2A2A2C);
    return canvas.image();
}

} // namespace

RgbImage paint_module(const Job& job) {
    // Built once on first call and shared by every later call.
    static const PainterTable painters = {
        {BITMAP_VSI_FACE, [](const Job& job) { return dial_with_markings(job, {vsi_design()}, vsi_words()); }},
        {BITMAP_VSI_LIT_OVERLAY, [](const Job& job) { return markings_overlay(job, BITMAP_VSI_FACE, {vsi_design()}, vsi_words(), LIT_INK); }},
        {BITMAP_VSI_NEEDLE, [](const Job& job) { return broad_needle(job, MARK_WHITE); }},
        {BITMAP_VSI_CRACKED_DIAL, vsi_cracked},
        {BITMAP_ASI_FACE, [](const Job& job) { return dial_with_markings(job, {asi_design()}, asi_words()); }},
        {BITMAP_ASI_LIT_OVERLAY, [](const Job& job) { return markings_overlay(job, BITMAP_ASI_FACE, {asi_design()}, asi_words(), LIT_INK); }},
        {BITMAP_ASI_NEEDLE, [](const Job& job) { return broad_needle(job, MARK_WHITE); }},
        {BITMAP_ASI_WHITE_BUG, [](const Job& job) { return asi_bug(job, 0xF4F4F0); }},
        {BITMAP_ASI_YELLOW_BUG, [](const Job& job) { return asi_bug(job, ARC_YELLOW); }},
        {BITMAP_ASI_MAX_SPEED, asi_max_pointer},
        {BITMAP_ALT_FACE, alt_face},
        {BITMAP_ALT_POINTER, [](const Job& job) { return broad_needle(job, MARK_WHITE); }},
        {BITMAP_ALT_OVERLAY, alt_overlay},
        {BITMAP_ALT_THOUSANDS_STRIP, [](const Job& job) { return drum(job, drum_labels(1, 1, "%d")); }},
        {BITMAP_ALT_TEN_THOUSANDS_STRIP,
         [](const Job& job) {
             // The ten-thousands drum reuses the single-digit labels with its first blanked.
             std::vector<DrumLabel> labels = drum_labels(1, 1, "%d");
             labels[0].text.clear(); // hatched: below ten thousand feet
             return drum(job, labels);
         }},
        {BITMAP_ALT_HUNDREDS_STRIP, [](const Job& job) { return drum(job, drum_labels(100, 100, "%03d")); }},
        {BITMAP_CLOCK_FACE, clock_face},
        {BITMAP_CLOCK_HOUR_HAND, [](const Job& job) { return clock_hand(job, 5, MARK_WHITE); }},
        {BITMAP_CLOCK_MINUTE_HAND, [](const Job& job) { return clock_hand(job, 3.5, MARK_WHITE); }},
        {BITMAP_CLOCK_SECOND_HAND, [](const Job& job) { return clock_hand(job, 1.6, 0xF05020); }},
        {BITMAP_CLOCK_OVERLAY, clock_overlay},
        {BITMAP_ATT_FACE, attitude_face},
        {BITMAP_ATT_KNOB, attitude_knob},
        {BITMAP_ATT_SYMBOL, attitude_symbol},
        {BITMAP_ATT_BALL, paint_attitude_sphere},
        {BITMAP_ATT_BANK_POINTER, [](const Job& job) { return paint_bank_pointer(job, 72, MARK_WHITE); }},
    };
    // paint_from_table chooses the painter from this table for the job.
    return paint_from_table(job, painters);
}

} // namespace artwork
