// Module files as the host reads them before the system loader sees them: a shared
// library of the host's own class and machine whose every loadable segment and dynamic
// table lies inside the file, and an inert copy of its image (the segments laid out in
// plain memory that never runs, addresses relocated) that the record checks can read
// without any of the module's code running.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace host {

// Largest module file and image the host takes: the six modules are a few megabytes.
inline constexpr std::size_t MAX_MODULE_FILE_BYTES = 64 << 20;
inline constexpr std::size_t MAX_MODULE_IMAGE_BYTES = 64 << 20;

// A module's image in memory: where its segments lie and where its exports are. The
// record checks read a module through this, whether the system loader placed it or the
// host laid the file out itself.
class ModuleImage {
public:
    virtual ~ModuleImage() = default;
    // The address of an exported symbol, or nullptr.
    virtual void* symbol(const char* name) const = 0;
    // True when [address, address + size) lies inside one segment of the image.
    bool holds(const void* address, std::size_t size) const;
    // True when `address` lies inside an executable segment.
    bool holds_code(const void* address) const;

protected:
    struct Segment {
        std::uintptr_t begin, end;
        bool executable;
    };
    std::vector<Segment> segments_;
};

// What the checks found in a module file. Addresses are the file's own (image addresses
// before loading); 0 stands for a table the file does not have.
struct ElfLayout {
    struct Load {
        std::uint64_t offset, file_size, address, memory_size;
        bool executable;
    };
    std::vector<Load> loads; // in address order, not overlapping
    std::uint64_t lowest = 0, highest = 0;
    std::uint64_t symbols = 0, strings = 0, strings_size = 0, gnu_hash = 0, hash = 0;
    struct Table {
        std::uint64_t address = 0, size = 0;
    };
    Table rela, rel, plt, relr, init_array, fini_array, preinit_array;
    bool plt_is_rela = false;
    std::uint64_t init = 0, fini = 0;
};

// Checks that the file is a complete shared library for this host; throws
// std::runtime_error naming the first fault ("is cut short: segment 2 ends at byte ...").
ElfLayout check_elf(std::string_view file);

// The bytes of the named section, empty when the file has none or it lies outside.
std::string_view find_section(std::string_view file, std::string_view name);

// The file's segments laid out in memory that is never executed, relocated as the
// system loader would relocate them against the module itself. Throws std::runtime_error
// when a relocation or a start routine lies outside the image.
class InertImage final : public ModuleImage {
public:
    InertImage(std::string_view file, const ElfLayout& layout);
    void* symbol(const char* name) const override;

private:
    template <typename T>
    bool read(std::uint64_t address, T& value) const;
    std::uintptr_t bias() const;
    void relocate();
    template <typename Entry>
    void relocate_table(const ElfLayout::Table& table, bool explicit_addend);
    void relocate_relative_bitmaps();
    void check_start_routines() const;
    std::uint64_t symbol_count() const;

    ElfLayout layout_;
    std::size_t size_ = 0;
    struct Release {
        void operator()(void* memory) const;
    };
    std::unique_ptr<std::uint64_t[], Release> memory_; // zeroed, 8-byte aligned as the records need
};

} // namespace host
