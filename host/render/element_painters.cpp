#include "element_painters.h"

#include "filtered_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <strings.h>
#include <vector>

namespace render {

namespace {

constexpr double DEGREES_TO_RADIANS = std::numbers::pi / 180.0;

// A finite number or 0: wild values from a gauge leave the picture where it rests.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

// A shift held to where it still changes the picture: far beyond any face, a slider is
// out of sight and a sprite's window sees only its texture's continued edge.
constexpr double MAX_SHIFT = 8192;
double held_shift(double output) { return std::clamp(finite_or_zero(output), -MAX_SHIFT, MAX_SHIFT); }

cairo_matrix_t translation(double x, double y) {
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, x, y);
    return matrix;
}

Placement at_position(const ElementHeader& element, u32 bitmap) {
    return {bitmap, translation(element.position_x, element.position_y), std::nullopt};
}

// Windows colour values are 0x00BBGGRR; the pictures are 0x00RRGGBB.
std::uint32_t rgb_from_colorref(u32 colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

bool whole_pixel_shift(const cairo_matrix_t& m) {
    return m.xx == 1.0 && m.yy == 1.0 && m.xy == 0.0 && m.yx == 0.0 && m.x0 == std::floor(m.x0) &&
           m.y0 == std::floor(m.y0);
}

// The clip as whole device pixels, or nothing when it is not a set of whole-pixel boxes.
std::optional<std::vector<PixelBox>> clip_boxes(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const CairoOwner<cairo_rectangle_list_t> list(cairo_copy_clip_rectangle_list(cr));
    cairo_restore(cr);
    if (list->status != CAIRO_STATUS_SUCCESS) return std::nullopt;
    std::vector<PixelBox> boxes;
    for (int i = 0; i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        const PixelBox box{int(r.x), int(r.y), int(r.x + r.width), int(r.y + r.height)};
        if (box.x0 != r.x || box.y0 != r.y || box.x1 != r.x + r.width || box.y1 != r.y + r.height) return std::nullopt;
        boxes.push_back(box);
    }
    return boxes;
}

// A smoothed paint OVER the target through the fast path, when the target, the clip and
// the window's shape allow it; false when cairo has to paint it.
bool paint_filtered_fast(cairo_t* cr, cairo_surface_t* picture, const cairo_matrix_t& picture_to_device, Edges edges,
                         cairo_surface_t* shape, const Placement& placement) {
    cairo_surface_t* target = cairo_get_target(cr);
    double offset_x = 0, offset_y = 0;
    cairo_surface_get_device_offset(target, &offset_x, &offset_y);
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || offset_x != 0 || offset_y != 0) return false;
    FilteredPaint paint{picture, picture_to_device, edges == Edges::CONTINUE, nullptr};
    if (cairo_matrix_invert(&paint.target_to_picture) != CAIRO_STATUS_SUCCESS) return false;
    Coverage coverage{shape, 0, 0};
    if (shape != nullptr) {
        // The shape lies on whole pixels only when faces are drawn at their own size.
        cairo_matrix_t device;
        cairo_get_matrix(cr, &device);
        double x = placement.clip->x, y = placement.clip->y;
        cairo_matrix_transform_point(&device, &x, &y);
        if (device.xx != 1.0 || device.yy != 1.0 || device.xy != 0.0 || device.yx != 0.0 || x != std::floor(x) || y != std::floor(y)) {
            return false;
        }
        coverage = {shape, int(x), int(y)};
        paint.coverage = &coverage;
    }
    const std::optional<std::vector<PixelBox>> boxes = clip_boxes(cr);
    return boxes && paint_filtered(target, paint, *boxes);
}

} // namespace

