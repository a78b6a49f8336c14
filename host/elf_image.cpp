/*
 * Checks a module file as an ELF shared library for this host's machine, word size and byte order,
 * then copies its loadable segments into plain memory. check_elf reads the ELF header, check_loads
 * gathers the load segments and the single dynamic segment, and check_dynamic reads the dynamic
 * entries into an ElfLayout and checks that each table they name lies in a segment's file part.
 * InertImage takes that layout: it copies the segments, relocates them against its own base,
 * resolves only the module's own symbols and then checks its start and end routines. find_section
 * looks up a section's bytes by name on its own.
 */
#include "elf_image.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host {

namespace {

#if defined(__x86_64__)
// The machine, and the relocation types the image applies, for the architecture the host is built
// for; any other relocation type leaves its place unchanged.
constexpr unsigned HOST_MACHINE = EM_X86_64;
constexpr unsigned RELOCATION_RELATIVE = R_X86_64_RELATIVE, RELOCATION_ABSOLUTE = R_X86_64_64,
                   RELOCATION_GLOBAL_DATA = R_X86_64_GLOB_DAT, RELOCATION_JUMP_SLOT = R_X86_64_JUMP_SLOT;
#elif defined(__i386__)
constexpr unsigned HOST_MACHINE = EM_386;
constexpr unsigned RELOCATION_RELATIVE = R_386_RELATIVE, RELOCATION_ABSOLUTE = R_386_32,
                   RELOCATION_GLOBAL_DATA = R_386_GLOB_DAT, RELOCATION_JUMP_SLOT = R_386_JMP_SLOT;
#elif defined(__aarch64__)
constexpr unsigned HOST_MACHINE = EM_AARCH64;
constexpr unsigned RELOCATION_RELATIVE = R_AARCH64_RELATIVE, RELOCATION_ABSOLUTE = R_AARCH64_ABS64,
                   RELOCATION_GLOBAL_DATA = R_AARCH64_GLOB_DAT, RELOCATION_JUMP_SLOT = R_AARCH64_JUMP_SLOT;
#else
#error "the host knows no module format for this machine"
#endif
constexpr unsigned char HOST_CLASS = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char HOST_BYTE_ORDER = ELFDATA2LSB;
// These caps bound the loops over program headers, dynamic entries and symbols, whatever counts
// the file claims.
constexpr std::size_t MAX_PROGRAM_HEADERS = 64;
constexpr std::size_t MAX_DYNAMIC_ENTRIES = 1024;
constexpr std::size_t MAX_SYMBOLS = 1 << 16;
constexpr std::size_t WORD = sizeof(ElfW(Addr));

using Word = ElfW(Addr);

#if __SIZEOF_POINTER__ == 8
unsigned relocation_type(std::uint64_t info) { return ELF64_R_TYPE(info); }
std::uint64_t relocation_symbol(std::uint64_t info) { return ELF64_R_SYM(info); }
#else
unsigned relocation_type(std::uint64_t info) { return ELF32_R_TYPE(info); }
std::uint64_t relocation_symbol(std::uint64_t info) { return ELF32_R_SYM(info); }
#endif

[[noreturn]] void refuse(const std::string& what) { throw std::runtime_error(what); }

// [start, start + size) within [0, limit), without overflow.
bool inside(std::uint64_t start, std::uint64_t size, std::uint64_t limit) { return start <= limit && size <= limit - start; }

// Copies sizeof(T) bytes from any offset, so unaligned fields read correctly; the caller must
// already have checked that they lie within the file.
template <typename T>
T read_file(std::string_view file, std::uint64_t offset) {
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

std::string cut_short(const std::string& what, std::uint64_t end, std::size_t size) {
    return "is cut short: " + what + " ends at byte " + std::to_string(end) + ", the file has " + std::to_string(size);
}

// True when [address, address + size) lies in the part of one segment the file holds.
bool in_file_part(const ElfLayout& layout, std::uint64_t address, std::uint64_t size) {
    // Only the file-backed part counts, so a range reaching into a segment's zero-filled tail
    // fails here. Addresses are link-time ones.
    return std::ranges::any_of(layout.loads, [&](const ElfLayout::Load& load) {
        return address >= load.address && inside(address - load.address, size, load.file_size);
    });
}

// The dynamic header is kept in dynamic, and there must be exactly one. Load segments must lie in
// the file, hold no more in the file than in memory, fit in MAX_MODULE_IMAGE_BYTES, and come in
// rising order without overlap, so lowest and highest can be read off the first and last.
void check_loads(std::string_view file, const ElfW(Ehdr) & header, ElfLayout& layout, ElfW(Phdr) & dynamic) {
    int dynamic_count = 0;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const auto segment = read_file<ElfW(Phdr)>(file, header.e_phoff + i * sizeof(ElfW(Phdr)));
        const std::string which = "segment " + std::to_string(i);
        if (segment.p_type == PT_DYNAMIC) {
            ++dynamic_count;
            dynamic = segment;
        }
        if (segment.p_type != PT_LOAD) continue;
        if (!inside(segment.p_offset, segment.p_filesz, file.size())) {
            refuse(cut_short(which, segment.p_offset + static_cast<std::uint64_t>(segment.p_filesz), file.size()));
        }
        if (segment.p_filesz > segment.p_memsz) refuse(which + " holds more in the file than in memory");
        if (segment.p_memsz > MAX_MODULE_IMAGE_BYTES || !inside(segment.p_vaddr, segment.p_memsz, MAX_MODULE_IMAGE_BYTES)) {
            refuse(which + " lies beyond " + std::to_string(MAX_MODULE_IMAGE_BYTES) + " bytes");
        }
        const auto align = segment.p_align;
        // An alignment must be a power of two with address and offset agreeing modulo it: align
        // 0x1000, address 0x2010 and offset 0x1010 both leave 0x10.
        if (align > 1 && ((align & (align - 1)) != 0 || segment.p_vaddr % align != segment.p_offset % align)) {
            refuse(which + " is misaligned");
        }
        if (!layout.loads.empty() && segment.p_vaddr < layout.loads.back().address + layout.loads.back().memory_size) {
            refuse(which + " overlaps or precedes the segment before it");
        }
        layout.loads.push_back({segment.p_offset, segment.p_filesz, segment.p_vaddr, segment.p_memsz, (segment.p_flags & PF_X) != 0});
    }
    if (layout.loads.empty()) refuse("has no loadable segment");
    if (dynamic_count != 1) refuse("has " + std::to_string(dynamic_count) + " dynamic sections, not one");
    layout.lowest = layout.loads.front().address;
    layout.highest = layout.loads.back().address + layout.loads.back().memory_size;
}

// Reads at most MAX_DYNAMIC_ENTRIES entries up to the end entry into layout, then checks that
// every table they name lies in the file part of a segment.
void check_dynamic(std::string_view file, const ElfW(Phdr) & dynamic, ElfLayout& layout) {
    if (!inside(dynamic.p_offset, dynamic.p_filesz, file.size())) {
        refuse(cut_short("the dynamic section", dynamic.p_offset + static_cast<std::uint64_t>(dynamic.p_filesz), file.size()));
    }
    // The dynamic section must sit as far into its segment in the file as in memory, so its file
    // bytes are the ones the image will hold.
    const bool in_its_segment = std::ranges::any_of(layout.loads, [&](const ElfLayout::Load& load) {
        return dynamic.p_vaddr >= load.address && inside(dynamic.p_vaddr - load.address, dynamic.p_filesz, load.file_size) &&
               dynamic.p_offset - load.offset == dynamic.p_vaddr - load.address;
    });
    if (!in_its_segment) refuse("has its dynamic section outside its segments");
    std::vector<std::uint64_t> names; // string offsets the loader reads
    std::uint64_t plt_kind = 0;
    bool terminated = false;
    const std::size_t entries = std::min<std::size_t>(dynamic.p_filesz / sizeof(ElfW(Dyn)), MAX_DYNAMIC_ENTRIES);
    for (std::size_t i = 0; i < entries && !terminated; ++i) {
        const auto entry = read_file<ElfW(Dyn)>(file, dynamic.p_offset + i * sizeof(ElfW(Dyn)));
        const std::uint64_t value = entry.d_un.d_val;
        switch (entry.d_tag) {
        case DT_NULL: terminated = true; break;
        case DT_NEEDED:
        case DT_SONAME:
        case DT_RPATH:
        case DT_RUNPATH: names.push_back(value); break;
        case DT_STRTAB: layout.strings = value; break;
        case DT_STRSZ: layout.strings_size = value; break;
        case DT_SYMTAB: layout.symbols = value; break;
        case DT_HASH: layout.hash = value; break;
        case DT_GNU_HASH: layout.gnu_hash = value; break;
        case DT_RELA: layout.rela.address = value; break;
        case DT_RELASZ: layout.rela.size = value; break;
        case DT_REL: layout.rel.address = value; break;
        case DT_RELSZ: layout.rel.size = value; break;
        case DT_JMPREL: layout.plt.address = value; break;
        case DT_PLTRELSZ: layout.plt.size = value; break;
        case DT_PLTREL: plt_kind = value; break;
        case DT_RELR: layout.relr.address = value; break;
        case DT_RELRSZ: layout.relr.size = value; break;
        case DT_INIT_ARRAY: layout.init_array.address = value; break;
        case DT_INIT_ARRAYSZ: layout.init_array.size = value; break;
        case DT_FINI_ARRAY: layout.fini_array.address = value; break;
        case DT_FINI_ARRAYSZ: layout.fini_array.size = value; break;
        case DT_PREINIT_ARRAY: layout.preinit_array.address = value; break;
        case DT_PREINIT_ARRAYSZ: layout.preinit_array.size = value; break;
        case DT_INIT: layout.init = value; break;
        case DT_FINI: layout.fini = value; break;
        default: break;
        }
    }
    if (!terminated) refuse("has a dynamic section without its end entry");
    // A missing DT_PLTREL leaves plt_kind 0, so the PLT relocations are then read as REL entries.
    layout.plt_is_rela = plt_kind == DT_RELA;
    if (layout.symbols == 0 || layout.strings == 0 || (layout.hash == 0 && layout.gnu_hash == 0)) {
        refuse("has no symbol table the loader can search");
    }
    if (!in_file_part(layout, layout.strings, layout.strings_size)) refuse("has its string table outside the file");
    // Library names are offsets into the string table; each must fall inside it.
    for (std::uint64_t name : names) {
        if (name >= layout.strings_size) refuse("names a library outside its string table");
    }
    // Fixed sizes stand in where the dynamic section gives none: one byte of the symbol table, the
    // two counts of a DT_HASH table, the four-word header of a GNU hash table. A table of size 0
    // is not checked.
    const std::pair<const char*, ElfLayout::Table> tables[] = {
        {"symbol table", {layout.symbols, 1}},           {"hash table", {layout.hash, layout.hash ? 8u : 0u}},
        {"hash table", {layout.gnu_hash, layout.gnu_hash ? 16u : 0u}}, {"relocations", layout.rela},
        {"relocations", layout.rel},                     {"relocations", layout.plt},
        {"relocations", layout.relr},                    {"start routines", layout.init_array},
        {"end routines", layout.fini_array},             {"start routines", layout.preinit_array}};
    for (const auto& [what, table] : tables) {
        if (table.size != 0 && !in_file_part(layout, table.address, table.size)) refuse("has its " + std::string(what) + " outside the file");
    }
}

} // namespace

