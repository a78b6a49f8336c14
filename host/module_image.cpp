/*
 * Reads module files under the module-file size limit, prefixing input errors, and answers whether
 * an address or range lies inside one of the image's recorded segments.
 */
#include "elf_image.h"
#include "input_file.h"
#include "module_file.h"

#include <algorithm>
#include <stdexcept>

namespace host {

std::string read_module_file(const std::string& path) {
    try {
        return read_input_file(path, MAX_MODULE_FILE_BYTES);
    } catch (const InputError& error) {
        throw std::runtime_error(std::string("the module file ") + error.what());
    }
}

bool ModuleImage::holds(const void* address, std::size_t size) const {
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    return std::ranges::any_of(segments_, [&](const Segment& segment) {
        // The size is compared with the room left in the segment rather than added to begin, so a
        // huge size cannot wrap past the segment's end.
        return begin >= segment.begin && begin < segment.end && size <= segment.end - begin;
    });
}

bool ModuleImage::holds_code(const void* address) const {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return std::ranges::any_of(segments_, [&](const Segment& segment) {
        return segment.executable && at >= segment.begin && at < segment.end;
    });
}

} // namespace host
