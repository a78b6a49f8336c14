// The Windows package for simulator pilots, read from the files the zip unpacks to: its
// layout, its text files with Windows line ends, a panel.cfg fragment placing every gauge,
// and module files that are stripped 32-bit DLLs exporting only the two records, carrying
// their version resource and importing only what every Windows of the simulator has.
// GAUGE_WINDOWS_PACKAGE names the folder the zip was unpacked into; without it the tests
// skip. (The modules' bitmaps: artwork_tests' WindowsFileCarriesEveryDeclaredBitmap.)
#include "pe_file.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::vector<std::string> DELIVERABLES = {GAUGE_DELIVERABLES};

std::filesystem::path package_folder() {
    const char* folder = std::getenv("GAUGE_WINDOWS_PACKAGE");
    return folder != nullptr ? folder : "";
}

#define REQUIRE_PACKAGE()                                                                                              \
    if (package_folder().empty()) GTEST_SKIP() << "no unpacked package named (GAUGE_WINDOWS_PACKAGE)"

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string module_file(const std::string& module) { return (package_folder() / "Gauges" / (module + ".gau")).string(); }

TEST(WindowsPackage, HoldsTheGaugesTheToneThePanelFragmentAndTheInstallNote) {
    REQUIRE_PACKAGE();
    std::set<std::string> expected = {"INSTALL.txt", "Sound/RA_BEEP.WAV", "panel.cfg"};
    for (const std::string& module : DELIVERABLES) expected.insert("Gauges/" + module + ".gau");
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(package_folder())) {
        if (!entry.is_directory()) found.insert(entry.path().lexically_relative(package_folder()).generic_string());
    }
    EXPECT_EQ(found, expected);
}

// Notepad on the simulator's Windows shows a file right only with CR LF line ends.
TEST(WindowsPackage, TextFilesArePlainTextWithWindowsLineEnds) {
    REQUIRE_PACKAGE();
    for (const char* name : {"INSTALL.txt", "panel.cfg"}) {
        const std::string text = read_text(package_folder() / name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_TRUE(text.ends_with("\r\n")) << name;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << name << ": byte " << at;
            if (byte == '\n') {
                EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << name << ": bare line feed at byte " << at;
            }
            if (byte == '\r') {
                EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << name << ": bare CR at byte " << at;
            }
        }
    }
}

// The fragment's gauge lines are the simulator's own: gaugeNN=module!gauge, x, y, width,
// numbered from 00 without a gap, naming only the package's modules, and every one of them.
TEST(WindowsPackage, PanelFragmentPlacesTwentyOneGaugesOfThePackage) {
    REQUIRE_PACKAGE();
    std::istringstream lines(read_text(package_folder() / "panel.cfg"));
    const std::regex gauge_line(R"(gauge(\d\d)=(\w+)!(\w+), (\d+), (\d+), (\d+)\r)");
    std::set<std::string> modules;
    int count = 0;
    bool window_section = false;
    for (std::string line; std::getline(lines, line);) {
        window_section = window_section || line == "[Window00]\r";
        std::smatch match;
        if (!line.starts_with("gauge")) continue;
        ASSERT_TRUE(std::regex_match(line, match, gauge_line)) << line;
        EXPECT_TRUE(window_section) << "gauge line before [Window00]: " << line;
        EXPECT_EQ(std::stoi(match[1]), count) << line;
        modules.insert(match[2]);
        ++count;
    }
    EXPECT_EQ(count, 21);
    EXPECT_EQ(modules, std::set<std::string>(DELIVERABLES.begin(), DELIVERABLES.end()));
}

// Every function each system library must supply on Windows 95, 98, ME, 2000 and XP, for
// the modules to load there; MoveFileExA is missing from it on purpose, since Windows 95,
// 98 and ME have it only as a stub (the radio altimeter looks it up at run time).
std::map<std::string, std::set<std::string>> functions_every_windows_has() {
    std::map<std::string, std::set<std::string>> libraries;
    std::ifstream list(SYSTEM_IMPORTS_LIST);
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string library, function;
        fields >> library >> function;
        libraries[lower(library)].insert(function);
    }
    return libraries;
}

class PackagedModule : public ::testing::TestWithParam<std::string> {};

TEST_P(PackagedModule, IsAStripped32BitDllExportingOnlyTheTwoRecords) {
    REQUIRE_PACKAGE();
    const PeFile file(module_file(GetParam()));
    EXPECT_EQ(file.machine(), 0x14C);
    EXPECT_TRUE(file.is_dll());
    std::vector<std::string> exports = file.exports();
    std::ranges::sort(exports);
    EXPECT_THAT(exports, ::testing::ElementsAre("ImportTable", "Linkage"));
    EXPECT_FALSE(file.has_symbol_table());
    for (const std::string& section : file.section_names()) {
        EXPECT_FALSE(section.starts_with(".debug") || section.starts_with("/")) << "section " << section;
    }
}

TEST_P(PackagedModule, CarriesItsVersionResource) {
    REQUIRE_PACKAGE();
    const PeFile file(module_file(GetParam()));
    PeFile::Version version;
    ASSERT_TRUE(file.version(version));
    EXPECT_THAT(version.file_version, ::testing::ElementsAre(GAUGE_VERSION_MAJOR, GAUGE_VERSION_MINOR, GAUGE_VERSION_PATCH, 0));
    EXPECT_EQ(version.strings["FileVersion"], GAUGE_VERSION);
    EXPECT_EQ(version.strings["ProductName"], GAUGE_PRODUCT_NAME);
    EXPECT_EQ(version.strings["OriginalFilename"], GetParam() + ".gau");
    EXPECT_FALSE(version.strings["FileDescription"].empty());
}

TEST_P(PackagedModule, ImportsOnlyWhatEveryWindowsOfTheSimulatorHas) {
    REQUIRE_PACKAGE();
    const auto supplied = functions_every_windows_has();
    ASSERT_FALSE(supplied.empty()) << SYSTEM_IMPORTS_LIST;
    for (const auto& [library, functions] : PeFile(module_file(GetParam())).imports()) {
        const auto known = supplied.find(lower(library));
        if (known == supplied.end()) {
            ADD_FAILURE() << GetParam() << " imports from " << library << ", which not every Windows has";
            continue;
        }
        for (const std::string& function : functions) {
            EXPECT_TRUE(known->second.contains(function)) << GetParam() << " imports " << library << "!" << function;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PackagedModule, ::testing::ValuesIn(DELIVERABLES),
                         [](const auto& info) { return info.param; });

} // namespace
