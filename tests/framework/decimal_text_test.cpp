// The readouts' two-decimal text against the C library's "%.2f", which it replaces in the
// modules: every kind of double, ties, the sign of zero, and the cut at the buffer's end.
// How a NaN's sign is spelled the C standard leaves to the library: ours shows it, as
// glibc does (MinGW's printf does not).
#include "decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printed(double value, std::size_t capacity = 400) {
    char text[400];
    std::snprintf(text, capacity, "%.2f", value);
    return text;
}

std::string formatted(double value, std::size_t capacity = 400) {
    char text[400];
    format_two_decimals(value, text, capacity);
    return text;
}

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Named {
    const char* name;
    double value;
};

class DecimalText : public ::testing::TestWithParam<Named> {};

TEST_P(DecimalText, WritesWhatPrintfWrites) {
    EXPECT_EQ(formatted(GetParam().value), printed(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecimalText,
    ::testing::Values(Named{"standard_setting", 1013.25 * 0.0009869232667160128 * 29.92}, Named{"zero", 0.0},
                      Named{"negative_zero", -0.0}, Named{"rounds_to_negative_zero", -0.001},
                      Named{"tie_down_to_even", 0.125}, Named{"tie_up_to_even", 0.375}, Named{"just_below_a_tie", 2.675},
                      Named{"carries_into_the_integer", 9.995}, Named{"carries_a_new_digit", 99.999},
                      Named{"smallest_subnormal", std::numeric_limits<double>::denorm_min()}, Named{"below_a_hundredth", 0.004},
                      Named{"beyond_the_exact_integers", 9007199254740993.0}, Named{"huge", 1e300},
                      Named{"largest", std::numeric_limits<double>::max()}, Named{"negative_huge", -1e30},
                      Named{"infinity", INF}, Named{"negative_infinity", -INF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalTextNaN, ShowsItsSign) {
    EXPECT_EQ(formatted(NaN), "nan");
    EXPECT_EQ(formatted(-NaN), "-nan");
    EXPECT_EQ(formatted(-NaN, 3), "-n");
}

// Doubles of every exponent (NaN bit patterns but for their sign: above), and values a
// hundredth or half a hundredth from a tie, all written as printf writes them.
TEST(DecimalTextSweep, AgreesWithPrintfOverEveryExponent) {
    std::mt19937_64 random(23);
    int differing = 0;
    for (int i = 0; i < 100000; ++i) {
        const double pattern = std::bit_cast<double>(random());
        const double any = std::isnan(pattern) ? std::abs(pattern) : pattern;
        const double scaled = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 100);
        for (double value : {any, scaled, std::round(scaled * 200) / 200, -std::round(scaled * 100) / 100}) {
            if (formatted(value) != printed(value) && ++differing <= 5) ADD_FAILURE() << std::hexfloat << value << ": " << formatted(value) << " vs " << printed(value);
        }
    }
}

// As snprintf, at most capacity - 1 characters and the terminator; nothing at all for 0.
TEST(DecimalTextSweep, CutsAtTheBufferEndAsSnprintfDoes) {
    for (std::size_t capacity = 1; capacity <= 9; ++capacity) {
        EXPECT_EQ(formatted(-1234.567, capacity), printed(-1234.567, capacity)) << capacity;
        EXPECT_EQ(formatted(-INF, capacity), printed(-INF, capacity)) << capacity;
    }
    char untouched[2] = {'x', '\0'};
    format_two_decimals(1.0, untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

} // namespace
