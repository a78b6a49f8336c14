// RPM1_Indicator and RPM2_Indicator: rotation speed in per cent. Above 1000 rpm the scale
// steepens towards 105 per cent, which needle and readout reach together at 1715 rpm.
#include "engine_gauges.h"

inline constexpr u32 RPM_HELP_ID = 0xAB58;

// Where the dial reaches 105 per cent.
inline constexpr f64 RPM_FULL_SCALE = 1715;

namespace {
f64 GAUGE_CALL rpm_needle_value(ElementHeader* needle);
f64 GAUGE_CALL rpm_readout_value(ElementHeader* readout);

constexpr DialQuantity RPM_DIAL = {
    .face_bitmap = BITMAP_RPM_FACE,
    .calibration = dial_marks_0_to_120,
    .max_degrees_per_tick = 1,
    .readout_characters = 3,
    .help_id = RPM_HELP_ID,
    .needle_value = rpm_needle_value,
    .readout_value = rpm_readout_value,
};
} // namespace

constinit EngineDial rpm1_indicator = engine_dial(rpm1_indicator, "RPM1_Indicator", VAR_ENG1_RPM, RPM_DIAL);
constinit EngineDial rpm2_indicator = engine_dial(rpm2_indicator, "RPM2_Indicator", VAR_ENG2_RPM, RPM_DIAL);

namespace {
// Per cent for revolutions per minute, held at 105 above full scale.
f64 rpm(f64 revolutions) {
    if (!(revolutions > 1000)) return revolutions * 0.07000007000007;
    if (revolutions > RPM_FULL_SCALE) return 105;
    return (revolutions - 1000) * 0.04895122010916122 + 70;
}

f64 GAUGE_CALL rpm_needle_value(ElementHeader* needle) {
    return rpm(needle_input(needle));
}

f64 GAUGE_CALL rpm_readout_value(ElementHeader* readout) {
    return print_readout(readout, "%03d", rpm(readout_input(readout)));
}
} // namespace
