// A number as text with two decimals, as C's "%.2f" writes it (correctly rounded, ties to
// even; "nan", "inf" and a minus sign as the value's sign bit says), without the C
// library's formatter: the MinGW runtime's is built for a later processor than the
// simulators run on, and the system's own writes other text for NaN and infinities.
#pragma once

#include <cstddef>

// Writes at most `capacity` - 1 characters and a terminating NUL, as snprintf does.
void format_two_decimals(double value, char* text, std::size_t capacity);
