// The whiskey compass "magrel": the steps of its element chain, root first, by which the
// gauge callback shows the lit or the unlit face and card.
#pragma once

#include "gauge.h"

enum CompassStep : u32 {
    STEP_FACE,
    STEP_LIT_FACE,
    STEP_LIT_CARD,
    STEP_CARD,
    COMPASS_STEP_COUNT
};
