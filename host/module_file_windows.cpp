// Windows: the system loader opens the module (LoadLibrary), the image's sections say where
// its code and data lie, and the bitmaps are the module's BITMAP resources.
#include "module_file.h"

#include "input_file.h"

#include <windows.h>

#include <stdexcept>

namespace host {

namespace {

#if defined(_WIN64)
// The machine value a module's PE header must carry: AMD64 on 64-bit builds, I386 otherwise.
constexpr WORD HOST_MACHINE = IMAGE_FILE_MACHINE_AMD64;
#else
constexpr WORD HOST_MACHINE = IMAGE_FILE_MACHINE_I386;
#endif

// The machine a PE file is built for, checked before the loader sees it, so that a module
// of another word size is refused with that reason rather than the loader's number.
void check_machine(const std::string& file) {
    // Reads a little-endian 32-bit value at an offset and throws when the file is too short, so
    // every header read below is bounds-checked.
    const auto u32_at = [&](std::size_t at) {
        if (at + 4 > file.size()) throw std::runtime_error("is not a Windows module (cut short)");
        return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8 |
                                          static_cast<unsigned char>(file[at + 2]) << 16 |
                                          static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 3])) << 24);
    };
    if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z') throw std::runtime_error("is not a Windows module (no MZ header)");
    // Offset 0x3C of the MZ header holds the file offset of the PE signature; the machine field is
    // the low 16 bits of the four bytes after it.
    const std::uint32_t pe = u32_at(0x3C);
    if (u32_at(pe) != IMAGE_NT_SIGNATURE) throw std::runtime_error("is not a Windows module (no PE header)");
    if ((u32_at(pe + 4) & 0xFFFF) != HOST_MACHINE) throw std::runtime_error("is a module for another machine than this host's");
}

// Turns a Win32 error code into the system's text, falling back to "error N" when none is found,
// and trims trailing newlines and spaces.
std::string system_message(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length != 0 ? std::string(text, length) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) message.pop_back();
    return message;
}

// EnumResourceNamesA callback: gathers the numeric ids of the module's bitmap resources into the
// vector passed as `ids`, returning TRUE to keep enumerating.
BOOL CALLBACK collect_bitmap_id(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
    // Named resources are not ours.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<WORD>*>(ids)->push_back(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

} // namespace

ModuleFile::ModuleFile(const std::string& path, const std::function<void(const ModuleImage&)>& check_before_loading)
    : path_(path) {
    // The file is read only for this check; LoadLibraryExA then opens it again by path.
    check_machine(read_module_file(path));
    // Only the module's own folder and the system's are searched for what it imports.
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) throw std::runtime_error("cannot load: " + system_message(GetLastError()));
    handle_ = module;
    // An HMODULE is the image's base address, so the DOS and NT headers are read in place; each
    // section's virtual range becomes a segment, executable when IMAGE_SCN_MEM_EXECUTE is set.
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const std::uintptr_t begin = base + section->VirtualAddress;
        segments_.push_back({begin, begin + section->Misc.VirtualSize, (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0});
    }
    // A refused module is freed before the exception goes on, since the destructor does not run
    // for a constructor that throws; handle_ is cleared to match.
    try {
        if (check_before_loading) check_before_loading(*this);
    } catch (...) {
        FreeLibrary(module);
        handle_ = nullptr;
        throw;
    }
}

ModuleFile::~ModuleFile() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* ModuleFile::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::vector<EmbeddedBitmap> ModuleFile::read_bitmaps() const {
    const auto module = static_cast<HMODULE>(handle_);
    std::vector<WORD> ids;
    // Only integer-named bitmap resources are collected, so a module with only named ones counts
    // as carrying none.
    EnumResourceNamesA(module, RT_BITMAP, collect_bitmap_id, reinterpret_cast<LONG_PTR>(&ids));
    if (ids.empty()) throw std::runtime_error("the module file carries no bitmaps");
    std::vector<EmbeddedBitmap> bitmaps;
    for (const WORD id : ids) {
        HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
        HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
        const auto* bytes = loaded != nullptr ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
        if (bytes == nullptr) throw std::runtime_error("the module's bitmaps are damaged");
        // Each bitmap is copied out of the locked resource together with its id, its length given
        // by SizeofResource.
        bitmaps.push_back({id, std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module, resource))});
    }
    return bitmaps;
}

} // namespace host
