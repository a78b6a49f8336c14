/*
 * Implements the Windows-style formatter. wvsprintfA walks the format string and parses each
 * conversion's flags, width, precision and size into a Conversion. It then hands digits or text to
 * put_number or put_text, which pad through an Output. Output keeps at most WSPRINTF_LIMIT
 * characters and records whether any were dropped. finish must come last, to write the NUL and
 * pick the return value.
 */
#include "windows_services.h"

#include <cstdint>
#include <cstring>

namespace {

struct Conversion {
    bool left = false;
    bool zero = false;
    int width = 0;
    // -1 means no precision was given: put_text then takes the whole string, and put_number adds
    // no leading zeros.
    int precision = -1;
    bool long_size = false;
};

class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void put(char c) {
        // Characters past the limit are dropped but flagged, so length_ never exceeds
        // WSPRINTF_LIMIT and finish's NUL lands within a 1024-byte buffer.
        if (length_ < WSPRINTF_LIMIT) buffer_[length_++] = c;
        else cut_ = true;
    }
    void pad(int count, char c) {
        for (int i = 0; i < count; ++i) put(c);
    }
    // A cut output reports the whole buffer, its NUL included, as the system's does.
    int finish() {
        buffer_[length_] = '\0';
        return cut_ ? WSPRINTF_LIMIT + 1 : length_;
    }

private:
    char* buffer_;
    int length_ = 0;
    bool cut_ = false;
};

// Writes `digits` (with an optional sign) honouring width, zero padding and precision.
void put_number(Output& out, const Conversion& conversion, bool negative, const char* digits, int digit_count) {
    // For -42 with width 6 and precision 4: zeros is 2, body is 5 and fill is 1, giving " -0042".
    int zeros = conversion.precision > digit_count ? conversion.precision - digit_count : 0;
    int body = digit_count + zeros + (negative ? 1 : 0);
    int fill = conversion.width > body ? conversion.width - body : 0;
    if (!conversion.left && !conversion.zero) out.pad(fill, ' ');
    if (negative) out.put('-');
    // Zero fill follows the sign, so -7 under %04d prints "-007".
    if (!conversion.left && conversion.zero) out.pad(fill, '0');
    out.pad(zeros, '0');
    for (int i = 0; i < digit_count; ++i) out.put(digits[i]);
    if (conversion.left) out.pad(fill, ' ');
}

int to_digits(std::uint32_t value, unsigned base, bool upper, char* digits) {
    // Sixteen places are enough, since a 32-bit value has at most 10 decimal or 8 hex digits.
    char reversed[16];
    int count = 0;
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        reversed[count++] = alphabet[value % base];
        value /= base;
    } while (value != 0);
    for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
    return count;
}

void put_text(Output& out, const Conversion& conversion, const char* text) {
    if (text == nullptr) text = "(null)";
    // Precision caps the characters taken, so %.3s of "abcdef" prints "abc".
    int length = 0;
    while (text[length] != '\0' && (conversion.precision < 0 || length < conversion.precision)) ++length;
    int fill = conversion.width > length ? conversion.width - length : 0;
    // The 0 flag pads strings with zeros too, but only on the left.
    if (!conversion.left) out.pad(fill, conversion.zero ? '0' : ' ');
    for (int i = 0; i < length; ++i) out.put(text[i]);
    if (conversion.left) out.pad(fill, ' ');
}

} // namespace

PLATFORM_API int wvsprintfA(char* buffer, const char* format, va_list arguments) {
    Output out(buffer);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        Conversion conversion;
        ++p;
        // Flags may repeat in any order, and '#', '+' and space are skipped. The width and
        // precision loops below stop growing at WSPRINTF_LIMIT and skip the remaining digits, so
        // long runs of digits cannot overflow.
        for (;; ++p) {
            if (*p == '-') conversion.left = true;
            else if (*p == '0') conversion.zero = true;
            else if (*p == '#' || *p == '+' || *p == ' ') continue;
            else break;
        }
        while (*p >= '0' && *p <= '9' && conversion.width < WSPRINTF_LIMIT) conversion.width = conversion.width * 10 + (*p++ - '0');
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            conversion.precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9' && conversion.precision < WSPRINTF_LIMIT) conversion.precision = conversion.precision * 10 + (*p++ - '0');
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'l' || *p == 'h') {
            // long_size is recorded, but every integer conversion below reads 32 bits either way.
            conversion.long_size = *p == 'l';
            ++p;
        }
        char digits[16];
        switch (*p) {
        case 'd':
        case 'i': {
            std::int32_t value = va_arg(arguments, std::int32_t);
            // Negating in unsigned arithmetic gives 2147483648 for the most negative value without
            // signed overflow.
            std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
            put_number(out, conversion, value < 0, digits, to_digits(magnitude, 10, false, digits));
            break;
        }
        case 'u':
            put_number(out, conversion, false, digits, to_digits(va_arg(arguments, std::uint32_t), 10, false, digits));
            break;
        case 'x':
        case 'X':
            put_number(out, conversion, false, digits, to_digits(va_arg(arguments, std::uint32_t), 16, *p == 'X', digits));
            break;
        case 'c': {
            // A char passed through varargs arrives promoted to int, so it is read as int.
            char text[2] = {static_cast<char>(va_arg(arguments, int)), '\0'};
            put_text(out, conversion, text);
            break;
        }
        case 's':
            put_text(out, conversion, va_arg(arguments, const char*));
            break;
        // A format ending right after '%' or its flags stops here, before the loop's ++p could
        // step past the NUL.
        case '\0':
            return out.finish();
        default: // %% and unknown conversions print the character itself
            out.put(*p);
            break;
        }
    }
    return out.finish();
}

PLATFORM_API int wsprintfA(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int written = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    return written;
}
