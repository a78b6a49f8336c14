// The attitude director indicator "mvx3": the steps of its element chain, root first, by
// which the gauge callback shows one of two sets of artwork and raises warning elements.
#pragma once

#include "gauge.h"

enum AdiStep : u32 {
    STEP_FACE,
    STEP_DH_LAMP, // belongs to neither set
    // The unlit set.
    STEP_COURSE_POINTER,
    STEP_GLIDESLOPE_SCALE,
    STEP_GLIDESLOPE_POINTER,
    STEP_RADIO_TAPE,
    STEP_TAPE_MARKER,
    STEP_BALL,
    STEP_SPHERE,
    STEP_BANK_POINTER,
    STEP_COMMAND_BARS,
    STEP_RADIO_FLAG,
    STEP_GLIDESLOPE_FLAG,
    STEP_GYRO_FLAG,
    STEP_SHUTTER,
    STEP_LOWER_SCALE,
    STEP_BEZEL,
    // The lit set. Its ball and lower scale carry no lit flag; the tube has no unlit twin.
    STEP_COURSE_POINTER_LIT,
    STEP_GLIDESLOPE_SCALE_LIT,
    STEP_GLIDESLOPE_POINTER_LIT,
    STEP_RADIO_TAPE_LIT,
    STEP_TAPE_MARKER_LIT,
    STEP_TUBE_LIT,
    STEP_BALL_LIT,
    STEP_SPHERE_LIT,
    STEP_BANK_POINTER_LIT,
    STEP_COMMAND_BARS_LIT,
    STEP_RADIO_FLAG_LIT,
    STEP_GLIDESLOPE_FLAG_LIT,
    STEP_GYRO_FLAG_LIT,
    STEP_SHUTTER_LIT,
    STEP_LOWER_SCALE_LIT,
    STEP_BEZEL_LIT,
    ADI_STEP_COUNT
};

// From the ball on, behind the lit tube, a lit part sits this many steps after its twin.
inline constexpr u32 ADI_LIT_TWIN_OFFSET = STEP_BALL_LIT - STEP_BALL;
static_assert(STEP_BEZEL_LIT - STEP_BEZEL == ADI_LIT_TWIN_OFFSET);