Extent Extent::cut_to(const Extent& other) const {
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

Lighting lighting_of(const ElementHeader& element, bool lights_on) {
    if (!lights_on) return Lighting::DAY;
    return (element.image_flags & IMAGE_FLAG_LIT) != 0 ? Lighting::GLOW : Lighting::DARK;
}

void ElementPainter::paint(const PaintContext& context, const host::ElementState& state) const {
    const std::optional<Placement> placement = place(context, state);
    if (!placement) return;
    const Extent touched = extent(context, state);
    if (touched.empty()) return;
    const Layer layer = state.depth == 0 ? Layer::FACE : Layer::OVERLAY;
    cairo_surface_t* picture = context.pictures.surface(context.panel, context.module, placement->bitmap, layer,
                                                        lighting_of(*state.element, context.lights_on));
    if (picture == nullptr) return;
    cairo_t* cr = context.cr;
    cairo_save(cr);
    // Only the device pixels its paint can touch are composited: whole pixels, so nothing
    // painted changes.
    double x0 = touched.x0, y0 = touched.y0, x1 = touched.x1, y1 = touched.y1;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, std::floor(std::min(x0, x1)), std::floor(std::min(y0, y1)), std::ceil(std::max(x0, x1)) - std::floor(std::min(x0, x1)),
                    std::ceil(std::max(y0, y1)) - std::floor(std::min(y0, y1)));
    cairo_restore(cr);
    cairo_clip(cr);
    if (placement->clip) {
        const Window& w = *placement->clip;
        cairo_rectangle(cr, w.x, w.y, w.width, w.height);
        cairo_clip(cr);
    }
    cairo_matrix_t face_to_picture = placement->picture_to_face;
    if (cairo_matrix_invert(&face_to_picture) != CAIRO_STATUS_SUCCESS) { // a texture scaled to nothing
        cairo_restore(cr);
        return;
    }
    cairo_matrix_t device;
    cairo_get_matrix(cr, &device);
    cairo_matrix_t picture_to_device;
    cairo_matrix_multiply(&picture_to_device, &placement->picture_to_face, &device);
    cairo_surface_t* shape = nullptr;
    if (placement->window_shape && placement->clip) {
        shape = context.pictures.surface(context.panel, context.module, *placement->window_shape, Layer::SHAPE, Lighting::DAY);
    }
    // Unturned, unscaled pictures on whole pixels copy exactly; the rest are filtered.
    const bool copies = whole_pixel_shift(picture_to_device);
    if (copies || !paint_filtered_fast(cr, picture, picture_to_device, placement->edges, shape, *placement)) {
        const CairoOwner<cairo_pattern_t> source(cairo_pattern_create_for_surface(picture));
        cairo_pattern_set_matrix(source.get(), &face_to_picture);
        if (placement->edges == Edges::CONTINUE) cairo_pattern_set_extend(source.get(), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(source.get(), copies ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_set_source(cr, source.get());
        if (shape != nullptr) cairo_mask_surface(cr, shape, placement->clip->x, placement->clip->y);
        else cairo_paint(cr);
    }
    cairo_restore(cr);
}

Extent ElementPainter::extent(const PaintContext& context, const host::ElementState& state) const {
    const std::optional<Placement> placement = place(context, state);
    if (!placement) return {};
    const auto [width, height] = context.pictures.size(context.panel, context.module, placement->bitmap);
    // The face is opaque all over; any other picture shows only its paint.
    const std::array<int, 4> paint =
        state.depth == 0 ? std::array<int, 4>{0, 0, width, height} : context.pictures.paint_box(context.panel, context.module, placement->bitmap);
    if (paint[2] <= paint[0] || paint[3] <= paint[1]) return {};
    // Edges drawn on outwards fill the window unless the paint keeps clear of them.
    const bool fills = placement->edges == Edges::CONTINUE && (paint[0] == 0 || paint[1] == 0 || paint[2] == width || paint[3] == height);
    Extent box{1e9, 1e9, -1e9, -1e9};
    for (auto [u, v] : {std::pair{paint[0], paint[1]}, {paint[2], paint[1]}, {paint[0], paint[3]}, {paint[2], paint[3]}}) {
        double x = u, y = v;
        cairo_matrix_transform_point(&placement->picture_to_face, &x, &y);
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
    // A filtered picture bleeds a pixel past its paint.
    box = fills ? Extent{-1e9, -1e9, 1e9, 1e9} : Extent{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    if (placement->clip) {
        const Window& w = *placement->clip;
        box = box.cut_to({w.x, w.y, w.x + w.width, w.y + w.height});
    }
    return box;
}

std::optional<Placement> StaticPainter::place(const PaintContext&, const host::ElementState& state) const {
    return at_position(*state.element, state.element->bitmap_id);
}

std::optional<Placement> NeedlePainter::place(const PaintContext&, const host::ElementState& state) const {
    const ElementHeader& e = *state.element;
    cairo_matrix_t matrix = translation(e.position_x, e.position_y);
    cairo_matrix_rotate(&matrix, finite_or_zero(state.needle_shown_angle) * DEGREES_TO_RADIANS);
    cairo_matrix_translate(&matrix, -e.offset_x, -e.offset_y);
    return Placement{e.bitmap_id, matrix, std::nullopt, std::nullopt};
}

std::optional<Placement> IconPainter::place(const PaintContext&, const host::ElementState& state) const {
    return at_position(*state.element, state.picture_bitmap);
}

std::optional<Placement> SliderPainter::place(const PaintContext&, const host::ElementState& state) const {
    const ElementHeader& e = *state.element;
    return Placement{e.bitmap_id, translation(e.position_x + held_shift(state.axis_output[host::AXIS_X]),
                                              e.position_y + held_shift(state.axis_output[host::AXIS_Y])),
                     std::nullopt, std::nullopt};
}

std::optional<Placement> MovingPainter::place(const PaintContext& context, const host::ElementState& state) const {
    const ElementHeader& e = *state.element;
    auto [strip_width, strip_height] = context.pictures.size(context.panel, context.module, e.bitmap_id);
    auto [window_width, window_height] = context.pictures.size(context.panel, context.module, e.bitmap_id + 1);
    if (window_width == 0 || window_height == 0) {
        window_width = strip_width;
        window_height = strip_height;
    }
    auto travel = [](int strip, int window, double position) {
        return std::max(0, strip - window) * std::clamp(finite_or_zero(position), 0.0, 1.0);
    };
    // Values grow rightwards along a strip's width and upwards along its height, as on
    // a tape: the window rests at the strip's left or bottom end at the minimum.
    const double from_x = travel(strip_width, window_width, state.axis_output[host::AXIS_X]);
    const double from_y = std::max(0, strip_height - window_height) - travel(strip_height, window_height, state.axis_output[host::AXIS_Y]);
    return Placement{e.bitmap_id, translation(e.position_x - from_x, e.position_y - from_y),
                     Window{double(e.position_x), double(e.position_y), double(window_width), double(window_height)},
                     e.bitmap_id + 1};
}

std::optional<Placement> SpritePainter::place(const PaintContext& context, const host::ElementState& state) const {
    const ElementHeader& e = *state.element;
    const auto* sprite = reinterpret_cast<const SpriteElement*>(&e);
    auto texture_scale = [](f32 scale) { return std::isfinite(scale) && scale > 0.0f ? double(scale) : 1.0; };
    // The window has its top left corner at the element's position; the texture centre
    // rests at the window's centre.
    auto [window_width, window_height] = context.pictures.size(context.panel, context.module, e.bitmap_id + 1);
    std::optional<Window> clip;
    if (window_width > 0 && window_height > 0) {
        clip = Window{double(e.position_x), double(e.position_y), double(window_width), double(window_height)};
    }
    // The outputs move the window over the texture: the window turns clockwise by the
    // rotation and looks at the texture centre moved by the shifts, so on the face the
    // texture turns the other way and moves against the shifts along its own axes.
    cairo_matrix_t matrix = translation(e.position_x + window_width / 2.0, e.position_y + window_height / 2.0);
    cairo_matrix_rotate(&matrix, -std::fmod(finite_or_zero(state.axis_output[host::AXIS_ROTATION]), 360.0) * DEGREES_TO_RADIANS);
    cairo_matrix_translate(&matrix, -held_shift(state.axis_output[host::AXIS_X]), -held_shift(state.axis_output[host::AXIS_Y]));
    cairo_matrix_scale(&matrix, texture_scale(sprite->texture_scale_x), texture_scale(sprite->texture_scale_y));
    cairo_matrix_translate(&matrix, -e.offset_x, -e.offset_y);
    Placement placement{e.bitmap_id, matrix, clip, e.bitmap_id + 1};
    placement.edges = Edges::CONTINUE;
    return placement;
}

ReadoutPainter::ReadoutPainter()
    : serif_(cairo_toy_font_face_create("DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
      mono_(cairo_toy_font_face_create("DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)) {}

std::optional<Placement> ReadoutPainter::place(const PaintContext&, const host::ElementState&) const { return std::nullopt; }

Extent ReadoutPainter::extent(const PaintContext&, const host::ElementState& state) const {
    const auto& readout = *reinterpret_cast<const StringElement*>(state.element);
    const double x = readout.header.position_x, y = readout.header.position_y;
    return {x, y, x + std::min<u32>(readout.width, 4096), y + std::min<u32>(readout.height, 4096)};
}

const char* font_family_for(const char* windows_face) {
    static constexpr std::array<std::pair<const char*, const char*>, 3> FACES = {{
        {"MS Serif", "DejaVu Serif"},
        {"Courier New", "DejaVu Sans Mono"},
        {"COURIER_NEW", "DejaVu Sans Mono"},
    }};
    for (const auto& [windows, installed] : FACES) {
        if (strcasecmp(windows, windows_face) == 0) return installed;
    }
    return "DejaVu Sans Mono"; // fixed-width digits suit any readout
}

void ReadoutPainter::paint(const PaintContext& context, const host::ElementState& state) const {
    const auto& readout = *reinterpret_cast<const StringElement*>(state.element);
    const double box_x = readout.header.position_x, box_y = readout.header.position_y;
    const double box_width = std::min<u32>(readout.width, 4096), box_height = std::min<u32>(readout.height, 4096);
    if (box_width <= 0 || box_height <= 0) return;
    const Lighting lighting = lighting_of(readout.header, context.lights_on);
    cairo_t* cr = context.cr;
    cairo_save(cr);
    cairo_rectangle(cr, box_x, box_y, box_width, box_height);
    cairo_clip(cr);
    if ((readout.background_colour & 0xFFFFFF) != 0) { // black lets the face show through
        const Rgb background = lit_colour(rgb_from_colorref(readout.background_colour), lighting);
        cairo_set_source_rgb(cr, background.red, background.green, background.blue);
        cairo_paint(cr);
    }

    char face_name[sizeof readout.font_name + 1] = {};
    std::memcpy(face_name, readout.font_name, sizeof readout.font_name);
    cairo_set_font_face(cr, std::strcmp(font_family_for(face_name), "DejaVu Serif") == 0 ? serif_.get() : mono_.get());
    // The size that fits the readout's width in characters into its box, so the digits
    // keep one size whatever they show.
    const double characters = std::clamp<u32>(readout.max_characters, 1, 32);
    cairo_set_font_size(cr, 1.0);
    cairo_text_extents_t digit;
    cairo_text_extents(cr, "0", &digit);
    const double fit_width = digit.x_advance > 0 ? box_width / (characters * digit.x_advance) : box_height;
    cairo_set_font_size(cr, std::min(box_height * 0.9, fit_width));

    // Readouts are ASCII; any other byte shows as '?' (cairo takes only valid UTF-8).
    std::array<char, READOUT_TEXT_CAPACITY + 1> ascii{};
    for (std::size_t i = 0; i + 1 < ascii.size() && state.text[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(state.text[i]);
        ascii[i] = byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    }
    const char* text = ascii.data();
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const u32 format = readout.text_format;
    double x = box_x - extents.x_bearing;
    if (format & DT_CENTER) x = box_x + (box_width - extents.x_advance) / 2.0;
    else if (format & DT_RIGHT) x = box_x + box_width - extents.x_advance;
    double baseline = box_y + font.ascent;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) baseline = box_y + (box_height + font.ascent - font.descent) / 2.0;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) baseline = box_y + box_height - font.descent;

    const Rgb colour = lit_colour(rgb_from_colorref(readout.text_colour), lighting);
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

const ElementPainter* painter_for(ElementKind kind) {
    static const StaticPainter static_painter;
    static const NeedlePainter needle_painter;
    static const ReadoutPainter readout_painter;
    static const SliderPainter slider_painter;
    static const IconPainter icon_painter;
    static const MovingPainter moving_painter;
    static const SpritePainter sprite_painter;
    // Indexed by the element kind number.
    static const std::array<const ElementPainter*, 7> PAINTERS = {
        &static_painter, &needle_painter, &readout_painter, &slider_painter, &icon_painter, &moving_painter, &sprite_painter,
    };
    return kind < PAINTERS.size() ? PAINTERS[kind] : nullptr;
}

} // namespace render
