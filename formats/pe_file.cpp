/*
 * Reads a Windows PE module from its bytes, loaded whole into memory. The constructor decodes the
 * DOS stub pointer, the COFF header, the optional header kind, where the data directories are, and
 * the section table. Later queries translate RVAs to file offsets through that section list and
 * walk the export, import, delay-import and resource tables. Every read goes through the
 * bounds-checked u16, u32 and u64, which throw a runtime_error prefixed with the path, and table
 * lengths are capped. The version resource's nested nodes are decoded by read_version_node.
 */
#include "pe_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Resource type numbers and data-directory indexes as the PE format numbers them.
constexpr std::uint32_t RT_BITMAP = 2;
constexpr std::uint32_t RT_VERSION = 16;
// The high bit of a resource entry marks a name, in the id field, or a subdirectory, in the target
// field.
constexpr std::uint32_t SUBDIRECTORY = 0x80000000u;
constexpr std::size_t EXPORT_DIRECTORY = 0;
constexpr std::size_t IMPORT_DIRECTORY = 1;
constexpr std::size_t RESOURCE_DIRECTORY = 2;
constexpr std::size_t DELAY_IMPORT_DIRECTORY = 13;
// Limits that separate a real module file from a damaged table.
constexpr std::uint32_t MAX_ENTRIES = 65536;
// Longest NUL-terminated name text_at will read.
constexpr std::size_t MAX_NAME = 4096;
// Deepest nesting of version nodes followed before giving up.
constexpr std::size_t MAX_VERSION_DEPTH = 8;
constexpr std::uint32_t FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD;

// The UTF-16 text at `at` up to its NUL, as Latin-1 (version strings are plain text).
std::string utf16_text(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t end, std::size_t& after) {
    // Reads 16-bit units until a NUL or `end`; an odd last byte is ignored. `after` points past
    // the NUL. Units above 0xFF become '?'.
    std::string text;
    while (at + 1 < end) {
        const unsigned unit = data[at] | data[at + 1] << 8;
        at += 2;
        if (unit == 0) break;
        text.push_back(static_cast<char>(unit < 0x100 ? unit : '?'));
    }
    after = at;
    return text;
}

// Rounds up to a multiple of four: 13 becomes 16.
std::size_t aligned4(std::size_t at) { return (at + 3) & ~static_cast<std::size_t>(3); }

// One node of a version resource: length, value length, type, key, value, children.
void read_version_node(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t end, std::size_t depth,
                       const std::string& parent, PeFile::Version& out) {
    // A node starts with three 16-bit fields; the depth limit bounds the recursion.
    if (depth > MAX_VERSION_DEPTH || at + 6 > end) throw std::runtime_error("damaged version resource");
    const std::size_t length = data[at] | data[at + 1] << 8;
    const std::size_t value_length = data[at + 2] | data[at + 3] << 8;
    // Type 1 marks a text value, whose length counts UTF-16 units; it is doubled below.
    const bool text_value = (data[at + 4] | data[at + 5] << 8) == 1;
    if (length < 6 || at + length > end) throw std::runtime_error("damaged version resource");
    const std::size_t node_end = at + length;
    std::size_t after_key = 0;
    const std::string key = utf16_text(data, at + 6, node_end, after_key);
    // The value starts at the next 4-byte boundary after the key's NUL.
    const std::size_t value = aligned4(after_key);
    const std::size_t value_bytes = text_value ? 2 * value_length : value_length;
    if (value > node_end || value_bytes > node_end - value) throw std::runtime_error("damaged version resource");
    // The fixed part holds the file version as two words, most significant first: 0x00010002 and
    // 0x00030004 read as 1.2.3.4.
    if (key == "VS_VERSION_INFO" && value_bytes >= 16) {
        const auto word = [&](std::size_t offset) {
            return static_cast<std::uint32_t>(data[value + offset] | data[value + offset + 1] << 8 |
                                              data[value + offset + 2] << 16 |
                                              static_cast<std::uint32_t>(data[value + offset + 3]) << 24);
        };
        if (word(0) != FIXED_FILE_INFO_SIGNATURE) throw std::runtime_error("version resource without its fixed part");
        out.file_version[0] = static_cast<std::uint16_t>(word(8) >> 16);
        out.file_version[1] = static_cast<std::uint16_t>(word(8));
        out.file_version[2] = static_cast<std::uint16_t>(word(12) >> 16);
        out.file_version[3] = static_cast<std::uint16_t>(word(12));
    }
    // Inside a string table each child is one key and its text, with no children of its own.
    if (parent == "StringTable" && text_value) {
        std::size_t ignored = 0;
        out.strings[key] = utf16_text(data, value, value + value_bytes, ignored);
        return;
    }
    // A string table's key is its language and code page.
    const std::string kind = parent == "StringFileInfo" ? "StringTable" : key;
    // Children follow the value on 4-byte boundaries and must fit inside this node. A zero length
    // stops the walk, since it would never advance.
    for (std::size_t child = aligned4(value + value_bytes); child + 6 <= node_end;) {
        const std::size_t child_length = data[child] | data[child + 1] << 8;
        if (child_length == 0) break;
        read_version_node(data, child, node_end, depth + 1, kind, out);
        child = aligned4(child + child_length);
    }
}

} // namespace

