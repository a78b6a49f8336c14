// "clock": analogue clock with hour, minute and second hands on the host's local time.
// The knob moves the time a minute back or forward through the host's clock events and
// carries into the hour when the minutes come round to 0.
#include "primary_flight.h"

namespace {

// The hand records and the mouse table name these callbacks before their bodies appear further
// down the file.
f64 GAUGE_CALL clock_hour_value(ElementHeader*);
f64 GAUGE_CALL clock_minute_value(ElementHeader*);
f64 GAUGE_CALL clock_second_value(ElementHeader*);
u32 GAUGE_CALL clock_set_back(u32, u32);
u32 GAUGE_CALL clock_set_forward(u32, u32);
void GAUGE_CALL clock_gauge_callback(GaugeHeader* header, u32 service, u32 extra);

// ---- element chain ---------------------------------------------------------------

extern ElementChain<CLOCK_STEP_COUNT> clock_chain;

// All six hands share this list, which holds one failure and then an all-zero end entry.
FailureRecord clock_hand_failures[] = {{FAILURE_PANEL_ELECTRICS, 2, 0}, {0, 0, 0}};

// The hour table has two points, 0 and 11. clock_hour_value folds afternoon hours so its readings
// stay on the 12-hour dial.
constexpr CalibrationPoint HOUR_POINTS[] = {{0, 157, 40}, {11, 100, 57}};
// Minutes and seconds share one point list spanning 0 to 59. Each hand still builds its own table
// from it.
constexpr CalibrationPoint SIXTY_POINTS[] = {{0, 157, 40}, {59, 144, 41}};
CalibrationTable<2> clock_hour_table_lit = calibration_table(HOUR_POINTS);
CalibrationTable<2> clock_hour_table_unlit = calibration_table(HOUR_POINTS);
CalibrationTable<2> clock_minute_table_lit = calibration_table(SIXTY_POINTS);
CalibrationTable<2> clock_minute_table_unlit = calibration_table(SIXTY_POINTS);
CalibrationTable<2> clock_second_table_lit = calibration_table(SIXTY_POINTS);
CalibrationTable<2> clock_second_table_unlit = calibration_table(SIXTY_POINTS);

// A hand: its bitmap, where it pivots on the bitmap's left edge, and what turns it. All
// hands turn about the dial centre.
struct Hand {
    u32 bitmap;
    // This value becomes the element's vertical pivot offset; the horizontal offset is always 0.
    i32 pivot_y;
    ValueCallback callback;
};
// The pivot heights 8, 5 and 2 differ from hand to hand.
constexpr Hand HOUR_HAND = {BITMAP_CLOCK_HOUR_HAND, 8, clock_hour_value};
constexpr Hand MINUTE_HAND = {BITMAP_CLOCK_MINUTE_HAND, 5, clock_minute_value};
constexpr Hand SECOND_HAND = {BITMAP_CLOCK_SECOND_HAND, 2, clock_second_value};

constexpr NeedleElement clock_hand(const Hand& hand, u32 flags, ElementHeader** next, CalibrationTable<2>& table) {
    // Every hand is placed at (154, 153), so all of them turn about the same point. Each hand's
    // variable is 0, so its reading comes only from its callback.
    return needle_element(element_header(ELEMENT_NEEDLE, hand.bitmap, 154, 153, &clock_header, next,
                                         clock_hand_failures, flags, 0, hand.pivot_y),
                          0, table, hand.callback);
}

constexpr IconElement clock_overlay(u32 flags, ElementHeader** next) {
    return plain_icon(element_header(ELEMENT_ICON, BITMAP_CLOCK_OVERLAY, 0, 0, &clock_header, next, nullptr, flags));
}

constexpr u32 CLOCK_HAND_LIT_FLAGS = IMAGE_FLAG_HIDDEN | IMAGE_FLAG_LIT | IMAGE_FLAGS_MOVING; // lit copies start hidden

constinit StaticElement clock_face =
    static_element(element_header(ELEMENT_STATIC, BITMAP_CLOCK_FACE, 0, 0, &clock_header, clock_chain.after(CLOCK_FACE),
                                  nullptr, IMAGE_FLAG_TRANSPARENT));
// Like the lit hands, the lit overlay starts hidden, so the unlit set is what shows until the
// first update.
constinit IconElement clock_overlay_lit =
    clock_overlay(IMAGE_FLAG_HIDDEN | IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, clock_chain.after(CLOCK_OVERLAY_LIT));
constinit IconElement clock_overlay_unlit = clock_overlay(IMAGE_FLAGS_OVERLAY, clock_chain.after(CLOCK_OVERLAY_UNLIT));
constinit NeedleElement clock_hour_lit =
    clock_hand(HOUR_HAND, CLOCK_HAND_LIT_FLAGS, clock_chain.after(CLOCK_HOUR_LIT), clock_hour_table_lit);
constinit NeedleElement clock_hour_unlit =
    clock_hand(HOUR_HAND, IMAGE_FLAGS_MOVING, clock_chain.after(CLOCK_HOUR_UNLIT), clock_hour_table_unlit);
constinit NeedleElement clock_minute_lit =
    clock_hand(MINUTE_HAND, CLOCK_HAND_LIT_FLAGS, clock_chain.after(CLOCK_MINUTE_LIT), clock_minute_table_lit);
constinit NeedleElement clock_minute_unlit =
    clock_hand(MINUTE_HAND, IMAGE_FLAGS_MOVING, clock_chain.after(CLOCK_MINUTE_UNLIT), clock_minute_table_unlit);
constinit NeedleElement clock_second_lit =
    clock_hand(SECOND_HAND, CLOCK_HAND_LIT_FLAGS, clock_chain.after(CLOCK_SECOND_LIT), clock_second_table_lit);
constinit NeedleElement clock_second_unlit =
    clock_hand(SECOND_HAND, IMAGE_FLAGS_MOVING, clock_chain.after(CLOCK_SECOND_UNLIT), clock_second_table_unlit);

// The elements must follow ClockStep order, because the step lists below pick elements by that
// position.
constinit ElementChain<CLOCK_STEP_COUNT> clock_chain =
    element_chain(clock_face, clock_overlay_lit, clock_overlay_unlit, clock_hour_lit, clock_hour_unlit,
                  clock_minute_lit, clock_minute_unlit, clock_second_lit, clock_second_unlit);

// ---- mouse areas -----------------------------------------------------------------

constexpr u32 CLOCK_KNOB_FLAGS = MOUSE_FLAG_CLICK | MOUSE_FLAG_REPEAT;

// The knob's hit area is split at x 36: the left half sets the time back and the right half sets
// it forward. The repeat flag lets a held click keep stepping.
MouseRect clock_mouse[] = {
    mouse_parent(0, 0, 0, 0, CURSOR_NONE, 0),
    mouse_child(0, 245, 35, 60, CURSOR_DECREASE, CLOCK_KNOB_FLAGS, clock_set_back),
    mouse_child(36, 245, 35, 60, CURSOR_INCREASE, CLOCK_KNOB_FLAGS, clock_set_forward),
    mouse_parent_end(),
    mouse_end(),
};

} // namespace

