// Needle angles from calibration tables.
#pragma once

#include "elements.h"

#include <vector>

namespace calibration {

// A needle's calibration table read as the dial it was painted for.
//
// Every dial of the six modules runs clockwise in the order its table lists its points
// (ascending tables and the one descending table alike), so between two neighbouring
// entries the needle turns clockwise from the earlier point's direction to the later
// one's. A dial whose points come back round to within half of its last step of its
// first point goes round (the clock's hands, the altimeter's hundreds pointer): beyond
// its last entry the needle turns on at the last step's rate across the gap, reaches the
// first point after a whole turn and goes on round; values below the first entry count
// back the same way. Any other dial is a scale with stops: beyond either end the needle
// rests at that end.
//
// Without a table the value is the angle itself, degrees clockwise, going round.
class NeedleDial {
public:
    NeedleDial() = default;
    // `count` entries of `table` about the needle's position; a NULL table or a count of
    // 0 is a dial without a table.
    NeedleDial(const ElementHeader& needle, const NonlinearityEntry* table, u32 count);

    // Degrees clockwise from the face's +x axis. On a scale with stops the angle grows
    // along the table without wrapping, so the way between two angles is the way the
    // needle sweeps. NaN rests at the first entry (0 without a table).
    double angle(double value) const;

    // Moves `shown` towards `target` by at most |limit| degrees (0: no limit): along the
    // scale on a dial with stops, the shorter way round on a dial that goes round.
    double limit_turn(double shown, double target, i32 limit) const;

    bool goes_round() const { return goes_round_; }

private:
    // Entries in table order: their values counted from the first entry in the table's
    // own direction (so they never fall), and their unwrapped clockwise directions.
    std::vector<double> units_;
    std::vector<double> angles_;
    double first_value_ = 0;
    double direction_ = 1;   // +1 for an ascending table, -1 for a descending one
    bool goes_round_ = true; // without a table
    double period_ = 0;      // table units of a whole turn, on a dial that goes round
};

} // namespace calibration