// Each check rests on the one before: identity bytes, type and machine, program header table,
// segments, dynamic section, then section headers. The first failure throws std::runtime_error
// with a message that describes the file.
ElfLayout check_elf(std::string_view file) {
    if (file.size() < SELFMAG || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) refuse("is not a shared library (no ELF header)");
    if (file.size() < sizeof(ElfW(Ehdr))) refuse(cut_short("the ELF header", sizeof(ElfW(Ehdr)), file.size()));
    const auto header = read_file<ElfW(Ehdr)>(file, 0);
    if (header.e_ident[EI_CLASS] != HOST_CLASS) refuse("is a library of another word size than this host's");
    if (header.e_ident[EI_DATA] != HOST_BYTE_ORDER || header.e_ident[EI_VERSION] != EV_CURRENT) {
        refuse("is a library of another byte order or version than this host's");
    }
    if (header.e_type != ET_DYN) refuse("is not a shared library (ELF type " + std::to_string(header.e_type) + ")");
    if (header.e_machine != HOST_MACHINE) refuse("is built for machine " + std::to_string(header.e_machine) + ", not this host's");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum > MAX_PROGRAM_HEADERS) {
        refuse("has a damaged program header table");
    }
    const std::uint64_t headers_size = std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (!inside(header.e_phoff, headers_size, file.size())) refuse(cut_short("the program header table", header.e_phoff + headers_size, file.size()));
    ElfLayout layout;
    ElfW(Phdr) dynamic{};
    check_loads(file, header, layout, dynamic);
    check_dynamic(file, dynamic, layout);
    // The section headers come last in the file: a file cut anywhere loses them.
    if (header.e_shnum != 0) {
        const std::uint64_t sections_size = std::uint64_t(header.e_shnum) * sizeof(ElfW(Shdr));
        if (header.e_shentsize != sizeof(ElfW(Shdr))) refuse("has a damaged section header table");
        if (!inside(header.e_shoff, sections_size, file.size())) refuse(cut_short("the section header table", header.e_shoff + sections_size, file.size()));
        for (std::size_t i = 0; i < header.e_shnum; ++i) {
            const auto section = read_file<ElfW(Shdr)>(file, header.e_shoff + i * sizeof(ElfW(Shdr)));
            // A SHT_NOBITS section holds no file bytes, so its offset and size are not checked.
            if (section.sh_type != SHT_NOBITS && !inside(section.sh_offset, section.sh_size, file.size())) {
                refuse(cut_short("section " + std::to_string(i), section.sh_offset + static_cast<std::uint64_t>(section.sh_size), file.size()));
            }
        }
    }
    return layout;
}