PeFile::PeFile(const std::string& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The file must start with the MZ signature.
    if (u16(0) != 0x5A4D) fail("not an MZ image");
    // The offset at 0x3C locates the PE header.
    const std::uint32_t pe = u32(0x3C);
    if (u32(pe) != 0x00004550) fail("no PE signature");
    machine_ = u16(pe + 4);
    const std::uint32_t section_count = u16(pe + 6);
    symbol_table_ = u32(pe + 12);
    // The optional header follows the 4-byte signature and the 20-byte COFF header.
    const std::uint32_t optional = pe + 24;
    const std::uint32_t optional_size = u16(pe + 20);
    characteristics_ = u16(pe + 22);
    // 0x20B is the PE32+ magic; any other value is read as 32-bit.
    pe32_plus_ = u16(optional) == 0x20B;
    // The data directories start at offset 112 in a PE32+ optional header and at 96 in a PE32 one;
    // their count is the field just before them.
    directories_ = optional + (pe32_plus_ ? 112 : 96);
    directory_count_ = u32(directories_ - 4);
    for (std::uint32_t i = 0; i < section_count; ++i) {
        // Section headers follow the optional header, 40 bytes each.
        const std::uint32_t at = optional + optional_size + 40 * i;
        // The name is read from at most 8 bytes and clamped to the end of the file, then cut at
        // its first NUL. A name that fills all 8 bytes has none and is kept whole.
        std::string name(reinterpret_cast<const char*>(bytes_.data()) + std::min<std::size_t>(at, bytes_.size()),
                         std::min<std::size_t>(8, bytes_.size() - std::min<std::size_t>(at, bytes_.size())));
        name.resize(std::min(name.size(), name.find('\0')));
        // A section's extent is the larger of its virtual and raw sizes, so RVAs in either range
        // map to its raw data.
        sections_.push_back({name, u32(at + 12), std::max(u32(at + 8), u32(at + 16)), u32(at + 20)});
    }
}

void PeFile::fail(const std::string& what) const { throw std::runtime_error(path_ + ": " + what); }

std::uint32_t PeFile::u32(std::size_t at) const {
    // The bound is tested by subtraction so that `at + 4` never has to be computed.
    if (at > bytes_.size() || bytes_.size() - at < 4) fail("truncated");
    return bytes_[at] | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
}
std::uint16_t PeFile::u16(std::size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 2) fail("truncated");
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
}
std::uint64_t PeFile::u64(std::size_t at) const { return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32; }

// The first section containing the RVA wins; no match throws.
std::uint32_t PeFile::offset_of(std::uint32_t rva) const {
    for (const Section& s : sections_) {
        if (rva >= s.rva && rva - s.rva < s.size) return s.raw + (rva - s.rva);
    }
    fail("address outside every section");
}

std::string PeFile::text_at(std::uint32_t rva) const {
    const std::size_t start = offset_of(rva);
    std::string text;
    for (std::size_t at = start; text.size() < MAX_NAME; ++at) {
        if (at >= bytes_.size()) fail("name runs past the file");
        if (bytes_[at] == 0) return text;
        text.push_back(static_cast<char>(bytes_[at]));
    }
    fail("name too long");
}

std::uint32_t PeFile::directory_rva(std::size_t index) const {
    // Directories past the file's stated count read as 0, meaning absent.
    return index < directory_count_ ? u32(directories_ + 8 * index) : 0;
}

std::vector<std::string> PeFile::section_names() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> PeFile::exports() const {
    std::vector<std::string> names;
    const std::uint32_t table = directory_rva(EXPORT_DIRECTORY);
    if (table == 0) return names;
    const std::uint32_t at = offset_of(table);
    // Offset 24 holds the number of names and offset 32 the RVA of their pointer array.
    const std::uint32_t count = u32(at + 24);
    if (count > MAX_ENTRIES) fail("export table too long");
    // With no names, the pointer array is never translated.
    const std::uint32_t name_pointers = count > 0 ? offset_of(u32(at + 32)) : 0;
    for (std::uint32_t i = 0; i < count; ++i) names.push_back(text_at(u32(name_pointers + 4 * i)));
    return names;
}

