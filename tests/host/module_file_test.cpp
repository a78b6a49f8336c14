// Module files the host refuses before the system loader sees them: files cut short or
// damaged, files of another kind than a regular file, and module names that are paths.
#include "host_fixture.h"

#include "elf_image.h"
#include "input_file.h"
#include "module_check.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test gets its own copy of the fixture's bytes to damage. The copy is read under the host's
// file-size cap.
std::string fixture_bytes() { return host::read_input_file(std::string(GAUGE_DIR) + "/Fixture.so", host::MAX_MODULE_FILE_BYTES); }

template <typename T>
T field_at(const std::string& file, std::size_t offset) {
    // The copy goes through memcpy because ELF fields sit at arbitrary offsets in a std::string,
    // where a cast pointer could be misaligned.
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}
template <typename T>
void set_field(std::string& file, std::size_t offset, T value) {
    std::memcpy(file.data() + offset, &value, sizeof value);
}

// The offset of the first program header of a type.
std::size_t program_header(const std::string& file, unsigned type) {
    // This walks e_phnum entries of sizeof(Phdr) from e_phoff and returns the file offset of the
    // first entry whose p_type matches. A fixture without such a header stops the test setup with
    // a logic_error.
    const auto header = field_at<ElfW(Ehdr)>(file, 0);
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = header.e_phoff + i * sizeof(ElfW(Phdr));
        if (field_at<ElfW(Phdr)>(file, at).p_type == type) return at;
    }
    throw std::logic_error("the fixture has no program header of that type");
}

// Each case names a temporary file, changes the good fixture's bytes in place, and gives the text
// the refusal must contain.
struct DamagedFile {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* refusal;
};

class DamagedModuleFile : public HostTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedModuleFile, IsRefusedWithTheReasonAndTheHostGoesOn) {
    std::string file = fixture_bytes();
    GetParam().damage(file);
    // The file is named after the case, so the cases never write over one another.
    const fs::path path = fs::path(testing::TempDir()) / (std::string("Damaged_") + GetParam().name + ".so");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    try {
        panel.load_module(path.string());
        ADD_FAILURE() << "loaded";
    } catch (const host::ModuleError& error) {
        EXPECT_THAT(error.what(), HasSubstr("refused: "));
        EXPECT_THAT(error.what(), HasSubstr(GetParam().refusal));
    }
    fs::remove(path);
    // After the refusal, the good module must still place and update without faults. A failed load
    // must leave the host usable.
    panel.update(panel.place("Fixture!alpha"));
    expect_no_faults();
}

const auto load_segment = [](std::string& file) { return program_header(file, PT_LOAD); };
const auto dynamic_segment = [](std::string& file) { return program_header(file, PT_DYNAMIC); };

