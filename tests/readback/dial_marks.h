// Where a dial's marks are, from the module's own calibration table: the table points are
// the dial's marks (a needle showing an entry's value points at its point), and between
// two marks the scale runs evenly, clockwise.
#pragma once

#include "element_state.h"

namespace readback {

struct Expect {
    enum Kind { TABLE_VALUE, TURN_FROM_ZERO } kind;
    double value; // the value on the dial, or the fraction of a whole turn from the first mark
};
inline Expect at(double value) { return {Expect::TABLE_VALUE, value}; }
inline Expect turned(double fraction) { return {Expect::TURN_FROM_ZERO, fraction}; }

struct Mark {
    double degrees; // clockwise from straight up
    double radius;  // of the scale there
};

// The mark a needle showing the expected value points at, seen from its pivot.
Mark mark_for(const host::ElementState& needle, Expect expect);

// The value on the dial between its first and last marks whose mark lies nearest the
// direction `degrees` (clockwise from up): what a needle pointing there reads.
double value_pointed_at(const host::ElementState& needle, double degrees);

} // namespace readback
