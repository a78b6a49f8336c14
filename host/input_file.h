// Files a user or a stranger hands the host (module files, panel files, scenarios): only
// regular files are read, never more than a limit, and a FIFO, device or folder neither
// blocks nor is read for ever.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace host {

class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of the regular file at `path`, at most `limit` bytes. Throws
// InputError with the problem alone ("cannot be opened: No such file or directory",
// "is a folder, not a file", "is larger than 1048576 bytes"); the caller names the file.
std::string read_input_file(const std::string& path, std::size_t limit);

} // namespace host
