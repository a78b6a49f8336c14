// A module file opened by the host: the loaded library, the address range of its image,
// and the bitmaps embedded in it.
#pragma once

#include "bitmap_blob.h"
#include "elf_image.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

class ModuleFile final : public ModuleImage {
public:
    // Reads the file (a regular file of at most MAX_MODULE_FILE_BYTES), checks that it is
    // a complete shared library for this host and hands an inert copy of its image to
    // `check_before_loading`; only then does the system loader open it, so none of the
    // module's code runs before the checks. Throws std::runtime_error with the reason
    // when anything refuses the file.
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
