// "asi": airspeed indicator, 40 to 300 knots, with three speed bugs the pilot sets, a
// maximum-allowable-speed pointer (0.48 of the local speed of sound) and the switch block
// other gauges use to hold its lighting or fail its needle.
#include "primary_flight.h"

#include <cmath>
#include <iterator>

namespace {

// Declared ahead because the element constants below take these callbacks before their bodies
// appear near the end of the file.
f64 GAUGE_CALL asi_airspeed_value(ElementHeader*);
f64 GAUGE_CALL asi_max_speed_value(ElementHeader*);
f64 GAUGE_CALL asi_bug1_value(ElementHeader*);
f64 GAUGE_CALL asi_bug2_value(ElementHeader*);
f64 GAUGE_CALL asi_bug3_value(ElementHeader*);
u32 GAUGE_CALL asi_bug_increase(u32, u32);
u32 GAUGE_CALL asi_bug_decrease(u32, u32);
u32 GAUGE_CALL asi_bug_select(u32, u32);
void GAUGE_CALL asi_gauge_callback(GaugeHeader* header, u32 service, u32 extra);

// ---- element chain ---------------------------------------------------------------

extern ElementChain<ASI_STEP_COUNT> asi_chain;

// The all-zero record ends the list. Only the airspeed needle's two copies take this list; the
// bugs and the maximum-speed pointer are built with none.
FailureRecord asi_needle_failures[] = {{FAILURE_PANEL_ELECTRICS, 2, 0}, {0, 0, 0}};

// Knots every 10 from 40 to 300, each with a position on the face. That makes 27 entries, which is
// the size every CalibrationTable<27> below expects.
constexpr CalibrationPoint AIRSPEED_POINTS[] = {
    {40, 184, 31},   {50, 210, 38},   {60, 234, 50},   {70, 256, 69},   {80, 277, 94},   {90, 290, 125},
    {100, 295, 160}, {110, 290, 192}, {120, 280, 220}, {130, 263, 244}, {140, 244, 266}, {150, 211, 284},
    {160, 181, 293}, {170, 151, 294}, {180, 122, 288}, {190, 93, 276},  {200, 69, 257},  {210, 50, 232},
    {220, 36, 207},  {230, 29, 181},  {240, 27, 157},  {250, 30, 134},  {260, 38, 112},  {270, 46, 93},
    {280, 61, 73},   {290, 78, 58},   {300, 97, 45},
};
// A bug's white and yellow needle of the same lighting share a table.
CalibrationTable<27> asi_airspeed_table_lit = calibration_table(AIRSPEED_POINTS);
// The airspeed needle and the maximum-speed pointer also get one table per lighting. All ten
// tables start from the same points.
CalibrationTable<27> asi_airspeed_table_unlit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_bug3_table_lit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_bug3_table_unlit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_bug2_table_lit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_bug2_table_unlit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_bug1_table_lit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_bug1_table_unlit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_max_speed_table_lit = calibration_table(AIRSPEED_POINTS);
CalibrationTable<27> asi_max_speed_table_unlit = calibration_table(AIRSPEED_POINTS);

// Both flag sets keep the overlay bits. asi_show_lighting later shows or hides steps so that the
// copies of only one lighting stay visible.
constexpr u32 ASI_LIT_FLAGS = IMAGE_FLAG_HIDDEN | IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY; // lit copies start hidden
constexpr u32 ASI_UNLIT_FLAGS = IMAGE_FLAGS_OVERLAY;

// Every needle turns about the dial centre; pointers pivot at (57, 19) in their bitmap,
// bugs at (0, 5).
constexpr NeedleElement asi_pointer(u32 bitmap, u32 flags, ElementHeader** next, FailureRecord* failures,
                                    CalibrationTable<27>& table, ValueCallback callback) {
    // Every pointer turns about (161, 162) on the face. The failure list is passed through, so the
    // airspeed needle can carry one and the maximum-speed pointer can pass none.
    return needle_element(element_header(ELEMENT_NEEDLE, bitmap, 161, 162, &asi_header, next, failures, flags, 57, 19),
                          0, table, callback);
}
// Unlike asi_pointer, a bug takes no failure list, and its pivot sits at (0, 5) in the bug bitmap.
constexpr NeedleElement asi_bug(u32 bitmap, u32 flags, ElementHeader** next, CalibrationTable<27>& table,
                                ValueCallback callback) {
    return needle_element(element_header(ELEMENT_NEEDLE, bitmap, 161, 162, &asi_header, next, nullptr, flags, 0, 5), 0,
                          table, callback);
}

// Each element takes as its next link the chain's slot after its own step name. So an element's
// step constant and its place in element_chain below must agree.
constinit StaticElement asi_face = static_element(element_header(
    ELEMENT_STATIC, BITMAP_ASI_FACE, 0, 0, &asi_header, asi_chain.after(ASI_FACE), nullptr, IMAGE_FLAGS_OVERLAY));
// There is no unlit copy of this overlay. When the lights are off, asi_show_lighting hides this
// step through ASI_UNLIT_HIDDEN_STEPS.
constinit IconElement asi_lit_overlay =
    plain_icon(element_header(ELEMENT_ICON, BITMAP_ASI_LIT_OVERLAY, 25, 27, &asi_header,
                              asi_chain.after(ASI_LIT_OVERLAY), nullptr, IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY));
constinit NeedleElement asi_needle_lit =
    asi_pointer(BITMAP_ASI_NEEDLE, ASI_LIT_FLAGS, asi_chain.after(ASI_NEEDLE_LIT), asi_needle_failures,
                asi_airspeed_table_lit, asi_airspeed_value);
constinit NeedleElement asi_needle_unlit =
    asi_pointer(BITMAP_ASI_NEEDLE, ASI_UNLIT_FLAGS, asi_chain.after(ASI_NEEDLE_UNLIT), asi_needle_failures,
                asi_airspeed_table_unlit, asi_airspeed_value);
constinit NeedleElement asi_white_bug3_lit = asi_bug(
    BITMAP_ASI_WHITE_BUG, ASI_LIT_FLAGS, asi_chain.after(ASI_WHITE_BUG3_LIT), asi_bug3_table_lit, asi_bug3_value);
constinit NeedleElement asi_white_bug3_unlit = asi_bug(
    BITMAP_ASI_WHITE_BUG, ASI_UNLIT_FLAGS, asi_chain.after(ASI_WHITE_BUG3_UNLIT), asi_bug3_table_unlit, asi_bug3_value);
constinit NeedleElement asi_white_bug2_lit = asi_bug(
    BITMAP_ASI_WHITE_BUG, ASI_LIT_FLAGS, asi_chain.after(ASI_WHITE_BUG2_LIT), asi_bug2_table_lit, asi_bug2_value);
constinit NeedleElement asi_white_bug2_unlit = asi_bug(
    BITMAP_ASI_WHITE_BUG, ASI_UNLIT_FLAGS, asi_chain.after(ASI_WHITE_BUG2_UNLIT), asi_bug2_table_unlit, asi_bug2_value);
constinit NeedleElement asi_white_bug1_lit = asi_bug(
    BITMAP_ASI_WHITE_BUG, ASI_LIT_FLAGS, asi_chain.after(ASI_WHITE_BUG1_LIT), asi_bug1_table_lit, asi_bug1_value);
constinit NeedleElement asi_white_bug1_unlit = asi_bug(
    BITMAP_ASI_WHITE_BUG, ASI_UNLIT_FLAGS, asi_chain.after(ASI_WHITE_BUG1_UNLIT), asi_bug1_table_unlit, asi_bug1_value);
constinit NeedleElement asi_yellow_bug3_lit = asi_bug(
    BITMAP_ASI_YELLOW_BUG, ASI_LIT_FLAGS, asi_chain.after(ASI_YELLOW_BUG3_LIT), asi_bug3_table_lit, asi_bug3_value);
constinit NeedleElement asi_yellow_bug3_unlit =
    asi_bug(BITMAP_ASI_YELLOW_BUG, ASI_UNLIT_FLAGS, asi_chain.after(ASI_YELLOW_BUG3_UNLIT), asi_bug3_table_unlit,
            asi_bug3_value);
constinit NeedleElement asi_yellow_bug2_lit = asi_bug(
    BITMAP_ASI_YELLOW_BUG, ASI_LIT_FLAGS, asi_chain.after(ASI_YELLOW_BUG2_LIT), asi_bug2_table_lit, asi_bug2_value);
constinit NeedleElement asi_yellow_bug2_unlit =
    asi_bug(BITMAP_ASI_YELLOW_BUG, ASI_UNLIT_FLAGS, asi_chain.after(ASI_YELLOW_BUG2_UNLIT), asi_bug2_table_unlit,
            asi_bug2_value);
constinit NeedleElement asi_yellow_bug1_lit = asi_bug(
    BITMAP_ASI_YELLOW_BUG, ASI_LIT_FLAGS, asi_chain.after(ASI_YELLOW_BUG1_LIT), asi_bug1_table_lit, asi_bug1_value);
constinit NeedleElement asi_yellow_bug1_unlit =
    asi_bug(BITMAP_ASI_YELLOW_BUG, ASI_UNLIT_FLAGS, asi_chain.after(ASI_YELLOW_BUG1_UNLIT), asi_bug1_table_unlit,
            asi_bug1_value);
// The maximum-speed pointer uses the moving flags instead of the overlay ones. Like the other lit
// copies, it starts hidden.
constinit NeedleElement asi_max_speed_lit =
    asi_pointer(BITMAP_ASI_MAX_SPEED, IMAGE_FLAG_HIDDEN | IMAGE_FLAG_LIT | IMAGE_FLAGS_MOVING,
                asi_chain.after(ASI_MAX_SPEED_LIT), nullptr, asi_max_speed_table_lit, asi_max_speed_value);
constinit NeedleElement asi_max_speed_unlit =
    asi_pointer(BITMAP_ASI_MAX_SPEED, IMAGE_FLAGS_MOVING, asi_chain.after(ASI_MAX_SPEED_UNLIT), nullptr,
                asi_max_speed_table_unlit, asi_max_speed_value);

// The chain order is the face, then the overlay, the needle, the white bugs 3 to 1, the yellow
// bugs 3 to 1, and the maximum-speed pointer, each in a lit and an unlit copy.
constinit ElementChain<ASI_STEP_COUNT> asi_chain =
    element_chain(asi_face, asi_lit_overlay, asi_needle_lit, asi_needle_unlit, asi_white_bug3_lit,
                  asi_white_bug3_unlit, asi_white_bug2_lit, asi_white_bug2_unlit, asi_white_bug1_lit,
                  asi_white_bug1_unlit, asi_yellow_bug3_lit, asi_yellow_bug3_unlit, asi_yellow_bug2_lit,
                  asi_yellow_bug2_unlit, asi_yellow_bug1_lit, asi_yellow_bug1_unlit, asi_max_speed_lit,
                  asi_max_speed_unlit);

// ---- mouse areas -----------------------------------------------------------------

constexpr u32 ASI_KNOB_FLAGS = MOUSE_FLAG_CLICK | MOUSE_FLAG_REPEAT;

// Increase and decrease repeat while held. Select reacts to single clicks only, so each click
// moves the selection one bug.
MouseRect asi_mouse[] = {
    mouse_parent(0, 0, 0, 0, CURSOR_NONE, 0),
    mouse_child(260, 260, 30, 30, CURSOR_INCREASE, ASI_KNOB_FLAGS, asi_bug_increase),
    mouse_child(230, 260, 30, 30, CURSOR_DECREASE, ASI_KNOB_FLAGS, asi_bug_decrease),
    mouse_child(30, 260, 30, 30, CURSOR_SELECT, MOUSE_FLAG_CLICK, asi_bug_select),
    mouse_parent_end(),
    mouse_end(),
};

} // namespace