// Returns an empty view rather than throwing when the header tables are damaged. Names come from
// the table at e_shstrndx and compare up to their first NUL; a section whose name or bytes fall
// outside the file is passed over, and the first match wins.
std::string_view find_section(std::string_view file, std::string_view name) {
    if (file.size() < sizeof(ElfW(Ehdr))) return {};
    const auto header = read_file<ElfW(Ehdr)>(file, 0);
    if (header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shstrndx >= header.e_shnum ||
        !inside(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(ElfW(Shdr)), file.size())) {
        return {};
    }
    auto section = [&](std::size_t index) { return read_file<ElfW(Shdr)>(file, header.e_shoff + index * sizeof(ElfW(Shdr))); };
    const auto names = section(header.e_shstrndx);
    if (!inside(names.sh_offset, names.sh_size, file.size())) return {};
    const std::string_view name_table = file.substr(names.sh_offset, names.sh_size);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const auto candidate = section(i);
        if (candidate.sh_name >= name_table.size() || !inside(candidate.sh_offset, candidate.sh_size, file.size())) continue;
        const std::string_view rest = name_table.substr(candidate.sh_name);
        if (rest.substr(0, rest.find('\0')) == name) return file.substr(candidate.sh_offset, candidate.sh_size);
    }
    return {};
}

