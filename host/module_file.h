// A module file opened by the host: the loaded library, the address range of its image,
// and the bitmaps embedded in it.
#pragma once

#include "bitmap_blob.h"
#include "elf_image.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

// What a module file's name ends in: the simulator's own on Windows.
#if defined(_WIN32)
inline constexpr char MODULE_FILE_SUFFIX[] = ".gau";
#else
inline constexpr char MODULE_FILE_SUFFIX[] = ".so";
#endif

// The whole module file, a regular file of at most MAX_MODULE_FILE_BYTES; throws
// std::runtime_error naming the problem.
std::string read_module_file(const std::string& path);

class ModuleFile final : public ModuleImage {
public:
    // Reads the file (a regular file of at most MAX_MODULE_FILE_BYTES), checks that it is
    // a complete shared library for this host and hands an inert copy of its image to
    // `check_before_loading`; only then does the system loader open it, so none of the
    // module's code runs before the checks. On Windows the system loader opens the file
    // (LoadLibrary) and the checks read the image it laid out: the module's start code
    // has run by then. Throws std::runtime_error with the reason when anything refuses
    // the file.
    explicit ModuleFile(const std::string& path,
                        const std::function<void(const ModuleImage&)>& check_before_loading = {});
    ~ModuleFile() override;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    const std::string& path() const { return path_; }
    void* symbol(const char* name) const override;
    // The bitmaps the module file carries. Throws std::runtime_error when the file has
    // none or they are damaged.
    std::vector<EmbeddedBitmap> read_bitmaps() const;

private:
    std::string path_;
    void* handle_ = nullptr;
    std::string bitmap_section_;
};

} // namespace host