// Its name text is stored right after the vertical speed indicator's root slot.
GaugeHeader asi_header = {
    GAUGE_VERSION_700, vsi_root_slot.next_gauge_name, asi_chain.root_slot(), MODULE_LIFECYCLE, 0, 38, {}, asi_mouse,
    asi_gauge_callback, {},
};

namespace {

// ---- state -----------------------------------------------------------------------

u32 asi_bug1 = 40;
// Each bug starts at the lowest value of its range in ASI_BUG_LOWEST.
u32 asi_bug2 = 45;
u32 asi_bug3 = 50;
u32 asi_selected_bug = 0; // 0: none, else the bug's number
// Set to 1 only while the panel lights read exactly 1.0. It is left unchanged while cb_exists2 is
// non-zero.
u32 asi_lit = 0;
// Kept between updates, because failure mode 2 adds to it and any unknown mode shows it again.
u32 asi_shown_airspeed = 0;
// Taken once, at the first call to asi_altitude_drift, and never reset here.
i32 asi_reference_altitude = 0;
u32 asi_reference_taken = 0;
// Each ModuleVar is looked up just before its value is read.
ModuleVar asi_airspeed = module_var(VAR_AIRSPEED);
ModuleVar asi_ambient_temperature = module_var(VAR_AMBIENT_TEMPERATURE);
ModuleVar asi_panel_lights = module_var(VAR_PANEL_LIGHTS);
ModuleVar asi_indicated_altitude = module_var(VAR_INDICATED_ALTITUDE);

// Bugs by number; index 0 stands for no selection.
u32* const asi_bugs[] = {nullptr, &asi_bug1, &asi_bug2, &asi_bug3};
// Indexed by bug number, with slot 0 unused. The ranges are offset by 5 knots (40 to 290, 45 to
// 295, 50 to 300), so the three bugs can sit one step apart in order.
constexpr u32 ASI_BUG_LOWEST[] = {0, 40, 45, 50};
constexpr u32 ASI_BUG_HIGHEST[] = {0, 290, 295, 300};
constexpr u32 ASI_BUG_STEP = 5;
constexpr u32 ASI_LAST_BUG = 3;

// ---- callbacks -------------------------------------------------------------------

constexpr u32 ASI_DIAL_LOWEST = 40;
// For example, 312.7 knots truncates to 312 and shows 300; 35 knots shows 40.
constexpr u32 ASI_DIAL_HIGHEST = 300;

// Whole knots held to the dial. Negative airspeeds read unsigned are huge: full scale.
u32 asi_dial_airspeed() {
    panel()->lookup_module_var(&asi_airspeed);
    const u32 knots = truncate_to_u32(asi_airspeed.value);
    if (knots > ASI_DIAL_HIGHEST) return ASI_DIAL_HIGHEST;
    if (knots < ASI_DIAL_LOWEST) return ASI_DIAL_LOWEST;
    return knots;
}

// How far the indicated altitude lies above or below the one taken at the first failed
// evaluation, in hundreds of feet, compared and divided without sign.
struct AltitudeDrift {
    // Hundreds of feet above the reference, or 0 when at or below it.
    u32 climb;
    u32 descent;
};

// With the reference at 1000 feet and an altitude of 1250 feet, this gives climb 2 and descent 0.
// At 950 feet it gives climb 0 and descent 0, because 50 / 100 truncates to 0.
AltitudeDrift asi_altitude_drift() {
    panel()->lookup_module_var(&asi_indicated_altitude);
    const i32 feet = truncate_to_i32(asi_indicated_altitude.value);
    if (asi_reference_taken == 0) {
        asi_reference_altitude = feet;
        asi_reference_taken = 1;
    }
    const u32 altitude = static_cast<u32>(feet);
    const u32 reference = static_cast<u32>(asi_reference_altitude);
    return {altitude > reference ? (altitude - reference) / 100 : 0,
            altitude < reference ? (reference - altitude) / 100 : 0};
}

// Failure modes set through the switch block: 1 needle at 0; 2 the needle creeps with
// the altitude change, airspeed ignored; 3 the airspeed falls as the altitude rises (a
// blocked pitot line). Any other mode holds the last value.
f64 GAUGE_CALL asi_airspeed_value(ElementHeader*) {
    // With the reference fixed, mode 2 adds the same drift again on every update. At 300 feet
    // above the reference, the needle gains 3 knots per update. Modes 2 and 3 do not hold the
    // result to 40..300.
    switch (cb_exists2_block.asi_failure_mode) {
    case 0: asi_shown_airspeed = asi_dial_airspeed(); break;
    case 1: asi_shown_airspeed = 0; break;
    case 2: {
        const AltitudeDrift drift = asi_altitude_drift();
        asi_shown_airspeed = asi_shown_airspeed + drift.climb - drift.descent;
        break;
    }
    case 3: {
        const AltitudeDrift drift = asi_altitude_drift();
        // For example, 150 knots with climb 5 shows 145; with descent 5 it shows 155.
        asi_shown_airspeed = asi_dial_airspeed() - drift.climb + drift.descent;
        break;
    }
    default: break;
    }
    return static_cast<f64>(asi_shown_airspeed);
}

// The instrument takes 273.25 (not 273.15) for 0 degrees Celsius and 1/288.25 as its
// factor, so the speed of sound is 661.7 knots at 15 degrees.
constexpr f64 ASI_KELVIN_OFFSET = 273.25;
constexpr f64 ASI_PER_STANDARD_KELVIN = 0.003469210754553339;
constexpr f64 ASI_STANDARD_SPEED_OF_SOUND = 661.7;
// The ambient temperature variable is multiplied by this to give degrees Celsius.
constexpr f64 ASI_TEMPERATURE_SCALE = 256.0;

f64 GAUGE_CALL asi_max_speed_value(ElementHeader*) {
    panel()->lookup_module_var(&asi_ambient_temperature);
    // At 15 degrees, (15 + 273.25) / 288.25 is 1, giving 661.7 knots and a limit of 317.6, which
    // is held at 300. At -40 degrees, the speed of sound is about 595.2 and the limit about 285.7.
    // Only below about -16 degrees does the pointer leave 300.
    const f64 celsius = asi_ambient_temperature.value * ASI_TEMPERATURE_SCALE;
    const f64 speed_of_sound =
        std::sqrt((celsius + ASI_KELVIN_OFFSET) * ASI_PER_STANDARD_KELVIN) * ASI_STANDARD_SPEED_OF_SOUND;
    // Hundredths of the speed of sound times 48, which is 0.48 of it. There is no lower bound.
    const f64 max_speed = (speed_of_sound * 0.01) * 48.0;
    if (max_speed > ASI_DIAL_HIGHEST) return ASI_DIAL_HIGHEST;
    return max_speed;
}

f64 GAUGE_CALL asi_bug1_value(ElementHeader*) { return asi_bug1; }
f64 GAUGE_CALL asi_bug2_value(ElementHeader*) { return asi_bug2; }
f64 GAUGE_CALL asi_bug3_value(ElementHeader*) { return asi_bug3; }

// Selection cycles 1, 2, 3, 1, ...; it never returns to none.
u32 GAUGE_CALL asi_bug_select(u32, u32) {
    // 0 becomes 1, 1 becomes 2, 2 becomes 3, and 3 becomes 1 again. This keeps asi_selected_bug
    // within 0..3, the index range the bug arrays and tables rely on.
    asi_selected_bug = asi_selected_bug % ASI_LAST_BUG + 1;
    return 0;
}

// A bug stops at the end of its range and never moves onto its neighbour.
u32 GAUGE_CALL asi_bug_increase(u32, u32) {
    // For example, with bug 1 at 40 and bug 2 at 45, the next value 45 equals bug 2, so bug 1
    // stays. Bug 3 at 300 would reach 305 and is set back to 300. Only bugs 1 and 2 look at a
    // higher neighbour.
    const u32 selected = asi_selected_bug;
    if (selected == 0) return 0;
    u32& bug = *asi_bugs[selected];
    const u32 next = bug + ASI_BUG_STEP;
    if (next > ASI_BUG_HIGHEST[selected]) bug = ASI_BUG_HIGHEST[selected];
    else if (selected == ASI_LAST_BUG || next != *asi_bugs[selected + 1]) bug = next;
    return 0;
}

// Every bug stays at or above 40, so subtracting 5 cannot wrap the unsigned value. With bug 2 at
// 50 and bug 1 at 45, the next value 45 equals bug 1, so bug 2 stays.
u32 GAUGE_CALL asi_bug_decrease(u32, u32) {
    const u32 selected = asi_selected_bug;
    if (selected == 0) return 0;
    u32& bug = *asi_bugs[selected];
    const u32 next = bug - ASI_BUG_STEP;
    if (next < ASI_BUG_LOWEST[selected]) bug = ASI_BUG_LOWEST[selected];
    else if (selected == 1 || next != *asi_bugs[selected - 1]) bug = next;
    return 0;
}

// Chain steps shown and hidden per lighting; the bug needles follow by selection, one
// needle per bug: yellow for the selected bug, white for the others.
constexpr u32 ASI_LIT_SHOWN[] = {ASI_LIT_OVERLAY, ASI_NEEDLE_LIT, ASI_MAX_SPEED_LIT};
// The lit lighting hides every unlit step, and the unlit lighting hides every lit step, bugs
// included. Only the bug lists below bring a bug back.
constexpr u32 ASI_LIT_HIDDEN_STEPS[] = {ASI_NEEDLE_UNLIT,      ASI_WHITE_BUG3_UNLIT,  ASI_WHITE_BUG2_UNLIT,
                                        ASI_WHITE_BUG1_UNLIT,  ASI_YELLOW_BUG3_UNLIT, ASI_YELLOW_BUG2_UNLIT,
                                        ASI_YELLOW_BUG1_UNLIT, ASI_MAX_SPEED_UNLIT};
constexpr u32 ASI_UNLIT_HIDDEN_STEPS[] = {ASI_LIT_OVERLAY,     ASI_NEEDLE_LIT,      ASI_WHITE_BUG3_LIT,
                                          ASI_WHITE_BUG2_LIT,  ASI_WHITE_BUG1_LIT,  ASI_YELLOW_BUG3_LIT,
                                          ASI_YELLOW_BUG2_LIT, ASI_YELLOW_BUG1_LIT, ASI_MAX_SPEED_LIT};
constexpr u32 ASI_UNLIT_SHOWN[] = {ASI_NEEDLE_UNLIT, ASI_MAX_SPEED_UNLIT};

// Three chain steps to show and three to hide for one selection. Each bug has one needle in each
// list.
struct BugNeedles {
    u32 shown[3];
    u32 hidden[3];
};
// By the selected bug, 0 for none.
constexpr BugNeedles ASI_LIT_BUGS[] = {
    {{ASI_WHITE_BUG3_LIT, ASI_WHITE_BUG2_LIT, ASI_WHITE_BUG1_LIT},
     {ASI_YELLOW_BUG3_LIT, ASI_YELLOW_BUG2_LIT, ASI_YELLOW_BUG1_LIT}},
    {{ASI_YELLOW_BUG1_LIT, ASI_WHITE_BUG2_LIT, ASI_WHITE_BUG3_LIT},
     {ASI_YELLOW_BUG2_LIT, ASI_YELLOW_BUG3_LIT, ASI_WHITE_BUG1_LIT}},
    {{ASI_YELLOW_BUG2_LIT, ASI_WHITE_BUG1_LIT, ASI_WHITE_BUG3_LIT},
     {ASI_WHITE_BUG2_LIT, ASI_YELLOW_BUG3_LIT, ASI_YELLOW_BUG1_LIT}},
    {{ASI_YELLOW_BUG3_LIT, ASI_WHITE_BUG2_LIT, ASI_WHITE_BUG1_LIT},
     {ASI_WHITE_BUG3_LIT, ASI_YELLOW_BUG2_LIT, ASI_YELLOW_BUG1_LIT}},
};
// With a selection, the chosen bug's yellow needle is shown and the other two bugs show white.
// With no selection, all three show white.
constexpr BugNeedles ASI_UNLIT_BUGS[] = {
    {{ASI_WHITE_BUG3_UNLIT, ASI_WHITE_BUG2_UNLIT, ASI_WHITE_BUG1_UNLIT},
     {ASI_YELLOW_BUG3_UNLIT, ASI_YELLOW_BUG2_UNLIT, ASI_YELLOW_BUG1_UNLIT}},
    {{ASI_WHITE_BUG3_UNLIT, ASI_WHITE_BUG2_UNLIT, ASI_YELLOW_BUG1_UNLIT},
     {ASI_WHITE_BUG1_UNLIT, ASI_YELLOW_BUG2_UNLIT, ASI_YELLOW_BUG3_UNLIT}},
    {{ASI_WHITE_BUG3_UNLIT, ASI_WHITE_BUG1_UNLIT, ASI_YELLOW_BUG2_UNLIT},
     {ASI_WHITE_BUG2_UNLIT, ASI_YELLOW_BUG1_UNLIT, ASI_YELLOW_BUG3_UNLIT}},
    {{ASI_YELLOW_BUG3_UNLIT, ASI_WHITE_BUG2_UNLIT, ASI_WHITE_BUG1_UNLIT},
     {ASI_WHITE_BUG3_UNLIT, ASI_YELLOW_BUG2_UNLIT, ASI_YELLOW_BUG1_UNLIT}},
};
// Both tables are indexed by asi_selected_bug, which runs from 0 to 3.
static_assert(std::size(ASI_LIT_BUGS) == ASI_LAST_BUG + 1 && std::size(ASI_UNLIT_BUGS) == ASI_LAST_BUG + 1);

void asi_show_lighting(ElementHeader* root) {
    // The selection picks the bug needles in the table of the current lighting.
    const BugNeedles& bugs = asi_lit == 1 ? ASI_LIT_BUGS[asi_selected_bug] : ASI_UNLIT_BUGS[asi_selected_bug];
    if (asi_lit == 1) {
        show_steps(root, ASI_LIT_SHOWN);
        hide_steps(root, ASI_LIT_HIDDEN_STEPS);
    } else {
        hide_steps(root, ASI_UNLIT_HIDDEN_STEPS);
        show_steps(root, ASI_UNLIT_SHOWN);
    }
    // The bug lists run last, so each bug ends with exactly one needle of the current lighting
    // shown, after the lighting lists have hidden or left the rest.
    show_steps(root, bugs.shown);
    hide_steps(root, bugs.hidden);
}

// The same name is used to register the cell at install and to unregister it at kill.
constexpr const char* CB_EXISTS2_NAME = "cb_exists2";

// Install registers the switch cell that other gauges set; update decides the lighting and the
// needles shown; kill removes the cell. The other services are ignored.
void GAUGE_CALL asi_gauge_callback(GaugeHeader* header, u32 service, u32) {
    switch (service) {
    case SERVICE_INSTALL:
        panel()->register_named_var(&cb_exists2_block.cb_exists2, NAMED_VAR_TYPE_CELL, CB_EXISTS2_NAME);
        break;
    case SERVICE_UPDATE:
        // Only exactly 1.0 counts as lit; a non-zero switch holds the last decision.
        if (cb_exists2_block.cb_exists2 == 0) {
            panel()->lookup_module_var(&asi_panel_lights);
            asi_lit = asi_panel_lights.value == 1.0 ? 1 : 0;
        }
        asi_show_lighting(root_of(header));
        break;
    case SERVICE_KILL: panel()->unregister_named_var(CB_EXISTS2_NAME); break;
    default: break;
    }
}

} // namespace