// calloc: a large image's untouched pages cost nothing.
void InertImage::Release::operator()(void* memory) const { std::free(memory); }

// The copy spans lowest to highest link address in (size_ + 7) / 8 whole words plus one spare, so
// 13 bytes take three words. calloc leaves segment tails and gaps at 0. All segments are copied
// before relocate, since a relocation may write into any of them; start routines are checked
// afterwards, once their lists hold run-time addresses.
InertImage::InertImage(std::string_view file, const ElfLayout& layout)
    : layout_(layout), size_(layout.highest - layout.lowest),
      memory_(static_cast<std::uint64_t*>(std::calloc((size_ + 7) / 8 + 1, sizeof(std::uint64_t)))) {
    if (!memory_) refuse("has an image too large for the memory left");
    auto* bytes = reinterpret_cast<unsigned char*>(memory_.get());
    for (const ElfLayout::Load& load : layout_.loads) {
        std::memcpy(bytes + (load.address - layout_.lowest), file.data() + load.offset, load.file_size);
        const std::uintptr_t begin = bias() + static_cast<std::uintptr_t>(load.address);
        segments_.push_back({begin, begin + static_cast<std::uintptr_t>(load.memory_size), load.executable});
    }
    relocate();
    check_start_routines();
}

// A link-time address plus bias is its address in the copy: with the copy at 0x7f0000 and lowest
// 0x1000, address 0x1234 lies at 0x7f0234.
std::uintptr_t InertImage::bias() const { return reinterpret_cast<std::uintptr_t>(memory_.get()) - layout_.lowest; }

