// 32- and 64-bit Windows module files (.gau, .dll, .exe) read from the file alone, so
// that a Windows build's files can be checked on any machine: their bitmaps, exports,
// imports, version resource and sections.
#pragma once

#include "bitmap_blob.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PeFile {
public:
    // Throws std::runtime_error naming the problem when the file is no PE image or a
    // table it is asked for is damaged.
    explicit PeFile(const std::string& path);

    std::uint16_t machine() const { return machine_; } // 0x14C i386, 0x8664 x86-64
    bool is_dll() const { return (characteristics_ & 0x2000) != 0; }
    // The COFF symbol table, which a stripped file has none of.
    bool has_symbol_table() const { return symbol_table_ != 0; }
    std::vector<std::string> section_names() const;

    // The names the export table gives, in its order.
    std::vector<std::string> exports() const;
    // Per imported library (as the file spells it) the functions taken from it, by name
    // or as "#<ordinal>"; delay-loaded libraries too.
    std::map<std::string, std::vector<std::string>> imports() const;

    // Every RT_BITMAP resource by numeric id, as its DIB.
    std::vector<EmbeddedBitmap> bitmaps() const;

    struct Version {
        std::uint16_t file_version[4] = {};
        std::map<std::string, std::string> strings; // StringFileInfo, every language
    };
    // The version resource; false when the file has none.
    bool version(Version& out) const;

private:
    struct Section {
        std::string name;
        std::uint32_t rva, size, raw;
    };
    [[noreturn]] void fail(const std::string& what) const;
    std::uint32_t u32(std::size_t at) const;
    std::uint16_t u16(std::size_t at) const;
    std::uint64_t u64(std::size_t at) const;
    std::uint32_t offset_of(std::uint32_t rva) const;
    std::string text_at(std::uint32_t rva) const;
    std::uint32_t directory_rva(std::size_t index) const;
    // Resource tree entries: (id, offset of its target from the root).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resource_entries(std::uint32_t directory) const;
    // The data of every resource of a type with a numeric id: (id, bytes).
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> resources(std::uint32_t type) const;
    std::vector<std::string> imported_names(std::uint32_t thunks) const;

    std::string path_;
    std::vector<std::uint8_t> bytes_;
    std::uint16_t machine_ = 0, characteristics_ = 0;
    std::uint32_t symbol_table_ = 0;
    bool pe32_plus_ = false;
    std::uint32_t directories_ = 0, directory_count_ = 0;
    std::vector<Section> sections_;
};

// The bitmaps of the module file at `path` (PeFile(path).bitmaps()).
std::vector<EmbeddedBitmap> read_pe_bitmaps(const std::string& path);
