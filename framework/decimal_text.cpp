#include "decimal_text.h"

#include <bit>
#include <cstdint>

namespace {

// A whole number up to a double's largest value times 100, in 16-bit digits, least
// significant first: dividing by 10000 needs only 32-bit arithmetic, which every x86 has.
class WholeNumber {
public:
    explicit WholeNumber(std::uint64_t value) {
        for (; value != 0; value >>= 16) limbs_[count_++] = static_cast<std::uint32_t>(value & 0xFFFF);
    }
    void shift_left(int bits) {
        for (; bits > 0; --bits) {
            std::uint32_t carry = 0;
            for (int i = 0; i < count_; ++i) {
                const std::uint32_t doubled = (limbs_[i] << 1) | carry;
                limbs_[i] = doubled & 0xFFFF;
                carry = doubled >> 16;
            }
            if (carry != 0) limbs_[count_++] = carry;
        }
    }
    bool zero() const { return count_ == 0; }
    // Divides by 10000 and returns the remainder.
    std::uint32_t divide_by_10000() {
        std::uint32_t remainder = 0;
        for (int i = count_ - 1; i >= 0; --i) {
            const std::uint32_t part = (remainder << 16) | limbs_[i];
            limbs_[i] = part / 10000;
            remainder = part % 10000;
        }
        while (count_ > 0 && limbs_[count_ - 1] == 0) --count_;
        return remainder;
    }

private:
    // 2^53 x 100 x 2^971 needs 1031 bits.
    std::uint32_t limbs_[66] = {};
    int count_ = 0;
};

void write_cut(const char* text, int length, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t written = 0;
    for (; written + 1 < capacity && written < static_cast<std::size_t>(length); ++written) out[written] = text[written];
    out[written] = '\0';
}

} // namespace

void format_two_decimals(double value, char* text, std::size_t capacity) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent_bits = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    // 309 integer digits at most, the point, two decimals, a sign and the terminator.
    char buffer[320];
    char* end = buffer + sizeof buffer;
    char* start = end;
    if (exponent_bits == 0x7FF) {
        const char* word = mantissa != 0 ? "nan" : "inf";
        for (int i = 2; i >= 0; --i) *--start = word[i];
    } else {
        if (exponent_bits != 0) mantissa |= std::uint64_t{1} << 52;
        const int exponent = (exponent_bits != 0 ? exponent_bits : 1) - 1075; // value = mantissa x 2^exponent
        const std::uint64_t hundredths = mantissa * 100; // below 2^60
        WholeNumber rounded(0);
        if (exponent >= 0) {
            rounded = WholeNumber(hundredths);
            rounded.shift_left(exponent);
        } else if (exponent > -62) {
            // The exact quotient by 2^-exponent, rounded to nearest, ties to even.
            const int shift = -exponent;
            std::uint64_t whole = hundredths >> shift;
            const std::uint64_t rest = hundredths & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
            rounded = WholeNumber(whole);
        } // else below 2^-2 hundredths: rounds to 0
        int digits = 0;
        do {
            std::uint32_t group = rounded.divide_by_10000();
            for (int i = 0; i < 4; ++i, group /= 10) {
                *--start = static_cast<char>('0' + group % 10);
                if (++digits == 2) *--start = '.';
            }
        } while (!rounded.zero());
        // No leading zeros but the one before the point.
        while (*start == '0' && start[1] != '.') ++start;
    }
    if (negative) *--start = '-';
    write_cut(start, static_cast<int>(end - start), text, capacity);
}
