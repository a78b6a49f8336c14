// Windows: the file's kind and size come from the file system before it is opened; a
// folder or a device is refused without being read.
#include "input_file.h"

#include <filesystem>
#include <fstream>

namespace host {

std::string read_input_file(const std::string& path, std::size_t limit) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) throw InputError("cannot be opened: " + error.message());
    if (std::filesystem::is_directory(status)) throw InputError("is a folder, not a file");
    if (!std::filesystem::is_regular_file(status)) throw InputError("is a device, not a file");
    const std::string too_large = "is larger than " + std::to_string(limit) + " bytes";
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw InputError("cannot be read: " + error.message());
    if (size > limit) throw InputError(too_large);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError("cannot be opened");
    // The file may grow while it is read: one byte past the limit tells.
    std::string content(limit + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (in.bad()) throw InputError("cannot be read");
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (content.size() > limit) throw InputError(too_large);
    return content;
}

} // namespace host
