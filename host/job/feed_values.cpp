/*
 * Checks and bounds the values every feed hands the host. A fixed table lists the bounded
 * variables, each with its ends and whether it wraps round. within_range uses that table to clamp
 * or wrap a value that value_problem has already found finite, and settable_variable and the
 * refusal helpers build what a feed returns when it rejects a name or a packet.
 */
#include "feed_values.h"

#include "sim_state.h"

#include <algorithm>
#include <cmath>

namespace feed {

namespace {

struct RangeRow {
    u32 id;
    VariableRange range;
};

// Equal to MAX_VALUE, so a row using it bounds only the low end: value_problem already refuses
// anything beyond it.
constexpr double NO_LIMIT = MAX_VALUE;

constexpr RangeRow RANGES[] = {
    {VAR_CLOCK_HOUR, {0, 23, false}},
    {VAR_CLOCK_MINUTE, {0, 59, false}},
    {VAR_CLOCK_SECOND, {0, 59, false}},
    {VAR_PANEL_LIGHTS, {0, 1, false}},
    {VAR_NAV1_COURSE_DEVIATION, {-127, 127, false}},
    {VAR_NAV1_GLIDESLOPE_DEVIATION, {-127, 127, false}},
    {VAR_NAV1_TO_FROM, {0, 2, false}},
    {VAR_NAV1_GLIDESLOPE_STATUS, {0, 1, false}},
    {VAR_NAV1_COURSE, {0, 360, true}},
    {VAR_AIRSPEED, {0, NO_LIMIT, false}},
    {VAR_SLIP_BALL, {-127, 127, false}},
    {VAR_BARO_SETTING_MB, {host::BARO_MIN_MB, host::BARO_MAX_MB, false}},
    {VAR_ATTITUDE_PITCH, {-90, 90, false}},
    {VAR_ATTITUDE_BANK, {-180, 180, true}},
    {VAR_GYRO_HEADING, {0, 360, true}},
    {VAR_COMPASS_HEADING, {0, 360, true}},
    {VAR_HEADING_BUG, {0, 360, true}},
    {VAR_FT_VALUE, {-25, 55, false}},
    {VAR_ENG1_OIL_LEFT_SCALE, {0, 20000, false}},
    {VAR_ENG2_OIL_LEFT_SCALE, {0, 20000, false}},
    {VAR_ENG1_TORQUE, {0, NO_LIMIT, false}},
    {VAR_ENG1_FUEL_FLOW, {0, NO_LIMIT, false}},
    {VAR_ENG2_TORQUE, {0, NO_LIMIT, false}},
    {VAR_ENG2_FUEL_FLOW, {0, NO_LIMIT, false}},
    {VAR_ENG1_RPM, {0, NO_LIMIT, false}},
    {VAR_ENG2_RPM, {0, NO_LIMIT, false}},
    {VAR_INSTRUMENT_POWER, {0, 1, false}},
};

} // namespace

Reading refused(std::string error) { return {{}, std::move(error)}; }

Reading too_long(std::size_t size) {
    return refused("packet of " + std::to_string(size) + " bytes, more than the " + std::to_string(MAX_PACKET_BYTES) + " taken");
}

const SimVarInfo* settable_variable(std::string_view name) {
    const std::string text(name);
    const SimVarInfo* info = find_simvar(text.c_str());
    // Every catalogue name resolves except the tick counter's, which is refused just like an
    // unknown name.
    return info != nullptr && info->id != VAR_TICK_COUNT ? info : nullptr;
}

std::string value_problem(double value) {
    if (!std::isfinite(value)) return "not a finite number";
    if (std::abs(value) > MAX_VALUE) return "beyond any instrument's reach";
    return {};
}

const VariableRange* range_of(u32 id) {
    // Linear search on the id projection; the first row with a matching id wins.
    const auto* row = std::ranges::find(RANGES, id, &RangeRow::id);
    return row == std::end(RANGES) ? nullptr : &row->range;
}

double within_range(u32 id, double value) {
    const VariableRange* range = range_of(id);
    if (range == nullptr) return value;
    // Held at the ends: a pitch of 95 becomes 90.
    if (!range->goes_round) return std::clamp(value, range->lowest, range->highest);
    const double span = range->highest - range->lowest;
    // Example with the bank range [-180, 180): 190 gives fmod(370, 360) = 10, so -180 + 10 = -170;
    // -190 gives fmod(-10, 360) = -10, lifted to 350, so 170.
    const double turned = std::fmod(value - range->lowest, span);
    // fmod keeps the sign of the value; a result that rounds up to the span is the start again.
    const double inside = turned < 0 ? turned + span : turned;
    return range->lowest + (inside >= span ? 0.0 : inside);
}

} // namespace feed
