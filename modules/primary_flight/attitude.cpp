// "attitude": attitude indicator. The ball moves with pitch (limited to 40 either way)
// and turns with bank, the bank pointer turns with bank, and an adjust knob shifts the
// ball by up to five pitch units up or down.
#include "primary_flight.h"

namespace {

// The element records and the mouse table below name these callbacks before their bodies appear
// further down the file.
f64 GAUGE_CALL att_pitch_value(ElementHeader* element);
f64 GAUGE_CALL att_knob_value(ElementHeader*);
u32 GAUGE_CALL att_offset_decrease(u32, u32);
u32 GAUGE_CALL att_offset_increase(u32, u32);
void GAUGE_CALL att_gauge_callback(GaugeHeader* header, u32 service, u32 extra);

// ---- element chain ---------------------------------------------------------------

extern ElementChain<ATT_STEP_COUNT> att_chain;

// Both the ball and the bank pointer carry this list: the vacuum failure and the gyro failure,
// each with 1 in its second field. The list ends with an all-zero entry.
FailureRecord att_sprite_failures[] = {{FAILURE_VACUUM, 1, 0}, {FAILURE_ATTITUDE_GYRO, 1, 0}, {0, 0, 0}};

// There is one point per knob offset, from -5 to 5. For example, offset 0 points the knob towards
// (196, 202) and offset 5 towards (217, 193).
constexpr CalibrationPoint KNOB_POINTS[] = {
    {-5, 187, 223}, {-4, 189, 218}, {-3, 191, 215}, {-2, 193, 211}, {-1, 195, 207}, {0, 196, 202},
    {1, 202, 201},  {2, 205, 199},  {3, 209, 197},  {4, 213, 196},  {5, 217, 193},
};
// The template takes its size from the point list, so adding or removing a point without changing
// the 11 fails to compile.
CalibrationTable<11> att_knob_table = calibration_table(KNOB_POINTS);

constexpr f64 ATT_PITCH_SCALE = 2.0;
constexpr f64 ATT_BANK_SCALE = -1.0;

// Ball and bank pointer sit in the face's window and turn about their texture centre.
constexpr SpriteElement att_sprite(u32 bitmap, u32 flags, ElementHeader** next, u32 pitch_variable, f64 pitch_scale,
                                   ValueCallback pitch_callback) {
    // The x slot gets variable 0 with scale 0.0, so the sprite never slides sideways. Every sprite
    // takes the same bank variable and bank scale.
    return {element_header(ELEMENT_SPRITE, bitmap, 49, 49, &attitude_header, next, att_sprite_failures, flags, 128,
                           128),
            module_var(0), 0, 0.0,
            module_var(pitch_variable), 0, pitch_scale,
            module_var(VAR_ATTITUDE_BANK), 0, ATT_BANK_SCALE,
            1.0f, 1.0f, {}, nullptr, pitch_callback, nullptr, {}};
}
constexpr SpriteElement att_ball(u32 flags, ElementHeader** next) {
    // The ball's vertical slot reads the pitch through att_pitch_value, so the raw pitch is
    // clamped and shifted by the knob before it is used.
    return att_sprite(BITMAP_ATT_BALL, flags, next, VAR_ATTITUDE_PITCH, ATT_PITCH_SCALE, att_pitch_value);
}
constexpr SpriteElement att_bank_pointer(u32 flags, ElementHeader** next) {
    // With pitch variable 0, scale 0.0 and no callback, the bank pointer only turns with bank and
    // never moves up or down.
    return att_sprite(BITMAP_ATT_BANK_POINTER, flags, next, 0, 0.0, nullptr);
}

constexpr IconElement att_symbol(u32 flags, ElementHeader** next) {
    return plain_icon(element_header(ELEMENT_ICON, BITMAP_ATT_SYMBOL, 49, 49, &attitude_header, next, nullptr, flags));
}

// att_chain is declared extern above so these records can take pointers into it before it is
// defined. Each record's next link comes from its own step.
constinit StaticElement att_face = static_element(element_header(
    ELEMENT_STATIC, BITMAP_ATT_FACE, 0, 0, &attitude_header, att_chain.after(ATT_FACE), nullptr, IMAGE_FLAGS_OVERLAY));
// The lit and unlit copies start with the same content and differ only in the lit flag. The gauge
// callback decides which of each pair is shown.
constinit SpriteElement att_ball_lit = att_ball(IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, att_chain.after(ATT_BALL_LIT));
constinit SpriteElement att_bank_pointer_lit =
    att_bank_pointer(IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, att_chain.after(ATT_BANK_POINTER_LIT));
constinit IconElement att_symbol_lit =
    att_symbol(IMAGE_FLAG_LIT | IMAGE_FLAGS_OVERLAY, att_chain.after(ATT_SYMBOL_LIT));
constinit SpriteElement att_ball_unlit = att_ball(IMAGE_FLAGS_OVERLAY, att_chain.after(ATT_BALL_UNLIT));
constinit SpriteElement att_bank_pointer_unlit =
    att_bank_pointer(IMAGE_FLAGS_OVERLAY, att_chain.after(ATT_BANK_POINTER_UNLIT));
constinit IconElement att_symbol_unlit = att_symbol(IMAGE_FLAGS_OVERLAY, att_chain.after(ATT_SYMBOL_UNLIT));
// The knob pivots at (30, 29) in its bitmap. Its variable is 0, so its reading comes only from
// att_knob_value.
constinit NeedleElement att_knob =
    needle_element(element_header(ELEMENT_NEEDLE, BITMAP_ATT_KNOB, 236, 239, &attitude_header,
                                  att_chain.after(ATT_KNOB), nullptr, IMAGE_FLAGS_MOVING, 30, 29),
                   0, att_knob_table, att_knob_value);

// The elements must follow AttitudeStep order, because the step lists at the end of the file pick
// elements by that position.
constinit ElementChain<ATT_STEP_COUNT> att_chain =
    element_chain(att_face, att_ball_lit, att_bank_pointer_lit, att_symbol_lit, att_ball_unlit,
                  att_bank_pointer_unlit, att_symbol_unlit, att_knob);

// ---- mouse areas -----------------------------------------------------------------

MouseRect att_mouse[] = {
    mouse_parent(0, 0, 0, 0, CURSOR_NONE, 0),
    mouse_child(181, 189, 48, 88, CURSOR_DECREASE, MOUSE_FLAG_CLICK, att_offset_decrease),
    mouse_child(229, 189, 48, 88, CURSOR_INCREASE, MOUSE_FLAG_CLICK, att_offset_increase),
    mouse_parent_end(),
    mouse_end(),
};

} // namespace

