// Cruise in light turbulence, for benchmarks: every variable a needle shows swings smoothly
// about its cruise value, a few times a second at the most, so that at every update every
// needle moves a little.
#pragma once

#include <cmath>
#include <string>
#include <vector>

struct Swing {
    const char* variable;
    double centre, spread, hertz;
};

inline constexpr Swing CRUISE_TURBULENCE[] = {
    {"VAR_AIRSPEED", 185, 3, 0.7},          {"VAR_INDICATED_ALTITUDE", 8500, 30, 0.4},    {"VAR_VERTICAL_SPEED", 0, 300, 0.9},
    {"VAR_ATTITUDE_PITCH", -2, 1, 0.6},     {"VAR_ATTITUDE_BANK", 0, 3, 0.5},             {"VAR_GYRO_HEADING", 90, 2, 0.3},
    {"VAR_COMPASS_HEADING", 90, 3, 0.35},   {"VAR_ALTITUDE", 2600, 10, 0.4},              {"VAR_NAV1_COURSE_DEVIATION", 0, 20, 0.2},
    {"VAR_NAV1_GLIDESLOPE_DEVIATION", 0, 20, 0.25}, {"VAR_SLIP_BALL", 0, 20, 0.8},        {"VAR_ENG1_TORQUE", 0.72, 0.02, 0.5},
    {"VAR_ENG2_TORQUE", 0.71, 0.02, 0.55},  {"VAR_ENG1_ITT", 1900, 20, 0.3},              {"VAR_ENG2_ITT", 1890, 20, 0.33},
    {"VAR_ENG1_RPM", 1600, 15, 0.6},        {"VAR_ENG2_RPM", 1600, 15, 0.65},             {"VAR_ENG1_FUEL_FLOW", 850, 20, 0.4},
    {"VAR_ENG2_FUEL_FLOW", 840, 20, 0.45},  {"VAR_ENG1_OIL_LEFT_SCALE", 14000, 300, 0.3}, {"VAR_ENG2_OIL_LEFT_SCALE", 14000, 300, 0.35},
    {"VAR_ENG1_OIL_RIGHT_SCALE", 800, 20, 0.2}, {"VAR_ENG2_OIL_RIGHT_SCALE", 800, 20, 0.25}, {"VAR_FT_VALUE", 15, 2, 0.3},
    {"VAR_AMBIENT_TEMPERATURE", 0.02, 0.01, 0.2},
};

// Besides the swinging ones: powered, on the glideslope and flying TO the station.
inline constexpr std::pair<const char*, double> CRUISE_STEADY[] = {
    {"VAR_INSTRUMENT_POWER", 1}, {"VAR_NAV1_GLIDESLOPE_STATUS", 1}, {"VAR_NAV1_TO_FROM", 1}, {"VAR_BARO_SETTING_MB", 1013.25},
};

// Every variable's value `seconds` into the cruise.
inline std::vector<std::pair<const char*, double>> cruise_at(double seconds) {
    std::vector<std::pair<const char*, double>> values(std::begin(CRUISE_STEADY), std::end(CRUISE_STEADY));
    for (const Swing& swing : CRUISE_TURBULENCE) {
        values.push_back({swing.variable, swing.centre + swing.spread * std::sin(2 * 3.141592653589793 * swing.hertz * seconds + swing.centre)});
    }
    return values;
}
