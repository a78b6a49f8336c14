// "alt": drum-and-pointer altimeter. Ten-thousands and thousands drums step 50 feet
// before each mark, the hundreds drum and the pointer turn once per 1000 feet; two
// readouts show the barometric setting in millibars and inches of mercury, and the knob
// sends the host's setting events.
#include "primary_flight.h"

#include "decimal_text.h"
#include "windows_services.h"

namespace {

f64 GAUGE_CALL alt_drum_x_value(ElementHeader*);
f64 GAUGE_CALL alt_ten_thousands_drum_value(ElementHeader*);
f64 GAUGE_CALL alt_thousands_drum_value(ElementHeader*);
f64 GAUGE_CALL alt_hundreds_drum_value(ElementHeader*);
f64 GAUGE_CALL alt_needle_value(ElementHeader*);
f64 GAUGE_CALL alt_millibar_text(ElementHeader* element);
f64 GAUGE_CALL alt_inhg_text(ElementHeader* element);
u32 GAUGE_CALL alt_baro_increase(u32, u32);
u32 GAUGE_CALL alt_baro_decrease(u32, u32);
void GAUGE_CALL alt_gauge_callback(GaugeHeader* header, u32 service, u32 extra);

// ---- element chain ---------------------------------------------------------------

extern ElementChain<ALT_STEP_COUNT> alt_chain;

FailureRecord alt_failures[] = {{FAILURE_PANEL_ELECTRICS, 2, 0}, {FAILURE_PITOT_STATIC, 1, 0}, {0, 0, 0}};

constexpr CalibrationPoint POINTER_POINTS[] = {{0, 162, 41}, {995, 152, 40}};
CalibrationTable<2> alt_pointer_table_lit = calibration_table(POINTER_POINTS);
CalibrationTable<2> alt_pointer_table_unlit = calibration_table(POINTER_POINTS);

constexpr f64 DIGIT_DRUM_RANGE = 10.0;
constexpr f64 HUNDREDS_DRUM_RANGE = 999.0;

// A drum: its strip, where its window sits, how far it rolls and what turns it. Drums
// slide vertically only: the x axis has the range 0 to 0 and a constant input.
struct Drum {
    u32 bitmap;
    i32 x, y;
    f64 maximum_y;
    ValueCallback callback_y;
};
constexpr Drum TEN_THOUSANDS_DRUM = {BITMAP_ALT_TEN_THOUSANDS_STRIP, 102, 76, DIGIT_DRUM_RANGE,
                                     alt_ten_thousands_drum_value};
constexpr Drum THOUSANDS_DRUM = {BITMAP_ALT_THOUSANDS_STRIP, 119, 76, DIGIT_DRUM_RANGE, alt_thousands_drum_value};
constexpr Drum HUNDREDS_DRUM = {BITMAP_ALT_HUNDREDS_STRIP, 144, 70, HUNDREDS_DRUM_RANGE, alt_hundreds_drum_value};

constexpr MovingElement alt_drum(const Drum& drum, u32 flags, ElementHeader** next) {
    return {element_header(ELEMENT_MOVING, drum.bitmap, drum.x, drum.y, &alt_header, next, alt_failures, flags),
            module_var(0), 0, 0.0, 0.0, 0,
            module_var(0), 0, 0.0, drum.maximum_y,
            {}, alt_drum_x_value, drum.callback_y, {}};
}

constexpr u32 READOUT_WHITE = 0xFFFFFF;
constexpr u32 READOUT_BLACK = 0x000000;

constexpr StringElement alt_readout(i32 x, u32 flags, ElementHeader** next, u32 width, u32 max_characters,
                                    ValueCallback callback) {
    return {element_header(ELEMENT_STRING, BITMAP_NONE, x, 169, &alt_header, next, nullptr, flags),
            {module_var(VAR_BARO_SETTING_MB), module_var(0), module_var(0)}, {}, nullptr, 0, width, 30, {},
            READOUT_WHITE, READOUT_BLACK, READOUT_WHITE, {},
            "Courier New", 400, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE, max_characters, {}, callback};
}

constexpr NeedleElement alt_pointer(u32 flags, ElementHeader** next, CalibrationTable<2>& table) {
    return needle_element(
        element_header(ELEMENT_NEEDLE, BITMAP_ALT_POINTER, 139, 138, &alt_header, next, alt_failures, flags, 10, 10), 0,
        table, alt_needle_value);
}

constinit StaticElement alt_face = static_element(element_header(
    ELEMENT_STATIC, BITMAP_ALT_FACE, 0, 0, &alt_header, alt_chain.after(ALT_FACE), nullptr, IMAGE_FLAGS_OVERLAY));
constinit IconElement alt_overlay_lit =
    plain_icon(element_header(ELEMENT_ICON, BITMAP_ALT_OVERLAY, 32, 30, &alt_header, alt_chain.after(ALT_OVERLAY_LIT),
                              nullptr, IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY));
constinit IconElement alt_overlay_unlit =
    plain_icon(element_header(ELEMENT_ICON, BITMAP_ALT_OVERLAY, 32, 30, &alt_header, alt_chain.after(ALT_OVERLAY_UNLIT),
                              nullptr, IMAGE_FLAGS_OVERLAY));
constinit MovingElement alt_ten_thousands_lit =
    alt_drum(TEN_THOUSANDS_DRUM, IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, alt_chain.after(ALT_TEN_THOUSANDS_LIT));
constinit MovingElement alt_ten_thousands_unlit =
    alt_drum(TEN_THOUSANDS_DRUM, IMAGE_FLAGS_OVERLAY, alt_chain.after(ALT_TEN_THOUSANDS_UNLIT));
constinit MovingElement alt_thousands_lit =
    alt_drum(THOUSANDS_DRUM, IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, alt_chain.after(ALT_THOUSANDS_LIT));
constinit MovingElement alt_thousands_unlit =
    alt_drum(THOUSANDS_DRUM, IMAGE_FLAGS_OVERLAY, alt_chain.after(ALT_THOUSANDS_UNLIT));
constinit MovingElement alt_hundreds_lit =
    alt_drum(HUNDREDS_DRUM, IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, alt_chain.after(ALT_HUNDREDS_LIT));
constinit MovingElement alt_hundreds_unlit =
    alt_drum(HUNDREDS_DRUM, IMAGE_FLAGS_OVERLAY, alt_chain.after(ALT_HUNDREDS_UNLIT));
constinit StringElement alt_millibars_lit = alt_readout(84, IMAGE_FLAG_LIT | IMAGE_FLAG_ERASE,
                                                        alt_chain.after(ALT_MILLIBARS_LIT), 40, 4, alt_millibar_text);
constinit StringElement alt_millibars_unlit =
    alt_readout(84, IMAGE_FLAG_ERASE, alt_chain.after(ALT_MILLIBARS_UNLIT), 40, 4, alt_millibar_text);
constinit StringElement alt_inches_lit =
    alt_readout(158, IMAGE_FLAG_LIT | IMAGE_FLAG_ERASE, alt_chain.after(ALT_INCHES_LIT), 50, 5, alt_inhg_text);
constinit StringElement alt_inches_unlit =
    alt_readout(158, IMAGE_FLAG_ERASE, alt_chain.after(ALT_INCHES_UNLIT), 50, 5, alt_inhg_text);
constinit NeedleElement alt_pointer_lit =
    alt_pointer(IMAGE_FLAG_LIT | IMAGE_FLAGS_MOVING, alt_chain.after(ALT_POINTER_LIT), alt_pointer_table_lit);
constinit NeedleElement alt_pointer_unlit =
    alt_pointer(IMAGE_FLAGS_MOVING, alt_chain.after(ALT_POINTER_UNLIT), alt_pointer_table_unlit);

constinit ElementChain<ALT_STEP_COUNT> alt_chain =
    element_chain(alt_face, alt_overlay_lit, alt_overlay_unlit, alt_ten_thousands_lit, alt_ten_thousands_unlit,
                  alt_thousands_lit, alt_thousands_unlit, alt_hundreds_lit, alt_hundreds_unlit, alt_millibars_lit,
                  alt_millibars_unlit, alt_inches_lit, alt_inches_unlit, alt_pointer_lit, alt_pointer_unlit);

// ---- mouse areas -----------------------------------------------------------------

constexpr u32 ALT_KNOB_FLAGS = MOUSE_FLAG_CLICK | MOUSE_FLAG_REPEAT;

MouseRect alt_mouse[] = {
    mouse_parent(0, 0, 0, 0, CURSOR_NONE, 0),
    mouse_child(204, 207, 30, 56, CURSOR_DECREASE, ALT_KNOB_FLAGS, alt_baro_decrease),
    mouse_child(234, 207, 30, 56, CURSOR_INCREASE, ALT_KNOB_FLAGS, alt_baro_increase),
    mouse_parent_end(),
    mouse_end(),
};

} // namespace