// Reads link-time addresses anywhere in [lowest, highest), zero-filled parts included; returns
// false when any byte falls outside.
template <typename T>
bool InertImage::read(std::uint64_t address, T& value) const {
    if (address < layout_.lowest || !inside(address - layout_.lowest, sizeof(T), size_)) return false;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(memory_.get()) + (address - layout_.lowest), sizeof(T));
    return true;
}

// The PLT table is read as whichever kind DT_PLTREL names, and the relative bitmaps come last.
void InertImage::relocate() {
    relocate_table<ElfW(Rela)>(layout_.rela, true);
    relocate_table<ElfW(Rel)>(layout_.rel, false);
    if (layout_.plt_is_rela) relocate_table<ElfW(Rela)>(layout_.plt, true);
    else relocate_table<ElfW(Rel)>(layout_.plt, false);
    relocate_relative_bitmaps();
}

// Whole entries are taken while they fit in the table's size, and trailing bytes are ignored. A
// REL entry's addend is the word already at its place; a RELA entry's addend is its own r_addend.
template <typename Entry>
void InertImage::relocate_table(const ElfLayout::Table& table, bool explicit_addend) {
    const std::uint64_t symbols = symbol_count();
    auto* bytes = reinterpret_cast<unsigned char*>(memory_.get());
    for (std::uint64_t at = 0; at + sizeof(Entry) <= table.size; at += sizeof(Entry)) {
        Entry entry;
        if (!read(table.address + at, entry)) refuse("has a relocation table outside its image");
        Word place = 0;
        if (!read(entry.r_offset, place)) refuse("relocates an address outside its image");
        Word addend = place;
        if constexpr (requires { entry.r_addend; }) {
            if (explicit_addend) addend = static_cast<Word>(entry.r_addend);
        }
        const unsigned type = relocation_type(entry.r_info);
        Word value = place;
        // A relative place becomes bias plus addend: a REL place holding 0x2000 becomes the copy's
        // address of 0x2000.
        if (type == RELOCATION_RELATIVE) {
            value = bias() + addend;
        } else if (type == RELOCATION_ABSOLUTE || type == RELOCATION_GLOBAL_DATA || type == RELOCATION_JUMP_SLOT) {
            // Only the module's own definitions resolve here; anything it imports stays 0.
            const std::uint64_t index = relocation_symbol(entry.r_info);
            ElfW(Sym) symbol{};
            value = 0;
            if (index < symbols && read(layout_.symbols + index * sizeof symbol, symbol) && symbol.st_shndx != SHN_UNDEF) {
                value = bias() + symbol.st_value + (type == RELOCATION_ABSOLUTE ? addend : 0);
            }
        }
        // The place was read above, so r_offset lies within the copy and this write stays inside
        // it.
        std::memcpy(bytes + (entry.r_offset - layout_.lowest), &value, sizeof value);
    }
}

// In RELR, an even entry is an address to relocate, and the next bitmap starts one word after it.
// An odd entry is a bitmap whose bit k, counting from 1, relocates the word k - 1 words past next;
// next then moves on by 8 * WORD - 1 words. On a 64-bit host, 0x1000 relocates 0x1000, and a
// following 0b1011 relocates 0x1008 and 0x1018 and moves next to 0x1200.
void InertImage::relocate_relative_bitmaps() {
    auto* bytes = reinterpret_cast<unsigned char*>(memory_.get());
    // Adds bias to the word at a link-time address, whose old contents serve as the addend.
    auto relocate_at = [&](std::uint64_t address) {
        Word place;
        if (!read(address, place)) refuse("relocates an address outside its image");
        place += bias();
        std::memcpy(bytes + (address - layout_.lowest), &place, sizeof place);
    };
    std::uint64_t next = 0;
    for (std::uint64_t at = 0; at + WORD <= layout_.relr.size; at += WORD) {
        Word entry;
        if (!read(layout_.relr.address + at, entry)) refuse("has a relocation table outside its image");
        if ((entry & 1) == 0) {
            relocate_at(entry);
            next = entry + WORD;
            continue;
        }
        for (std::size_t bit = 1; bit < 8 * WORD; ++bit) {
            if ((entry >> bit) & 1) relocate_at(next + (bit - 1) * WORD);
        }
        next += (8 * WORD - 1) * WORD;
    }
}

