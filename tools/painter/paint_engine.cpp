// The pictures of the engine module: the ITT, torque, RPM and fuel-flow dials with their
// shared needle, the twin oil gauge and the FT gauge.
#include "engine_gauges.h"
#include "paint.h"

#include <cmath>

namespace artwork {

namespace {

// The engine gauges are shown small, side by side in the engine stack: large numerals and
// words, kept apart from each other and from the needle's sweep.
constexpr double ENGINE_NUMERALS = 22;
constexpr double ENGINE_TITLE = 18;
constexpr double ENGINE_UNITS = 13;

RgbImage dial_face(const Job& job, DialDesign design, const std::vector<FaceText>& texts) {
    design.numeral_size = ENGINE_NUMERALS;
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    draw_dial_face(canvas, job, {design}, texts);
    return canvas.image();
}

// A 250-pixel engine dial's words: the quantity below the readout, its unit between the
// pivot and the readout, where the needle never sweeps.
std::vector<FaceText> dial_words(const char* title, const char* units) {
    return {{{123, 226}, title, ENGINE_TITLE}, {{123, 167}, units, ENGINE_UNITS, 0xC8C8C0, Font::CONDENSED}};
}

RgbImage itt_face(const Job& job) {
    DialDesign design;
    for (double c : {0, 200, 400, 600, 800}) design.minor.push_back(itt_dial_number(c));
    for (double c : steps(ITT_EXPANDED_FROM_CELSIUS, ITT_TOP_CELSIUS, 25)) design.minor.push_back(itt_dial_number(c));
    for (double c : {0, 400, 800, 1000, 1100}) design.numerals.push_back({itt_dial_number(c), number_text(c / 100)});
    for (double c : {0, 400, 800, 950, 1000, 1050, 1100, 1150}) design.major.push_back(itt_dial_number(c));
    design.arcs = {{itt_dial_number(400), itt_dial_number(1000), ARC_GREEN}, {itt_dial_number(1000), itt_dial_number(1050), ARC_YELLOW}};
    design.red_lines = {itt_dial_number(1050)};
    return dial_face(job, design, dial_words("ITT", "\u00B0C \u00D7 100"));
}

RgbImage torque_face(const Job& job) {
    DialDesign design;
    design.minor = steps(0, 110, 5);
    design.major = steps(0, 100, 10);
    for (double v : steps(0, 100, 20)) design.numerals.push_back({v, number_text(v)});
    design.arcs = {{0, 100, ARC_GREEN}, {100, 105, ARC_YELLOW}};
    design.red_lines = {105};
    return dial_face(job, design, dial_words("TORQUE", "%"));
}

RgbImage rpm_face(const Job& job) {
    DialDesign design;
    design.minor = steps(0, 120, 5);
    design.major = steps(0, 120, 10);
    for (double v : steps(0, 120, 20)) design.numerals.push_back({v, number_text(v)});
    design.arcs = {{70, 96, ARC_YELLOW}, {96, 101, ARC_GREEN}};
    design.red_lines = {105};
    return dial_face(job, design, dial_words("RPM", "%"));
}

RgbImage fuel_flow_face(const Job& job) {
    DialDesign design;
    design.minor = steps(0, 10, 0.5);
    design.major = steps(0, 10, 1);
    for (double v : steps(0, 10, 2)) design.numerals.push_back({v, number_text(v)});
    design.arcs = {{1, 6, ARC_GREEN}};
    return dial_face(job, design, dial_words("FUEL FLOW", "KG/H \u00D7 100"));
}

// Laid over the fuel-flow needle's pivot: the hub cap.
RgbImage fuel_flow_icon(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const Point origin = job.origin();
    const Calibration dial = job.dial();
    const Point hub{dial.needle->position_x - origin.x, dial.needle->position_y - origin.y};
    canvas.disc(hub, 10, BEZEL_LIGHT);
    canvas.disc(hub, 7, 0x222326);
    return canvas.image();
}

// Two scales back to back: oil pressure on the left, temperature on the right, numerals
// outside the ticks where the needles never reach, words in the corners.
RgbImage oil_face(const Job& job) {
    DialDesign temperature; // right-hand needle, degrees Celsius
    temperature.minor = {10, 30, 70};
    temperature.major = {0, 20, 40, 100, 125};
    for (double v : {0, 40, 100, 125}) temperature.numerals.push_back({v, number_text(v)});
    temperature.arcs = {{40, 100, ARC_GREEN}, {100, 125, ARC_YELLOW}};
    temperature.red_lines = {125};
    DialDesign pressure; // left-hand needle, pounds per square foot, printed as psi
    for (double psi : steps(0, 130, 10)) pressure.minor.push_back(psi * 144);
    for (double psi : {0, 50, 100, 135}) {
        pressure.major.push_back(psi * 144);
        pressure.numerals.push_back({psi * 144, number_text(psi)});
    }
    pressure.arcs = {{60 * 144, 15000, ARC_GREEN}, {15000, 19400, ARC_YELLOW}};
    pressure.red_lines = {19400};
    for (DialDesign* scale : {&temperature, &pressure}) {
        scale->numeral_size = 20;
        scale->numeral_inset = -17;
    }
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    draw_dial_face(canvas, job, {temperature, pressure},
                   {{{151, 52}, "OIL", 26},
                    {{100, 246}, "PRESS", 16, 0xC8C8C0},
                    {{100, 265}, "PSI", 16, 0xC8C8C0},
                    {{202, 246}, "TEMP", 16, 0xC8C8C0},
                    {{202, 265}, "\u00B0C", 16, 0xC8C8C0}});
    return canvas.image();
}

// The middle strip between the oil scales: the caps over both pivots.
RgbImage oil_icon(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const Point origin = job.origin();
    for (const Calibration& dial : job.scene.dial_tables(BITMAP_OIL_FACE)) {
        const Point hub{dial.needle->position_x - origin.x, dial.needle->position_y - origin.y};
        canvas.disc(hub, 9, BEZEL_LIGHT);
        canvas.disc(hub, 6, 0x222326);
    }
    return canvas.image();
}

// A round dial about the needle's pivot below the annunciator, on the gauge's case.
RgbImage ft_face(const Job& job) {
    DialDesign design;
    for (double t : steps(FT_LOWEST, FT_HIGHEST, 5)) design.minor.push_back(ft_dial_position(t));
    for (double t : {-20, 0, 20, 40}) {
        design.major.push_back(ft_dial_position(t));
        design.numerals.push_back({ft_dial_position(t), number_text(t)});
    }
    design.numeral_size = 18;
    design.numeral_inset = 24;
    design.arcs = {{0, FT_WARNING_BELOW, ARC_RED}, {FT_WARNING_BELOW, FT_WARNING_ABOVE, ARC_GREEN}, {FT_WARNING_ABOVE, 100, ARC_RED}};
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    const Point pivot = position_of(job.dial().needle);
    canvas.rect(0, 0, w, h, 0x1E1F22);
    draw_instrument_body(canvas, pivot, std::min({pivot.x, w - pivot.x, h - pivot.y}) - 1);
    draw_face_markings(canvas, job, job.bitmap.id, {design}, {{{pivot.x, pivot.y + 32}, "\u00B0C", 16, 0xC8C8C0}}, 0, {});
    return canvas.image();
}

// The FT annunciator over the top of the dial: dark, or lit amber on a warning.
RgbImage ft_icon(const Job& job, bool warning) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const double w = job.bitmap.width, h = job.bitmap.height;
    canvas.rect(0, 0, w, h, BEZEL_LIGHT);
    canvas.rect(2, 2, w - 4, h - 4, warning ? LAMP_AMBER : 0x2A2620);
    canvas.text({w / 2, h / 2}, "FUEL TEMP", 14, warning ? 0x201000 : 0x6A6050, Font::CONDENSED_BOLD);
    return canvas.image();
}

// A slim white needle with a dark counterweight, along +x from the pivot.
RgbImage engine_needle(const Job& job) {
    Canvas canvas(job.bitmap.width, job.bitmap.height);
    const ElementHeader* e = job.first_use()->element;
    const Point pivot{e->offset_x + 0.5, e->offset_y + 0.5};
    const double half = std::min(3.5, job.bitmap.height / 2.0 - 1);
    draw_pointer(canvas, pivot, needle_reach(job), pivot.x, half, MARK_WHITE, 0x3A3A3A);
    return canvas.image();
}

} // namespace

RgbImage paint_module(const Job& job) {
    static const PainterTable painters = {
        {BITMAP_DIAL_NEEDLE, engine_needle},
        {BITMAP_ITT_FACE, itt_face},
        {BITMAP_TRQ_FACE, torque_face},
        {BITMAP_FF_FACE, fuel_flow_face},
        {BITMAP_FF_ICON, fuel_flow_icon},
        {BITMAP_RPM_FACE, rpm_face},
        {BITMAP_OIL_FACE, oil_face},
        {BITMAP_OIL_ICON, oil_icon},
        {BITMAP_OIL_NEEDLE, engine_needle},
        {BITMAP_FT_FACE, ft_face},
        {BITMAP_FT_ICON, [](const Job& job) { return ft_icon(job, false); }},
        {BITMAP_FT_ICON_WARNING, [](const Job& job) { return ft_icon(job, true); }},
        {BITMAP_FT_NEEDLE, engine_needle},
    };
    return paint_from_table(job, painters);
}

} // namespace artwork
