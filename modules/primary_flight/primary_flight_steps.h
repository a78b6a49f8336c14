// The steps of the five primary flight instruments' element chains, root first, by which
// their gauge callbacks show the lit or the unlit copy of each part.
#pragma once

#include "gauge.h"

enum VsiStep : u32 {
    VSI_FACE,
    VSI_LIT_OVERLAY,
    VSI_NEEDLE_LIT,
    VSI_NEEDLE_UNLIT,
    VSI_CRACKED_DIAL,
    VSI_STEP_COUNT
};

// One white and one yellow needle per speed bug: yellow marks the selected bug.
enum AsiStep : u32 {
    ASI_FACE,
    ASI_LIT_OVERLAY,
    ASI_NEEDLE_LIT,
    ASI_NEEDLE_UNLIT,
    ASI_WHITE_BUG3_LIT,
    ASI_WHITE_BUG3_UNLIT,
    ASI_WHITE_BUG2_LIT,
    ASI_WHITE_BUG2_UNLIT,
    ASI_WHITE_BUG1_LIT,
    ASI_WHITE_BUG1_UNLIT,
    ASI_YELLOW_BUG3_LIT,
    ASI_YELLOW_BUG3_UNLIT,
    ASI_YELLOW_BUG2_LIT,
    ASI_YELLOW_BUG2_UNLIT,
    ASI_YELLOW_BUG1_LIT,
    ASI_YELLOW_BUG1_UNLIT,
    ASI_MAX_SPEED_LIT,
    ASI_MAX_SPEED_UNLIT,
    ASI_STEP_COUNT
};

enum AltStep : u32 {
    ALT_FACE,
    ALT_OVERLAY_LIT,
    ALT_OVERLAY_UNLIT,
    ALT_TEN_THOUSANDS_LIT,
    ALT_TEN_THOUSANDS_UNLIT,
    ALT_THOUSANDS_LIT,
    ALT_THOUSANDS_UNLIT,
    ALT_HUNDREDS_LIT,
    ALT_HUNDREDS_UNLIT,
    ALT_MILLIBARS_LIT,
    ALT_MILLIBARS_UNLIT,
    ALT_INCHES_LIT,
    ALT_INCHES_UNLIT,
    ALT_POINTER_LIT,
    ALT_POINTER_UNLIT,
    ALT_STEP_COUNT
};

enum ClockStep : u32 {
    CLOCK_FACE,
    CLOCK_OVERLAY_LIT,
    CLOCK_OVERLAY_UNLIT,
    CLOCK_HOUR_LIT,
    CLOCK_HOUR_UNLIT,
    CLOCK_MINUTE_LIT,
    CLOCK_MINUTE_UNLIT,
    CLOCK_SECOND_LIT,
    CLOCK_SECOND_UNLIT,
    CLOCK_STEP_COUNT
};

enum AttitudeStep : u32 {
    ATT_FACE,
    ATT_BALL_LIT,
    ATT_BANK_POINTER_LIT,
    ATT_SYMBOL_LIT,
    ATT_BALL_UNLIT,
    ATT_BANK_POINTER_UNLIT,
    ATT_SYMBOL_UNLIT,
    ATT_KNOB,
    ATT_STEP_COUNT
};
