#include "panel_reader.h"

#include "dial_marks.h"
#include "panel_elements.h"
#include "drawn_cockpit.h"

#include <algorithm>
#include <numbers>
#include <stdexcept>

namespace readback {

namespace {

constexpr double DEGREES = 180 / std::numbers::pi;
// Half of a deviation's full scale, in the host's units.
constexpr double HALF_SCALE = 127 / 2.0;

// The bitmaps of the elements read.
constexpr u32 DIRECTOR_SPHERE = 0x2003, DIRECTOR_LOCALIZER = 0x3006, DIRECTOR_GLIDESLOPE = 0x2009;
constexpr u32 SITUATION_CARD = 0x1003, SITUATION_COURSE = 0x100f, SITUATION_BAR = 0x2009, SITUATION_TO = 0x1018,
              SITUATION_FROM = 0x101e, SITUATION_BUG = 0x2003, SITUATION_GLIDESLOPE = 0x2006;
constexpr u32 AIRSPEED_NEEDLE = 0x1060, VERTICAL_SPEED_NEEDLE = 0x1020, ALTITUDE_POINTER = 0x1110, THOUSANDS_DRUM = 0x1130,
              TEN_THOUSANDS_DRUM = 0x1140, HOUR_HAND = 0x1170, MINUTE_HAND = 0x1180, SECOND_HAND = 0x1190, DIAL_NEEDLE = 0x1000;

// The state the reader's own scales are measured in: powered, level, heading north,
// course north with TO, the glideslope received, every deviation centred.
const std::map<std::string, double> MEASURING = {
    {"VAR_INSTRUMENT_POWER", 1},     {"VAR_NAV1_GLIDESLOPE_STATUS", 1}, {"VAR_NAV1_TO_FROM", 1},        {"VAR_GYRO_HEADING", 0},
    {"VAR_NAV1_COURSE", 0},          {"VAR_HEADING_BUG", 0},            {"VAR_ATTITUDE_PITCH", 0},      {"VAR_ATTITUDE_BANK", 0},
    {"VAR_NAV1_COURSE_DEVIATION", 0}, {"VAR_NAV1_GLIDESLOPE_DEVIATION", 0}, {"VAR_PANEL_LIGHTS", 0},
};

std::map<std::string, double> with(std::map<std::string, double> values, const std::string& name, double value) {
    values[name] = value;
    return values;
}

double along(Point p, Point from, Point axis) { return (p.x - from.x) * axis.x + (p.y - from.y) * axis.y; }

// A direction (clockwise from up) as a unit vector in picture axes, and the one a quarter
// turn clockwise from it.
Point ahead_of(double degrees) { return {std::sin(degrees / DEGREES), -std::cos(degrees / DEGREES)}; }
Point right_of(double degrees) { return {std::cos(degrees / DEGREES), std::sin(degrees / DEGREES)}; }

std::vector<std::string> digits() {
    std::vector<std::string> texts;
    for (int d = 0; d <= 9; ++d) texts.push_back(std::to_string(d));
    return texts;
}

} // namespace

struct PanelReader::Bench {
    job::PanelFile file;
    job::DrawnCockpit cockpit;
    host::PanelHost& panel = cockpit.host();
    const job::PlacedPanel& placed = cockpit.placed();
    render::PanelRenderer& renderer = cockpit.renderer();

    // Scales measured on the reader's own drawings, in picture pixels.
    bool measured = false;
    double horizon_level = 0, horizon_per_degree = 0; // the horizon below the middle
    Point director_localizer_zero, director_localizer_half, director_glideslope_zero, director_glideslope_half;
    double bar_zero = 0, bar_half = 0; // along the course pointer's right
    Point situation_glideslope_zero, situation_glideslope_half;
    Image card_north[2]; // by day and with the panel lights on

    Bench(const std::string& gauges, const std::string& panel_path)
        : file(job::read_panel_file(panel_path)), cockpit(gauges, file, nullptr) {}

    // ---- the panel in a state, drawn with elements left out ----------------------------

