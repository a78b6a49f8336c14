/*
 * Finds where a needle points from the gauge's own calibration table. table_of reads the table
 * from the record layout the gauge's version uses; mark_for turns a value into a direction and
 * radius by interpolating between table points; value_pointed_at inverts that by sampling values
 * and keeping the nearest direction.
 */
#include "dial_marks.h"

#include "reading.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace readback {

namespace {
// The records are packed: their fields are read by value.
std::pair<const NonlinearityEntry*, u32> table_of(const host::ElementState& needle) {
    const NonlinearityEntry* table = nullptr;
    u32 count = 0;
    if (needle.element->gauge->version == GAUGE_VERSION_610) {
        const auto* record = reinterpret_cast<const NeedleElement610*>(needle.element);
        table = record->calibration;
        count = record->calibration_count;
    } else {
        const auto* record = reinterpret_cast<const NeedleElement*>(needle.element);
        table = record->calibration;
        count = record->calibration_count;
    }
    return {table, count};
}
} // namespace

Mark mark_for(const host::ElementState& needle, Expect expect) {
    const auto [table, count] = table_of(needle);
    const double pivot_x = needle.element->position_x, pivot_y = needle.element->position_y;
    auto towards = [&](u32 i) {
        const double dx = table[i].x - pivot_x, dy = table[i].y - pivot_y;
        // Screen y grows downward, so atan2(dx, -dy) is clockwise from up: a point right of the
        // pivot gives 90, one above gives 0; adding 360 before fmod keeps the result in [0, 360).
        return Mark{std::fmod(std::atan2(dx, -dy) * 180 / std::numbers::pi + 360, 360), std::hypot(dx, dy)};
    };
    if (expect.kind == Expect::TURN_FROM_ZERO) {
        const Mark zero = towards(0);
        // Only the first table point is used: 0.25 of a turn from a zero mark at 350 gives 80.
        return {std::fmod(zero.degrees + expect.value * 360, 360), zero.radius};
    }
    // Sense is -1 for a falling table, so the comparisons serve both directions; values before the
    // first entry give the first point, past the last the last point.
    const double sense = table[count - 1].value < table[0].value ? -1 : 1;
    if ((expect.value - table[0].value) * sense <= 0) return towards(0);
    for (u32 i = 1; i < count; ++i) {
        if ((expect.value - table[i].value) * sense > 0) continue;
        const Mark from = towards(i - 1), to = towards(i);
        const double t = (expect.value - table[i - 1].value) / (table[i].value - table[i - 1].value);
        // The turn is taken clockwise modulo 360, so interpolation crosses up: from 350 to 10 the
        // turn is 20, and t = 0.5 gives 0.
        const double turn = std::fmod(to.degrees - from.degrees + 360, 360);
        return {std::fmod(from.degrees + t * turn, 360), from.radius + t * (to.radius - from.radius)};
    }
    return towards(count - 1);
}

double value_pointed_at(const host::ElementState& needle, double degrees) {
    const auto [table, count] = table_of(needle);
    const double first = table[0].value, last = table[count - 1].value;
    // Samples 4001 evenly spaced values from first to last; on equal distances the earliest value
    // wins.
    constexpr int STEPS = 4000;
    double best = first, least = 360;
    for (int i = 0; i <= STEPS; ++i) {
        const double value = first + (last - first) * i / STEPS;
        const double off = angle_between(mark_for(needle, at(value)).degrees, degrees);
        if (off < least) least = off, best = value;
    }
    return best;
}

} // namespace readback