// The routines the system loader runs on opening the file must be the module's own code.
void InertImage::check_start_routines() const {
    // DT_INIT and DT_FINI hold link-time addresses, so bias is added before the check.
    for (std::uint64_t routine : {layout_.init, layout_.fini}) {
        if (routine != 0 && !holds_code(reinterpret_cast<const void*>(bias() + static_cast<std::uintptr_t>(routine)))) {
            refuse("has a start or end routine outside its code");
        }
    }
    for (const ElfLayout::Table& table : {layout_.init_array, layout_.fini_array, layout_.preinit_array}) {
        for (std::uint64_t at = 0; at + WORD <= table.size; at += WORD) {
            Word routine;
            if (!read(table.address + at, routine)) refuse("has a start routine list outside its image");
            // List entries were already relocated and hold run-time addresses; entries of 0 and -1
            // are skipped.
            if (routine != 0 && routine != Word(-1) && !holds_code(reinterpret_cast<const void*>(routine))) {
                refuse("has a start or end routine outside its code");
            }
        }
    }
}

// How many entries the symbol table has: the hash tables are the only record of it.
std::uint64_t InertImage::symbol_count() const {
    // DT_HASH gives the count as its second word, capped at MAX_SYMBOLS.
    if (layout_.hash != 0) {
        std::uint32_t counts[2];
        return read(layout_.hash, counts) ? std::min<std::uint64_t>(counts[1], MAX_SYMBOLS) : 0;
    }
    // In a GNU hash table, symbols below the first hashed one are in no chain. The count comes
    // from the highest bucket's first symbol, walking its chain to the entry whose low bit ends
    // it. With first hashed symbol 5, highest bucket 9 and the end bit at index 10, the count is
    // 11. If every bucket is below 5, the count is 5. An unreadable part gives 0, which leaves
    // every symbol unresolved.
    std::uint32_t header[4]; // buckets, first hashed symbol, bloom words, bloom shift
    if (!read(layout_.gnu_hash, header) || header[0] > MAX_SYMBOLS || header[2] > MAX_SYMBOLS) return 0;
    const std::uint64_t buckets = layout_.gnu_hash + sizeof header + std::uint64_t(header[2]) * WORD;
    const std::uint64_t chains = buckets + std::uint64_t(header[0]) * 4;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < header[0]; ++i) {
        std::uint32_t bucket = 0;
        if (!read(buckets + i * 4, bucket)) return 0;
        last = std::max(last, bucket);
    }
    if (last < header[1]) return header[1];
    for (std::uint64_t index = last; index < MAX_SYMBOLS; ++index) {
        std::uint32_t hash = 0;
        if (!read(chains + (index - header[1]) * 4, hash)) return 0;
        if (hash & 1) return index + 1;
    }
    return 0;
}

// Searches linearly from index 1, past the null entry, over defined symbols only. Names are
// compared byte by byte through read, terminator included, so only a whole name matches. Returns
// the first match's address in the copy, or nullptr.
void* InertImage::symbol(const char* name) const {
    const std::size_t length = std::strlen(name);
    const std::uint64_t count = symbol_count();
    for (std::uint64_t index = 1; index < count; ++index) {
        ElfW(Sym) entry;
        if (!read(layout_.symbols + index * sizeof entry, entry)) return nullptr;
        if (entry.st_shndx == SHN_UNDEF || entry.st_name >= layout_.strings_size) continue;
        bool same = true;
        for (std::size_t i = 0; i <= length && same; ++i) { // up to and with the terminator
            char c;
            same = read(layout_.strings + entry.st_name + i, c) && c == name[i];
        }
        if (same) return reinterpret_cast<void*>(bias() + entry.st_value);
    }
    return nullptr;
}

} // namespace host