    void hold(const std::map<std::string, double>& values, const std::vector<std::string>& unpowered) {
        for (const auto& [name, value] : values) {
            const SimVarInfo* info = find_simvar(name.c_str());
            if (info != nullptr && info->id != VAR_TICK_COUNT) panel.sim().set(info->id, value);
        }
        for (const auto& gauge : panel.placed()) gauge->unpowered = false;
        job::unpower(panel, unpowered);
        // Needles that may turn only a few degrees an update need many to come to rest.
        std::vector<double> before;
        for (int update = 0; update < 2000; ++update) {
            panel.update_all();
            std::vector<double> now;
            for (const auto& gauge : panel.placed()) {
                for (const host::ElementState& state : gauge->elements) now.push_back(state.needle_shown_angle);
            }
            if (update >= 3 && now == before) return;
            before = std::move(now);
        }
    }

    Image drawn(const std::vector<const host::ElementState*>& left_out = {}) {
        std::vector<std::pair<host::ElementState*, bool>> saved;
        for (const host::ElementState* element : left_out) {
            auto* state = const_cast<host::ElementState*>(element);
            saved.push_back({state, state->visible});
            state->visible = false;
        }
        renderer.render(true);
        Image image(renderer.surface());
        for (auto [state, visible] : saved) state->visible = visible;
        return image;
    }

    host::PlacedGauge& gauge(const std::string& name) {
        host::PlacedGauge* found = job::find_placed(panel, name);
        if (found == nullptr) throw std::runtime_error("the panel places no " + name);
        return *found;
    }

    // Where a gauge's face lies in the picture.
    struct Placement {
        double x, y, scale;
        Point at(Point face) const { return {x + face.x * scale, y + face.y * scale}; }
        Box box(Box face) const {
            return {int(std::floor(x + face.x * scale)), int(std::floor(y + face.y * scale)), int(std::ceil(face.width * scale)),
                    int(std::ceil(face.height * scale))};
        }
    };
    Placement placement(const host::PlacedGauge& gauge) const {
        for (std::size_t i = 0; i < placed.gauges.size(); ++i) {
            if (placed.gauges[i] != &gauge) continue;
            const job::PanelGaugeLine& line = file.gauges[i];
            return {double(line.x), double(line.y), host::scale_for_width(gauge, line.width)};
        }
        throw std::logic_error(gauge.name() + " is not on the panel");
    }

    // The pixels of the picture that the elements drew there: where it differs from the
    // panel drawn without them, inside their gauge.
    std::vector<Point> pixels_of(const Image& picture, host::PlacedGauge& gauge, const std::vector<const host::ElementState*>& elements) {
        const Placement place = placement(gauge);
        const Box inside = place.box({0, 0, gauge.face_width, gauge.face_height});
        std::vector<Point> found;
        for (const Point& p : difference(picture, drawn(elements))) {
            if (p.x >= inside.x && p.y >= inside.y && p.x < inside.x + inside.width && p.y < inside.y + inside.height) found.push_back(p);
        }
        return found;
    }

    // Every element drawing one of the bitmaps, shown or not.
    static std::vector<const host::ElementState*> drawing_any(const host::PlacedGauge& gauge, std::initializer_list<u32> bitmaps) {
        std::vector<const host::ElementState*> found;
        for (const host::ElementState& state : gauge.elements) {
            if (std::find(bitmaps.begin(), bitmaps.end(), state.element->bitmap_id) != bitmaps.end()) found.push_back(&state);
        }
        return found;
    }

    // ---- the readers ------------------------------------------------------------------

    // A needle's value: where its pixels point from its pivot, on its dial.
    double needle(const Image& picture, const std::string& gauge_name, u32 bitmap) {
        host::PlacedGauge& gauge = this->gauge(gauge_name);
        const host::ElementState& element = shown_one(gauge, bitmap);
        const std::vector<Point> pixels = pixels_of(picture, gauge, {&element});
        if (pixels.size() < 20) return std::nan("");
        return value_pointed_at(element, pointing_from(pixels, placement(gauge).at(position_of(element))));
    }

    Point centre_of(const Image& picture, const std::string& gauge_name, u32 bitmap) {
        host::PlacedGauge& gauge = this->gauge(gauge_name);
        return centroid(pixels_of(picture, gauge, {&shown_one(gauge, bitmap)}));
    }

