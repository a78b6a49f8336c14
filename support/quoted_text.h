// Text from outside (a damaged file, a command line) shown back in a message: escaped so
// that it cannot garble a terminal, and short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The text with every byte outside printable ASCII, the quote and the backslash escaped
// (\xNN, \", \\), cut after at most `longest` characters of the result, with "..." after
// when it was longer.
std::string escaped(std::string_view text, std::size_t longest = 60);
// The same in double quotes.
std::string quoted(std::string_view text, std::size_t longest = 60);

} // namespace text
