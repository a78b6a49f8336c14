/*
 * Makes text printable inside double quotes. Quote and backslash get a backslash before them, and
 * other bytes outside printable ASCII become \xHH in upper-case hex.
 */
#include "quoted_text.h"

namespace text {

std::string escaped(std::string_view text, std::size_t longest) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Cuts off after longest input bytes, so "abcdef" with longest 3 gives abc... The output
        // can still be longer than longest, because escapes expand.
        if (i == longest) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string quoted(std::string_view text, std::size_t longest) { return "\"" + escaped(text, longest) + "\""; }

} // namespace text