GaugeHeader clock_header = {
    GAUGE_VERSION_700,    "clock", clock_chain.root_slot(), MODULE_LIFECYCLE, 0, 38, {}, clock_mouse,
    clock_gauge_callback, {},
};

namespace {

// ---- state -----------------------------------------------------------------------

ModuleVar clock_hour = module_var(VAR_CLOCK_HOUR);
// These records are filled only by lookups in this file: the hand reading and clock_set.
ModuleVar clock_minute = module_var(VAR_CLOCK_MINUTE);
ModuleVar clock_second = module_var(VAR_CLOCK_SECOND);
ModuleVar clock_panel_lights = module_var(VAR_PANEL_LIGHTS);

// ---- callbacks -------------------------------------------------------------------

// While frozen a hand keeps the value its record already holds.
f64 clock_hand_reading(ModuleVar& time) {
    // While frozen, the lookup is skipped, so the last value read stays on the dial.
    if (cb_exists2_block.clock_freeze == 0) panel()->lookup_module_var(&time);
    return time.value;
}

// Afternoon hours fold onto the dial: 13 to 23 give 1 to 11; 12 stays 12.
f64 GAUGE_CALL clock_hour_value(ElementHeader*) {
    const f64 hour = clock_hand_reading(clock_hour);
    // For example, 15 gives 3, 23 gives 11, and 0 stays 0.
    return hour > 12.0 ? hour - 12.0 : hour;
}
f64 GAUGE_CALL clock_minute_value(ElementHeader*) { return clock_hand_reading(clock_minute); }
f64 GAUGE_CALL clock_second_value(ElementHeader*) { return clock_hand_reading(clock_second); }

// Moves the minutes one way and, when they then read 0, the hour the same way.
void clock_set(u32 minute_event, u32 hour_event) {
    // The minutes are looked up again after the event so the test sees the value the event
    // produced. For example, going forward from 59 reaches 0 and also sends the hour event. This
    // lookup runs even while frozen, so the minute hand takes the new value.
    panel()->send_key_event(minute_event, 0);
    panel()->lookup_module_var(&clock_minute);
    if (clock_minute.value == 0.0) panel()->send_key_event(hour_event, 0);
}

u32 GAUGE_CALL clock_set_back(u32, u32) {
    // The handler always returns 0, as does clock_set_forward.
    clock_set(EVENT_CLOCK_MINUTES_DEC, EVENT_CLOCK_HOURS_DEC);
    return 0;
}
u32 GAUGE_CALL clock_set_forward(u32, u32) {
    clock_set(EVENT_CLOCK_MINUTES_INC, EVENT_CLOCK_HOURS_INC);
    return 0;
}

// The face is in neither list, so it is never hidden.
constexpr u32 CLOCK_LIT_STEPS[] = {CLOCK_OVERLAY_LIT, CLOCK_HOUR_LIT, CLOCK_MINUTE_LIT, CLOCK_SECOND_LIT};
constexpr u32 CLOCK_UNLIT_STEPS[] = {CLOCK_OVERLAY_UNLIT, CLOCK_HOUR_UNLIT, CLOCK_MINUTE_UNLIT, CLOCK_SECOND_UNLIT};

void GAUGE_CALL clock_gauge_callback(GaugeHeader* header, u32 service, u32) {
    // Every service other than the update is ignored.
    if (service != SERVICE_UPDATE) return;
    // When the panel lights count as on, the four lit elements are shown and the four unlit ones
    // hidden; when they are off, the reverse.
    show_lit_or_unlit(root_of(header), panel_lights_on(clock_panel_lights), CLOCK_LIT_STEPS, CLOCK_UNLIT_STEPS);
}

} // namespace