std::vector<std::string> PeFile::imported_names(std::uint32_t thunks) const {
    std::vector<std::string> names;
    const std::size_t width = pe32_plus_ ? 8 : 4;
    // The top bit of a thunk marks an import by ordinal.
    const std::uint64_t ordinal_flag = pe32_plus_ ? 1ull << 63 : 1ull << 31;
    std::size_t at = offset_of(thunks);
    for (std::uint32_t i = 0;; ++i, at += width) {
        if (i > MAX_ENTRIES) fail("import list too long");
        const std::uint64_t thunk = pe32_plus_ ? u64(at) : u32(at);
        if (thunk == 0) return names;
        if (thunk & ordinal_flag) {
            // The ordinal is the low 16 bits.
            names.push_back("#" + std::to_string(thunk & 0xFFFF));
        } else {
            // A by-name entry holds a 2-byte hint, then the NUL-terminated name.
            names.push_back(text_at(static_cast<std::uint32_t>(thunk) + 2)); // after the hint
        }
    }
}

std::map<std::string, std::vector<std::string>> PeFile::imports() const {
    std::map<std::string, std::vector<std::string>> libraries;
    // Ordinary imports: 20-byte descriptors, the lookup table first (else the address
    // table), the name at 12. Delay-load descriptors: 32 bytes, name at 4, names at 16.
    struct Table {
        std::size_t index, size, name, names, fallback_names;
    };
    // In ordinary imports, the lookup table at 0 falls back to the address table at 16. In
    // delay-load descriptors both offsets are 16.
    for (const Table& table : {Table{IMPORT_DIRECTORY, 20, 12, 0, 16}, Table{DELAY_IMPORT_DIRECTORY, 32, 4, 16, 16}}) {
        const std::uint32_t rva = directory_rva(table.index);
        if (rva == 0) continue;
        std::size_t at = offset_of(rva);
        for (std::uint32_t i = 0;; ++i, at += table.size) {
            if (i > MAX_ENTRIES) fail("import table too long");
            const std::uint32_t name = u32(at + table.name);
            // A descriptor with no name RVA ends the table.
            if (name == 0) break;
            std::uint32_t names = u32(at + table.names);
            if (names == 0) names = u32(at + table.fallback_names);
            // A library named the same in both tables collects both sets of functions in one list.
            auto& functions = libraries[text_at(name)];
            for (std::string& function : imported_names(names)) functions.push_back(std::move(function));
        }
    }
    return libraries;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> PeFile::resource_entries(std::uint32_t directory) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // Named and numbered entry counts sit at 12 and 14; the 8-byte entries start at 16.
    const std::uint32_t count = u16(directory + 12) + u16(directory + 14);
    if (count > 4096) fail("resource directory too long");
    for (std::uint32_t i = 0; i < count; ++i) out.emplace_back(u32(directory + 16 + 8 * i), u32(directory + 20 + 8 * i));
    return out;
}

std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> PeFile::resources(std::uint32_t wanted) const {
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> found;
    const std::uint32_t rva = directory_rva(RESOURCE_DIRECTORY);
    if (rva == 0) fail("no resources");
    const std::uint32_t root = offset_of(rva);
    for (auto [type, type_target] : resource_entries(root)) {
        // Only the wanted type, and only if it points to a subdirectory.
        if (type != wanted || !(type_target & SUBDIRECTORY)) continue;
        for (auto [id, id_target] : resource_entries(root + (type_target & ~SUBDIRECTORY))) {
            if ((id & SUBDIRECTORY) || !(id_target & SUBDIRECTORY)) continue; // named resources are not ours
            for (auto [language, data_target] : resource_entries(root + (id_target & ~SUBDIRECTORY))) {
                (void)language;
                if (data_target & SUBDIRECTORY) continue;
                // Directory targets are offsets from the root. A data entry, by contrast, holds an
                // RVA at 0 and a size at 4, and the RVA is translated through the sections.
                const std::uint32_t entry = root + data_target;
                const std::uint32_t offset = offset_of(u32(entry));
                const std::uint32_t size = u32(entry + 4);
                // Checked by subtraction so that offset plus size cannot wrap.
                if (offset > bytes_.size() || size > bytes_.size() - offset) fail("resource data outside the file");
                found.emplace_back(id, std::vector<std::uint8_t>(bytes_.begin() + offset, bytes_.begin() + offset + size));
            }
        }
    }
    return found;
}

std::vector<EmbeddedBitmap> PeFile::bitmaps() const {
    std::vector<EmbeddedBitmap> bitmaps;
    for (auto& [id, dib] : resources(RT_BITMAP)) bitmaps.push_back({id, std::move(dib)});
    return bitmaps;
}

bool PeFile::version(Version& out) const {
    const auto found = resources(RT_VERSION);
    if (found.empty()) return false;
    // Only the first version resource found, by id and language order, is read.
    const std::vector<std::uint8_t>& data = found.front().second;
    try {
        read_version_node(data, 0, data.size(), 0, "", out);
    } catch (const std::runtime_error& error) {
        // Rethrows with the file's path in front of the message.
        fail(error.what());
    }
    return true;
}

// Reads the file through a temporary PeFile, so any error it finds propagates as its
// runtime_error.
std::vector<EmbeddedBitmap> read_pe_bitmaps(const std::string& path) { return PeFile(path).bitmaps(); }