    struct Horizon {
        double tilt, middle; // degrees anticlockwise, pixels below the window's middle
    };
    Horizon horizon(const Image& picture) {
        host::PlacedGauge& director = gauge("Tavonne!mvx3");
        const host::ElementState& sphere = shown_one(director, DIRECTOR_SPHERE);
        const Placement place = placement(director);
        const Box window = window_of(panel, director, sphere);
        const Point centre = place.at({window.x + window.width / 2.0, window.y + window.height / 2.0});
        const double radius = std::min(window.width, window.height) / 2.0 * place.scale;
        const Image alone = picture.kept(pixels_of(picture, director, {&sphere}));
        // Columns clear of the aircraft symbol's wings, inside the round window.
        const double apart = radius * 0.65;
        const int top = int(centre.y - radius * 0.9), bottom = int(centre.y + radius * 0.9);
        const double left = horizon_at(alone, int(centre.x - apart), top, bottom);
        const double right = horizon_at(alone, int(centre.x + apart), top, bottom);
        return {std::atan2(left - right, 2 * apart) * DEGREES, (left + right) / 2 - centre.y};
    }

    struct Course {
        Point pivot;
        double pointer; // clockwise from up on the picture
    };
    Course course_pointer(const Image& picture) {
        host::PlacedGauge& hsi = gauge("Ilvarra!pln6");
        const host::ElementState& pointer = shown_one(hsi, SITUATION_COURSE);
        const Point pivot = placement(hsi).at(position_of(pointer));
        return {pivot, pointing_from(pixels_of(picture, hsi, {&pointer}), pivot)};
    }

    // How far right of the middle the bar lies, across the course pointer: the middle of
    // its pixels across it, whatever of its length the symbol over it hides. The bar
    // turns with the pointer about its window's middle.
    double bar_offset(const Image& picture, const Course& course) {
        host::PlacedGauge& hsi = gauge("Ilvarra!pln6");
        const host::ElementState& bar = shown_one(hsi, SITUATION_BAR);
        const Box window = window_of(panel, hsi, bar);
        const Point middle = placement(hsi).at({window.x + window.width / 2.0, window.y + window.height / 2.0});
        std::vector<double> across;
        for (const Point& p : pixels_of(picture, hsi, {&bar})) across.push_back(along(p, middle, right_of(course.pointer)));
        if (across.empty()) return std::nan("");
        std::nth_element(across.begin(), across.begin() + across.size() / 2, across.end());
        return across[across.size() / 2];
    }

    // The elements drawn over one: those after it in the drawing order.
    static std::vector<const host::ElementState*> over(const host::PlacedGauge& gauge, const host::ElementState& element) {
        std::vector<const host::ElementState*> found;
        for (const host::ElementState* state = &element + 1; state < gauge.elements.data() + gauge.elements.size(); ++state) found.push_back(state);
        return found;
    }

