// Reading the job's text files: one error type that names the file, the line and the
// problem, and the splitting both file formats share.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace job {

class FileError : public std::runtime_error {
public:
    FileError(const std::string& file, int line, const std::string& problem);
};

// Longest line either format takes: longer ones are refused, never quoted back whole.
inline constexpr std::size_t MAX_LINE_LENGTH = 4096;

// The lines of a regular file of at most `max_bytes`; throws FileError (line 0) when it
// cannot be read, is no regular file or is larger.
std::vector<std::string> read_lines(const std::string& path, std::size_t max_bytes);
// The lines of a file's content: without a UTF-8 byte-order mark at the start, line ends
// \n or \r\n; throws FileError naming the first line longer than MAX_LINE_LENGTH.
std::vector<std::string> split_lines(const std::string& path, std::string_view content);

// The text without surrounding blanks (the characters `words` splits at).
std::string trim(const std::string& text);
// Splits at every separator character, trimming each piece.
std::vector<std::string> split(const std::string& text, char separator);
// Splits at runs of blanks.
std::vector<std::string> words(const std::string& text);

// A whole number or a number, or nothing when the text is not exactly one.
bool parse_int(const std::string& text, int& value);
bool parse_number(const std::string& text, double& value);

} // namespace job
