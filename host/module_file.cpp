/*
 * On ELF hosts, reads the module file, checks its layout and hands an inert copy of the image to
 * the caller's check before the system loader opens it. Once loaded, the image's PT_LOAD segments
 * are recorded for address checks, and the bitmap section read from the file is kept for
 * read_bitmaps.
 */
#include "module_file.h"

#include "input_file.h"

#include <dlfcn.h>
#include <link.h>

#include <stdexcept>

namespace host {

namespace {

constexpr const char* BITMAP_SECTION = "gauge_bitmaps";

// The system loader searches its own folders for a bare name: a module file is always
// named by a path.
std::string loader_path(const std::string& path) { return path.find('/') == std::string::npos ? "./" + path : path; }

} // namespace

ModuleFile::ModuleFile(const std::string& path, const std::function<void(const ModuleImage&)>& check_before_loading)
    : path_(path) {
    const std::string file = read_module_file(path);
    const ElfLayout layout = check_elf(file);
    const InertImage inert(file, layout);
    if (check_before_loading) check_before_loading(inert);
    // The bitmap section comes from the file's bytes, not from the loaded image.
    bitmap_section_ = find_section(file, BITMAP_SECTION);

    handle_ = dlopen(loader_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error(reason ? reason : "cannot load");
    }
    link_map* map = nullptr;
    // The link map's l_addr is the library's load base, which identifies it among the loaded
    // objects walked below.
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        dlclose(handle_);
        throw std::runtime_error("cannot locate the loaded image");
    }
    struct Search {
        std::uintptr_t base;
        std::vector<Segment>* segments;
    } search{map->l_addr, &segments_};
    // dl_iterate_phdr visits every loaded object; the callback matches this one by its load
    // address, records each PT_LOAD segment's memory range and whether it is executable, and
    // returns 1 to stop the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_addr != s->base) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
                s->segments->push_back({begin, begin + ph.p_memsz, (ph.p_flags & PF_X) != 0});
            }
            return 1;
        },
        &search);
}

ModuleFile::~ModuleFile() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* ModuleFile::symbol(const char* name) const { return dlsym(handle_, name); }

std::vector<EmbeddedBitmap> ModuleFile::read_bitmaps() const {
    if (bitmap_section_.empty()) throw std::runtime_error("the module file carries no bitmaps");
    std::vector<EmbeddedBitmap> bitmaps;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bitmap_section_.data());
    if (!unpack_bitmap_blob({bytes, bitmap_section_.size()}, bitmaps)) throw std::runtime_error("the module's bitmaps are damaged");
    return bitmaps;
}

} // namespace host