// The root slot is the chain's first link.
GaugeHeader attitude_header = {
    GAUGE_VERSION_700,  "attitude", att_chain.root_slot(), MODULE_LIFECYCLE, 0, 38, {}, att_mouse,
    att_gauge_callback, {},
};

namespace {

// ---- state -----------------------------------------------------------------------

constexpr i32 ATT_OFFSET_LIMIT = 5;
constexpr f64 ATT_PITCH_LIMIT = 40.0;

// This offset is shared by the ball, the knob and both mouse handlers. The handlers keep it within
// -5 to 5.
i32 att_pitch_offset = 0;
ModuleVar att_panel_lights = module_var(VAR_PANEL_LIGHTS);

// ---- callbacks -------------------------------------------------------------------

// The pitch is limited before the knob's offset is added: the ball spans -45 to 45.
f64 GAUGE_CALL att_pitch_value(ElementHeader* element) {
    // For example, a pitch of 52 with offset 3 gives 40 + 3 = 43. A pitch of -60 with offset -5
    // gives -45.
    const f64 pitch = reinterpret_cast<SpriteElement*>(element)->variable_y.value;
    if (pitch > ATT_PITCH_LIMIT) return ATT_PITCH_LIMIT + att_pitch_offset;
    if (pitch < -ATT_PITCH_LIMIT) return -ATT_PITCH_LIMIT + att_pitch_offset;
    return pitch + att_pitch_offset;
}

// The knob shows the bare offset, so each value hits one point of KNOB_POINTS exactly.
f64 GAUGE_CALL att_knob_value(ElementHeader*) { return att_pitch_offset; }

u32 GAUGE_CALL att_offset_increase(u32, u32) {
    // At 5 the click is ignored rather than wrapped.
    if (att_pitch_offset != ATT_OFFSET_LIMIT) ++att_pitch_offset;
    return 0;
}
u32 GAUGE_CALL att_offset_decrease(u32, u32) {
    if (att_pitch_offset != -ATT_OFFSET_LIMIT) --att_pitch_offset;
    return 0;
}

// The face and the knob are in neither list, so their visibility is never changed here.
constexpr u32 ATT_LIT_STEPS[] = {ATT_BALL_LIT, ATT_BANK_POINTER_LIT, ATT_SYMBOL_LIT};
constexpr u32 ATT_UNLIT_STEPS[] = {ATT_BALL_UNLIT, ATT_BANK_POINTER_UNLIT, ATT_SYMBOL_UNLIT};

void GAUGE_CALL att_gauge_callback(GaugeHeader* header, u32 service, u32) {
    // Every service other than the update is ignored.
    if (service != SERVICE_UPDATE) return;
    show_lit_or_unlit(root_of(header), panel_lights_on(att_panel_lights), ATT_LIT_STEPS, ATT_UNLIT_STEPS);
}

} // namespace
