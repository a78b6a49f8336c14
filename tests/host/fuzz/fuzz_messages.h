// What every refusal of a text file must look like, whatever the file held.
#pragma once

#include <cstdlib>
#include <string_view>

// One line of printable ASCII, short enough to read: damaged bytes come back escaped
// and cut, never whole.
inline void expect_short_printable(std::string_view message) {
    constexpr std::size_t LONGEST = 400;
    if (message.size() > LONGEST) std::abort();
    for (unsigned char c : message) {
        if (c < 0x20 || c >= 0x7F) std::abort();
    }
}
