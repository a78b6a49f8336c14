/*
 * Escapes the text one byte at a time and checks the length limit before each piece is added, so
 * an escape is never split. quoted only wraps that result in double quotes.
 */
#include "quoted_text.h"

namespace text {

std::string escaped(std::string_view text, std::size_t longest) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string shown;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte == '\\') {
            shown = {'\\', static_cast<char>(byte)};
        } else if (byte < 0x20 || byte >= 0x7F) {
            shown = {'\\', 'x', HEX[byte >> 4], HEX[byte & 0xF]};
        } else {
            shown = {static_cast<char>(byte)};
        }
        // With longest 3, the text "ab\n" stops after "ab" because \x0A would need four more
        // characters, which gives "ab...".
        if (out.size() + shown.size() > longest) return out + "...";
        out += shown;
    }
    return out;
}

std::string quoted(std::string_view text, std::size_t longest) { return "\"" + escaped(text, longest) + "\""; }

} // namespace text