// The cases cut the file at each table in turn and then corrupt header fields one at a time. Their
// messages run from "the ELF header" to "the section header table". Cutting a single last byte
// already reaches the section header table. The word-size case writes the class opposite to this
// build's pointer width.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedModuleFile,
    ::testing::Values(
        DamagedFile{"empty", [](std::string& f) { f.clear(); }, "is not a shared library"},
        DamagedFile{"header_cut", [](std::string& f) { f.resize(20); }, "is cut short: the ELF header"},
        DamagedFile{"headers_cut", [](std::string& f) { f.resize(sizeof(ElfW(Ehdr)) + 10); }, "is cut short: the program header table"},
        DamagedFile{"last_byte", [](std::string& f) { f.pop_back(); }, "is cut short: the section header table"},
        DamagedFile{"in_the_bitmaps", [](std::string& f) { f.resize(f.size() / 2); }, "is cut short"},
        DamagedFile{"in_the_code",
                    [](std::string& f) {
                        // This is the program header right after the first PT_LOAD entry. Cutting
                        // the file halfway through its bytes gives the "segment 1" refusal.
                        const auto code = field_at<ElfW(Phdr)>(f, load_segment(f) + sizeof(ElfW(Phdr)));
                        f.resize(code.p_offset + code.p_filesz / 2);
                    },
                    "is cut short: segment 1"},
        DamagedFile{"word_size", [](std::string& f) { f[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; }, "another word size"},
        DamagedFile{"byte_order", [](std::string& f) { f[EI_DATA] = ELFDATA2MSB; }, "another byte order"},
        DamagedFile{"machine", [](std::string& f) { set_field<ElfW(Half)>(f, offsetof(ElfW(Ehdr), e_machine), EM_ARM); }, "built for machine 40"},
        DamagedFile{"program", [](std::string& f) { set_field<ElfW(Half)>(f, offsetof(ElfW(Ehdr), e_type), ET_EXEC); }, "is not a shared library (ELF type 2)"},
        DamagedFile{"header_table", [](std::string& f) { set_field<ElfW(Half)>(f, offsetof(ElfW(Ehdr), e_phnum), 0); }, "damaged program header table"},
        DamagedFile{"segment_sizes",
                    [](std::string& f) {
                        const std::size_t at = load_segment(f);
                        // p_filesz is set one above p_memsz, so the segment claims more file bytes
                        // than memory.
                        set_field<decltype(ElfW(Phdr)::p_filesz)>(f, at + offsetof(ElfW(Phdr), p_filesz), field_at<ElfW(Phdr)>(f, at).p_memsz + 1);
                    },
                    "holds more in the file than in memory"},
        DamagedFile{"huge_segment",
                    [](std::string& f) { set_field<decltype(ElfW(Phdr)::p_memsz)>(f, load_segment(f) + offsetof(ElfW(Phdr), p_memsz), decltype(ElfW(Phdr)::p_memsz)(-1) / 2); },
                    "lies beyond"},
        DamagedFile{"dynamic_outside",
                    [](std::string& f) { set_field<decltype(ElfW(Phdr)::p_offset)>(f, dynamic_segment(f) + offsetof(ElfW(Phdr), p_offset), f.size() - 8); },
                    "is cut short: the dynamic section"},
        DamagedFile{"dynamic_unterminated",
                    [](std::string& f) {
                        const auto dynamic = field_at<ElfW(Phdr)>(f, dynamic_segment(f));
                        // Every DT_NULL within the dynamic segment's file bytes becomes DT_DEBUG,
                        // so the table never meets its end entry.
                        for (std::size_t at = dynamic.p_offset; at + sizeof(ElfW(Dyn)) <= dynamic.p_offset + dynamic.p_filesz; at += sizeof(ElfW(Dyn))) {
                            if (field_at<ElfW(Dyn)>(f, at).d_tag == DT_NULL) set_field<decltype(ElfW(Dyn)::d_tag)>(f, at, DT_DEBUG);
                        }
                    },
                    "without its end entry"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exported records off their boundary, in a module laid out inert: the record
// checks refuse them before any field is read.
class MisplacedRecord : public ::testing::TestWithParam<const char*> {};

// This test needs no HostTest panel. The records are checked on an image built from the bytes, and
// check_module is called directly.
TEST_P(MisplacedRecord, IsRefusedAsMisaligned) {
    std::string file = fixture_bytes();
    const std::string_view symbols = host::find_section(file, ".dynsym"), names = host::find_section(file, ".dynstr");
    ASSERT_FALSE(symbols.empty());
    ASSERT_FALSE(names.empty());
    bool moved = false;
    // This walks every symbol in .dynsym. The views from find_section point into `file`, so
    // offsets can be derived from them.
    for (std::size_t at = 0; at + sizeof(ElfW(Sym)) <= symbols.size(); at += sizeof(ElfW(Sym))) {
        ElfW(Sym) symbol;
        std::memcpy(&symbol, symbols.data() + at, sizeof symbol);
        // The name must match exactly: the string at st_name starts with the export name, and a
        // NUL follows it. "Linkage" therefore does not match a longer name that begins the same
        // way.
        if (symbol.st_name >= names.size() || names.substr(symbol.st_name).find(GetParam()) != 0 ||
            names[symbol.st_name + std::strlen(GetParam())] != '\0') {
            continue;
        }
        // This is the file offset of this symbol's st_value. It is the view's distance from the
        // file start, plus the entry offset, plus the field offset.
        const std::size_t offset = static_cast<std::size_t>(symbols.data() - file.data()) + at + offsetof(ElfW(Sym), st_value);
        // Adding 1 moves the record one byte off its boundary.
        set_field<decltype(symbol.st_value)>(file, offset, symbol.st_value + 1);
        moved = true;
    }
    ASSERT_TRUE(moved) << GetParam() << " is not exported";
    try {
        const host::InertImage image(file, host::check_elf(file));
        host::check_module(image);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(std::string(GetParam()) + " is misaligned"));
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, MisplacedRecord, ::testing::Values("Linkage", "ImportTable"));

struct OddFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* refusal;
};

class OddModuleFile : public HostTest, public ::testing::WithParamInterface<OddFile> {};

// None of these may block the host or be read for ever.
TEST_P(OddModuleFile, IsRefusedWithoutReadingIt) {
    // The folder is named after the process id, so runs in parallel do not share it. It is emptied
    // first in case an earlier run left it behind.
    const fs::path folder = fs::path(testing::TempDir()) / ("odd_modules_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    GetParam().make(folder / "Odd.so");
    // This panel looks for modules only in the scratch folder. Placing "Odd!alpha" makes it try
    // Odd.so, which is the odd file.
    host::PanelHost odd_panel(folder.string());
    try {
        odd_panel.place("Odd!alpha");
        ADD_FAILURE() << "placed";
    } catch (const host::ModuleError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().refusal));
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddModuleFile,
    ::testing::Values(OddFile{"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a file"},
                      OddFile{"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a file"},
                      OddFile{"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device, not a file"},
                      OddFile{"huge",
                              [](const fs::path& p) {
                                  std::ofstream(p) << "x";
                                  // The file is one byte over the cap, so the size check has to
                                  // refuse it without reading it.
                                  fs::resize_file(p, host::MAX_MODULE_FILE_BYTES + 1); // sparse: no disk used
                              },
                              "is larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

class ModuleNameFromAPanel : public HostTest, public ::testing::WithParamInterface<const char*> {};

// A panel names a module of the gauges folder, never a library elsewhere.
TEST_P(ModuleNameFromAPanel, ThatIsAPathIsRefusedBeforeAnythingLoads) {
    // A real copy of the fixture sits outside the gauges folder. The "@" names point at it, so a
    // refusal cannot be put down to a missing file.
    const fs::path elsewhere = fs::path(testing::TempDir()) / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(module_path("Fixture"), elsewhere / "Fixture.so", fs::copy_options::overwrite_existing);
    std::string name = GetParam();
    // "@!alpha" becomes "<tmp>/elsewhere/Fixture!alpha", an absolute path to the copy.
    if (name.starts_with("@")) name = (elsewhere / "Fixture").string() + name.substr(1);
    try {
        panel.place(name);
        ADD_FAILURE() << "placed " << name;
    } catch (const host::ModuleError& error) {
        EXPECT_THAT(error.what(), HasSubstr("is not a plain name"));
    }
    // Nothing was loaded, not even the fixture under its plain name.
    EXPECT_EQ(panel.find_module("Fixture"), nullptr);
}

// The names cover relative paths with either slash, a file extension, "..", an empty module, a
// space, and a control byte. All of them must fail the plain-name check.
INSTANTIATE_TEST_SUITE_P(Paths, ModuleNameFromAPanel,
                         ::testing::Values("@!alpha", "../gauges/Fixture!alpha", "./Fixture!alpha", "sub/Fixture!alpha",
                                           "..\\Fixture!alpha", "Fixture.so!alpha", "..!alpha", "!alpha", "Fix ture!alpha",
                                           "Fixture\x01!alpha"));

} // namespace
