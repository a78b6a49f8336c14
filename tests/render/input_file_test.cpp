// Panel files and scenarios as a careless or hostile user hands them over: files that
// are no regular files, files and lines far too long, damaged bytes and a byte-order
// mark. Every refusal is quick, short and never echoes the input whole.
#include "panel_file.h"
#include "scenario.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A minimal valid panel: one [Window00] section that places one gauge at (4, 4). It opens the
// gigabyte file and follows the byte-order mark.
constexpr char GOOD_PANEL[] = "[Window00]\ngauge00=Fixture!alpha, 4, 4\n";

// The name becomes the test's suffix through the name generator of the instantiation below. make
// builds the input at the given path, and message is the substring the error must contain.
struct InputCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* message; // after "path: " or "path:line: "
};

class HandedInput : public ::testing::TestWithParam<InputCase> {
protected:
    // The folder is named by process id so that test processes run side by side get separate
    // folders. SetUp clears any leftovers from an earlier crashed run before creating it.
    fs::path folder = fs::path(testing::TempDir()) / ("handed_input_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
};

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each input goes to both readers. A reader that does not throw leaves "(read)", which contains
// none of the listed messages, so every listed case passes only if both readers refuse it.
TEST_P(HandedInput, IsRefusedWithAShortMessageOrReadAsMeant) {
    const fs::path path = folder / "input";
    GetParam().make(path);
    for (auto read : std::initializer_list<std::function<void()>>{[&] { job::read_panel_file(path.string()); },
                                                                  [&] { job::read_scenario(path.string()); }}) {
        std::string message = "(read)";
        try {
            read();
        } catch (const job::FileError& error) {
            message = error.what();
        }
        EXPECT_THAT(message, HasSubstr(GetParam().message));
        // The message may name the path but must not carry the content: the 300-byte and
        // 4097-character lines cannot fit within this bound.
        EXPECT_LT(message.size(), path.string().size() + 200) << message;
        // Only printable ASCII (0x20 to 0x7E) may appear, so control bytes, high bytes and
        // newlines from the input must be escaped or left out of the message.
        EXPECT_TRUE(std::ranges::all_of(message, [](unsigned char c) { return c >= 0x20 && c < 0x7F; })) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HandedInput,
    ::testing::Values(
        InputCase{"folder", [](const fs::path& p) { fs::create_directory(p); }, ": is a folder, not a file"},
        InputCase{"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ": is a FIFO, not a file"},
        InputCase{"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, ": is a device, not a file"},
        InputCase{"gigabytes",
                  [](const fs::path& p) {
                      write(p, GOOD_PANEL);
                      // This grows the file to 4 GiB (4 << 30 bytes). The file stays sparse, so
                      // the test costs neither disk space nor time unless the reader actually
                      // reads it.
                      fs::resize_file(p, std::uintmax_t(4) << 30); // sparse: neither disk nor time
                  },
                  ": is larger than"},
        InputCase{"long_line", [](const fs::path& p) { write(p, "[Window00]\n" + std::string(job::MAX_LINE_LENGTH + 1, 'g') + "\n"); },
                  ":2: is longer than 4096 characters"},
        InputCase{"damaged_bytes", [](const fs::path& p) { write(p, "\x01\xFF" + std::string(300, 'x') + "\"\n"); },
                  ":1: "},
        InputCase{"many_damaged_bytes", [](const fs::path& p) { write(p, "gauge00=" + std::string(300, '\xFF') + "," + std::string(300, '\x01') + "\n"); },
                  ":1: "}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark must be skipped rather than taken as part of the section header, or [Window00] would
// not be found and the gauge name would carry stray bytes.
TEST(HandedPanel, AByteOrderMarkAtTheStartIsAccepted) {
    const fs::path path = fs::path(testing::TempDir()) / "marked_panel.cfg";
    write(path, std::string("\xEF\xBB\xBF") + GOOD_PANEL);
    const job::PanelFile panel = job::read_panel_file(path.string());
    ASSERT_EQ(panel.gauges.size(), 1u);
    EXPECT_EQ(panel.gauges[0].module_and_gauge, "Fixture!alpha");
    fs::remove(path);
}

} // namespace