    // What of the card the picture shows: its pixels where nothing lies over it, every
    // other pixel pure black.
    Image card(const Image& picture) {
        host::PlacedGauge& hsi = gauge("Ilvarra!pln6");
        const Box inside = placement(hsi).box({0, 0, hsi.face_width, hsi.face_height});
        const Image whole = drawn();
        const Image bare = drawn(over(hsi, shown_one(hsi, SITUATION_CARD)));
        std::vector<Point> open;
        for (int y = std::max(0, inside.y); y < std::min(picture.height(), inside.y + inside.height); ++y) {
            for (int x = std::max(0, inside.x); x < std::min(picture.width(), inside.x + inside.width); ++x) {
                const Rgb a = whole.at(x, y), b = bare.at(x, y);
                if (std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)}) <= 20) open.push_back({x + 0.5, y + 0.5});
            }
        }
        return picture.kept(open);
    }

    // The card at north alone over the face, nothing over it.
    Image card_at_north() {
        host::PlacedGauge& hsi = gauge("Ilvarra!pln6");
        return drawn(over(hsi, shown_one(hsi, SITUATION_CARD)));
    }

    // The heading under the lubber line: how far the card in the picture is the card at
    // north, under the same lighting, turned anticlockwise.
    double heading(const Image& picture, int lights) {
        host::PlacedGauge& hsi = gauge("Ilvarra!pln6");
        const Placement place = placement(hsi);
        const Box window = window_of(panel, hsi, shown_one(hsi, SITUATION_CARD));
        const Point centre = place.at({window.x + window.width / 2.0, window.y + window.height / 2.0});
        const Image turned = card(picture);
        const double inner = 40 * place.scale, outer = 85 * place.scale;
        auto mismatch = [&](double heading) { return ring_mismatch(card_north[lights], turned, centre, -heading, inner, outer); };
        double best = 0;
        for (double heading = 1; heading < 360; heading += 1) {
            if (mismatch(heading) < mismatch(best)) best = heading;
        }
        const double coarse = best;
        for (double heading = coarse - 1; heading <= coarse + 1; heading += 0.1) {
            if (mismatch(heading) < mismatch(best)) best = heading;
        }
        return std::fmod(best + 360, 360);
    }

    // ---- the reader's scales, from its own drawings -------------------------------------

    void measure() {
        if (measured) return;
        auto level_horizon = [&](double pitch_up) {
            hold(with(MEASURING, "VAR_ATTITUDE_PITCH", -pitch_up), {});
            return horizon(drawn()).middle;
        };
        horizon_level = level_horizon(0);
        horizon_per_degree = (level_horizon(10) - horizon_level) / 10;

        hold(MEASURING, {});
        Image picture = drawn();
        director_localizer_zero = centre_of(picture, "Tavonne!mvx3", DIRECTOR_LOCALIZER);
        director_glideslope_zero = centre_of(picture, "Tavonne!mvx3", DIRECTOR_GLIDESLOPE);
        situation_glideslope_zero = centre_of(picture, "Ilvarra!pln6", SITUATION_GLIDESLOPE);
        bar_zero = bar_offset(picture, course_pointer(picture));
        card_north[0] = card_at_north();
        hold(with(MEASURING, "VAR_PANEL_LIGHTS", 1), {});
        card_north[1] = card_at_north();

        // Half scale, the deviations' 63.5 (towards the course to the right and the
        // glideslope below): there nothing at the instruments' edges hides the pointers.
        hold(with(with(MEASURING, "VAR_NAV1_COURSE_DEVIATION", HALF_SCALE), "VAR_NAV1_GLIDESLOPE_DEVIATION", HALF_SCALE), {});
        picture = drawn();
        director_localizer_half = centre_of(picture, "Tavonne!mvx3", DIRECTOR_LOCALIZER);
        director_glideslope_half = centre_of(picture, "Tavonne!mvx3", DIRECTOR_GLIDESLOPE);
        situation_glideslope_half = centre_of(picture, "Ilvarra!pln6", SITUATION_GLIDESLOPE);
        bar_half = bar_offset(picture, course_pointer(picture));
        measured = true;
    }

    PanelReadings read(const Image& picture, const std::map<std::string, double>& values, const std::vector<std::string>& unpowered) {
        if (picture.width() != placed.width || picture.height() != placed.height) {
            throw std::runtime_error("a picture of " + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) +
                                     " pixels, the panel is " + std::to_string(placed.width) + " x " + std::to_string(placed.height));
        }
        measure();
        PanelReadings read;
        read.lights = lights(picture, values, unpowered);
        hold(values, unpowered);

        const Horizon seen = horizon(picture);
        read.bank = seen.tilt;
        read.pitch = (seen.middle * std::cos(seen.tilt / DEGREES) - horizon_level) / horizon_per_degree;

        // Fly-to pointers: right of the middle towards the course, below it towards a
        // glideslope below; FlightGear counts the glideslope above positive.
        const Point localizer = centre_of(picture, "Tavonne!mvx3", DIRECTOR_LOCALIZER);
        read.director_localizer = 0.5 * (localizer.x - director_localizer_zero.x) / (director_localizer_half.x - director_localizer_zero.x);
        const Point director_glideslope = centre_of(picture, "Tavonne!mvx3", DIRECTOR_GLIDESLOPE);
        read.director_glideslope = -0.5 * (director_glideslope.y - director_glideslope_zero.y) / (director_glideslope_half.y - director_glideslope_zero.y);
        const Point situation_glideslope = centre_of(picture, "Ilvarra!pln6", SITUATION_GLIDESLOPE);
        read.situation_glideslope = -0.5 * (situation_glideslope.y - situation_glideslope_zero.y) / (situation_glideslope_half.y - situation_glideslope_zero.y);

        host::PlacedGauge& hsi = gauge("Ilvarra!pln6");
        read.heading = heading(picture, read.lights);
        const Course course = course_pointer(picture);
        read.course = std::fmod(read.heading + course.pointer, 360);
        const host::ElementState& bug = shown_one(hsi, SITUATION_BUG);
        const double bug_turn = pointing_from(pixels_of(picture, hsi, {&bug}), placement(hsi).at(position_of(bug)));
        read.heading_bug = std::fmod(read.heading + bug_turn, 360);
        read.situation_localizer = 0.5 * (bar_offset(picture, course) - bar_zero) / (bar_half - bar_zero);
        // The arrow, away from the deviation dots across the pointer: ahead for TO, behind for FROM.
        std::vector<Point> arrow;
        for (const Point& p : pixels_of(picture, hsi, drawing_any(hsi, {SITUATION_TO, SITUATION_FROM}))) {
            if (std::abs(along(p, course.pivot, ahead_of(course.pointer))) > 20 * placement(hsi).scale) arrow.push_back(p);
        }
        read.to_from = arrow.size() < 10 ? 0 : along(centroid(arrow), course.pivot, ahead_of(course.pointer)) > 0 ? 1 : 2;

        read.airspeed = needle(picture, "Brevolin!asi", AIRSPEED_NEEDLE);
        read.vertical_speed = needle(picture, "Brevolin!vsi", VERTICAL_SPEED_NEEDLE);
        read.altitude = altitude(picture);
        read.hour = needle(picture, "Brevolin!clock", HOUR_HAND);
        read.minute = needle(picture, "Brevolin!clock", MINUTE_HAND);
        read.second = needle(picture, "Brevolin!clock", SECOND_HAND);
        if (!gauge("engine!RPM1_Indicator").unpowered) read.engine1_rpm = needle(picture, "engine!RPM1_Indicator", DIAL_NEEDLE);
        return read;
    }

    // The drums' thousands, then the pointer's feet within the thousand.
    double altitude(const Image& picture) {
        host::PlacedGauge& altimeter = gauge("Brevolin!alt");
        const Placement place = placement(altimeter);
        auto window = [&](u32 strip) { return place.box(window_of(panel, altimeter, shown_one(altimeter, strip))); };
        auto drum = [&](u32 strip) -> double {
            const std::vector<Label> labels = read_lines(picture, window(strip), digits());
            return labels.size() == 1 ? std::stod(labels.front().text) : std::nan("");
        };
        // Below ten thousand feet the ten-thousands drum shows a green hatched cell, no digit.
        const bool hatched = share(picture, window(TEN_THOUSANDS_DRUM), [](Rgb p) { return p.green > p.red + 40 && p.green > p.blue + 20; }) > 0.1;
        const double ten_thousands = hatched ? 0 : drum(TEN_THOUSANDS_DRUM);
        return ten_thousands * 10000 + drum(THOUSANDS_DRUM) * 1000 + needle(picture, "Brevolin!alt", ALTITUDE_POINTER);
    }

    // Whichever the picture is nearer: the panel drawn with its lights on or off.
    int lights(const Image& picture, const std::map<std::string, double>& values, const std::vector<std::string>& unpowered) {
        auto unlike = [&](double lights) {
            hold(with(values, "VAR_PANEL_LIGHTS", lights), unpowered);
            const Image candidate = drawn();
            double total = 0;
            for (int y = 0; y < picture.height(); y += 2) {
                for (int x = 0; x < picture.width(); x += 2) total += std::abs(picture.at(x, y).luma() - candidate.at(x, y).luma());
            }
            return total;
        };
        return unlike(1) < unlike(0) ? 1 : 0;
    }
};

PanelReader::PanelReader(const std::string& gauges_folder, const std::string& panel_path)
    : bench_(std::make_unique<Bench>(gauges_folder, panel_path)) {}

PanelReader::~PanelReader() = default;

PanelReadings PanelReader::read(const Image& picture, const std::map<std::string, double>& values, const std::vector<std::string>& unpowered) {
    return bench_->read(picture, values, unpowered);
}

Image PanelReader::draw(const std::map<std::string, double>& values, const std::vector<std::string>& unpowered) {
    bench_->hold(values, unpowered);
    return bench_->drawn();
}

} // namespace readback
