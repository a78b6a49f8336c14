// Files a user or a stranger hands the host (module files, panel files, scenarios): only
// regular files are read, never more than a limit, and a FIFO, device or folder neither
// blocks nor is read for ever. Bytes from such a file are quoted back escaped and short.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of the regular file at `path`, at most `limit` bytes. Throws
// InputError with the problem alone ("cannot be opened: No such file or directory",
// "is a folder, not a file", "is larger than 1048576 bytes"); the caller names the file.
std::string read_input_file(const std::string& path, std::size_t limit);

// The text with every byte outside printable ASCII, the quote and the backslash escaped
// (\xNN, \", \\), its first `longest` bytes only, with "..." after when it was longer.
std::string escaped(std::string_view text, std::size_t longest = 60);
// The same in double quotes.
std::string quoted(std::string_view text, std::size_t longest = 60);

} // namespace host
