/*
 * Turns a needle's calibration table into a dial that maps values to angles, and limits how far a
 * shown angle may move in one call. The constructor stores each entry's value counted from the
 * first entry and its unwrapped clockwise direction, then decides once whether the dial goes
 * round. angle() and limit_turn() only read that stored state.
 */
#include "calibration.h"

#include <cmath>
#include <numbers>

namespace calibration {

namespace {

// Degrees from the needle's pivot to the entry's point, taken from atan2, so the result is in
// (-180, 180].
double direction(const ElementHeader& needle, const NonlinearityEntry& entry) {
    const double dx = entry.x - needle.position_x;
    const double dy = entry.y - needle.position_y;
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// The clockwise turn from a to b, in [0, 360).
double clockwise(double from, double to) {
    const double turn = std::fmod(to - from, 360.0);
    return turn < 0 ? turn + 360.0 : turn;
}

// The signed shorter turn from a to b, in (-180, 180].
double shorter(double from, double to) {
    double turn = std::fmod(to - from, 360.0);
    if (turn > 180.0) turn -= 360.0;
    if (turn <= -180.0) turn += 360.0;
    return turn;
}

double between(double from, double to, double t) { return from + t * (to - from); }

} // namespace

NeedleDial::NeedleDial(const ElementHeader& needle, const NonlinearityEntry* table, u32 count) {
    if (table == nullptr || count == 0) return;
    first_value_ = table[0].value;
    direction_ = table[count - 1].value < table[0].value ? -1.0 : 1.0;
    units_.reserve(count);
    angles_.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        units_.push_back((table[i].value - first_value_) * direction_);
        const double here = direction(needle, table[i]);
        // Adds the clockwise turn from the previous angle, so the angles never fall and may pass
        // 180: from 170, a point at -170 is a turn of 20, giving 190.
        angles_.push_back(i == 0 ? here : angles_.back() + clockwise(angles_.back(), here));
    }
    goes_round_ = false;
    if (count < 2) return;
    const double sweep = angles_.back() - angles_.front();
    const double gap = 360.0 - sweep;
    const double last_step = angles_[count - 1] - angles_[count - 2];
    const double last_span = units_[count - 1] - units_[count - 2];
    // The dial goes round only when the uncovered gap is under half the last step and that step
    // covers some value: a sweep of 330 with a last step of 90 leaves a gap of 30, which is under
    // 45.
    if (!(gap > 0 && gap < last_step / 2 && last_span > 0)) return;
    goes_round_ = true;
    // The gap is valued at the last step's rate: with last units 10 and last span 3, a gap of 30
    // over a step of 90 gives a period of 11.
    period_ = units_.back() + gap * last_span / last_step;
}

double NeedleDial::angle(double value) const {
    if (angles_.empty()) return std::isfinite(value) ? std::fmod(value, 360.0) : 0.0;
    double unit = (value - first_value_) * direction_;
    if (std::isnan(unit)) return angles_.front();
    if (goes_round_) {
        if (!std::isfinite(unit)) return angles_.front();
        unit = std::fmod(unit, period_);
        if (unit < 0) unit += period_;
        if (unit > units_.back()) { // across the gap, back to the first point a turn on
            return between(angles_.back(), angles_.front() + 360.0, (unit - units_.back()) / (period_ - units_.back()));
        }
    }
    if (unit <= units_.front()) return angles_.front();
    for (std::size_t i = 1; i < units_.size(); ++i) {
        if (unit < units_[i]) {
            const double span = units_[i] - units_[i - 1];
            return between(angles_[i - 1], angles_[i], span > 0 ? (unit - units_[i - 1]) / span : 1.0);
        }
    }
    return angles_.back();
}

double NeedleDial::limit_turn(double shown, double target, i32 limit) const {
    if (limit == 0) return target;
    const double step = std::abs(static_cast<double>(limit));
    const double turn = goes_round_ ? shorter(shown, target) : target - shown;
    // A limit of -5 acts as 5: on a round dial, a shown angle of 350 and a target of 10 make a
    // turn of 20, which is cut to 355.
    if (!(std::abs(turn) > step)) return shown + turn;
    return shown + (turn > 0 ? step : -step);
}

} // namespace calibration