GaugeHeader alt_header = {
    GAUGE_VERSION_700, "alt", alt_chain.root_slot(), MODULE_LIFECYCLE, 0, 38, {}, alt_mouse, alt_gauge_callback, {},
};

namespace {

// ---- state -----------------------------------------------------------------------

i32 alt_feet_in_thousand = 0; // the pointer's value as of the last update
f64 alt_last_ten_thousands = 0;
f64 alt_last_thousands = 0;
f64 alt_last_hundreds = 0;
ModuleVar alt_panel_lights = module_var(VAR_PANEL_LIGHTS);
ModuleVar alt_indicated_altitude = module_var(VAR_INDICATED_ALTITUDE);

// ---- callbacks -------------------------------------------------------------------

constexpr u32 ALT_FROZEN = 3;

i32 alt_altitude_feet() {
    panel()->lookup_module_var(&alt_indicated_altitude);
    return truncate_to_i32(alt_indicated_altitude.value);
}

// A drum reads the altitude itself and keeps its last position, where it stands still
// while the altimeter is frozen.
f64 alt_drum_position(f64& last, i32 (*position)(i32 feet)) {
    if (cb_exists2_block.alt_failure_mode != ALT_FROZEN) last = position(alt_altitude_feet());
    return last;
}

// A digit drum of `digit_feet` per digit (1000 or 10000). Above a full turn it wraps to
// 1 .. turn; it steps to the next digit 50 feet before each mark but reaches 1 only at
// the mark itself.
i32 digit_drum(i32 feet, i32 digit_feet) {
    const i32 turn = 10 * digit_feet;
    if (feet > turn) feet = (feet - 1) % turn + 1;
    if (feet < digit_feet) return 0;
    i32 digit = 9;
    while (feet <= digit * digit_feet - 50) --digit; // stops at 1: feet >= digit_feet
    return digit;
}

i32 ten_thousands_digit(i32 feet) { return digit_drum(feet, 10000); }
i32 thousands_digit(i32 feet) { return digit_drum(feet, 1000); }

// Turns once per 1000 feet; whole thousands above 1000 give 1000.
i32 hundreds_position(i32 feet) { return feet > 1000 ? (feet - 1) % 1000 + 1 : feet; }

f64 GAUGE_CALL alt_drum_x_value(ElementHeader*) { return 1.0; }
f64 GAUGE_CALL alt_ten_thousands_drum_value(ElementHeader*) {
    return alt_drum_position(alt_last_ten_thousands, ten_thousands_digit);
}
f64 GAUGE_CALL alt_thousands_drum_value(ElementHeader*) {
    return alt_drum_position(alt_last_thousands, thousands_digit);
}
f64 GAUGE_CALL alt_hundreds_drum_value(ElementHeader*) { return alt_drum_position(alt_last_hundreds, hundreds_position); }

f64 GAUGE_CALL alt_needle_value(ElementHeader*) { return alt_feet_in_thousand; }

// Returns the setting unchanged, whatever the text shows.
f64 GAUGE_CALL alt_millibar_text(ElementHeader* element) {
    auto* readout = reinterpret_cast<StringElement*>(element);
    const f64 millibars = readout->variables[0].value;
    wsprintfA(readout->text, "%4d", truncate_to_i32(millibars));
    return millibars;
}

// 1/1013.25 inches of mercury per millibar, times 29.92, in that order. The buffer's
// capacity bounds the text of a wild setting.
constexpr f64 ALT_PER_STANDARD_MILLIBARS = 0.0009869232667160128;
constexpr f64 ALT_STANDARD_INCHES = 29.92;

f64 GAUGE_CALL alt_inhg_text(ElementHeader* element) {
    auto* readout = reinterpret_cast<StringElement*>(element);
    const f64 millibars = readout->variables[0].value;
    const f64 inches = millibars * ALT_PER_STANDARD_MILLIBARS * ALT_STANDARD_INCHES;
    format_two_decimals(inches, readout->text, READOUT_TEXT_CAPACITY);
    return millibars;
}

// The host moves the setting; the readouts follow at its next refresh.
u32 GAUGE_CALL alt_baro_increase(u32, u32) {
    panel()->send_key_event(EVENT_BARO_SETTING_INC, 1);
    return 0;
}
u32 GAUGE_CALL alt_baro_decrease(u32, u32) {
    panel()->send_key_event(EVENT_BARO_SETTING_DEC, 1);
    return 0;
}

constexpr u32 ALT_LIT_STEPS[] = {ALT_POINTER_LIT,   ALT_INCHES_LIT,        ALT_MILLIBARS_LIT,    ALT_HUNDREDS_LIT,
                                 ALT_THOUSANDS_LIT, ALT_TEN_THOUSANDS_LIT, ALT_OVERLAY_LIT};
constexpr u32 ALT_UNLIT_STEPS[] = {ALT_POINTER_UNLIT,  ALT_INCHES_UNLIT,    ALT_MILLIBARS_UNLIT,
                                   ALT_HUNDREDS_UNLIT, ALT_THOUSANDS_UNLIT, ALT_TEN_THOUSANDS_UNLIT,
                                   ALT_OVERLAY_UNLIT};

void GAUGE_CALL alt_gauge_callback(GaugeHeader* header, u32 service, u32) {
    if (service != SERVICE_UPDATE) return;
    show_lit_or_unlit(root_of(header), panel_lights_on(alt_panel_lights), ALT_LIT_STEPS, ALT_UNLIT_STEPS);

    // Feet within the current thousand; a negative altitude is kept as it is.
    i32 feet = alt_altitude_feet();
    if (feet >= 10000) feet %= 10000;
    if (feet >= 1000) feet %= 1000;
    if (cb_exists2_block.alt_failure_mode != ALT_FROZEN) alt_feet_in_thousand = feet;
}

} // namespace
