/*
 * Turns a job's text file into checked lines and fields. read_lines reads the file through
 * host::read_input_file and turns its InputError into a FileError with no line number. split_lines
 * then drops a leading UTF-8 byte-order mark and cuts the content at each \n, removing one
 * trailing \r from each line. trim, split and words break a line into fields, and parse_int and
 * parse_number accept a field only when all of it is one number.
 */
#include "text_file.h"

#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace job {

FileError::FileError(const std::string& file, int line, const std::string& problem)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + problem) {}

std::vector<std::string> read_lines(const std::string& path, std::size_t max_bytes) {
    std::string content;
    try {
        content = host::read_input_file(path, max_bytes);
    } catch (const host::InputError& error) {
        throw FileError(path, 0, error.what());
    }
    return split_lines(path, content);
}

std::vector<std::string> split_lines(const std::string& path, std::string_view content) {
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (content.starts_with(BYTE_ORDER_MARK)) content.remove_prefix(BYTE_ORDER_MARK.size());
    std::vector<std::string> lines;
    while (!content.empty()) {
        // find gives npos when no \n is left, and min turns that into the content's size, so a
        // last line needs no line end.
        const std::size_t end = std::min(content.find('\n'), content.size());
        std::string_view line = content.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > MAX_LINE_LENGTH) {
            // Line numbers count from 1: the lines already kept plus this one.
            throw FileError(path, static_cast<int>(lines.size()) + 1,
                            "is longer than " + std::to_string(MAX_LINE_LENGTH) + " characters");
        }
        lines.emplace_back(line);
        // Skips past the \n, or to the end when there was none. A final \n empties the content
        // instead of adding an empty line, so "a\nb\n" gives two lines while "a\n\nb" gives three.
        content.remove_prefix(std::min(end + 1, content.size()));
    }
    return lines;
}

// Every blank that splits words: space, tab, line ends, vertical tab and form feed.
constexpr const char* BLANKS = " \t\r\n\v\f";

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos) return {};
    // find_last_not_of cannot be npos here, because a non-blank was found at first.
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        // Empty text or text without a separator gives one piece. "a,,b" gives "a", "" and "b",
        // and a trailing separator gives a last empty piece.
        pieces.push_back(trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

bool parse_int(const std::string& text, int& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading blanks, so " 12" is taken but "12 " is not, because *end is then the
    // space. The ±1000000 bound keeps every accepted value inside an int.
    if (errno != 0 || *end != '\0' || parsed < -1000000 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parse_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // Overflow gives an infinite value, which is refused here just like "inf" and "nan".
    if (*end != '\0' || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

} // namespace job
