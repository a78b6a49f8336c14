// What the radio altimeter relies on from the Windows services, run against the system's
// own on Windows and against the platform library elsewhere, so that the two agree: the
// settings file's bytes, moves that replace or refuse, the tone read through the
// multimedia file functions into a DirectSound buffer, the message boxes that tell of a
// bad tone (answered at once, shown by the host), and the gauge on the panel host.
// The framework (through the host) before the Windows headers: they define some of its
// names as macros.
#include "panel_host.h"
#include "platform_echo.h"
#include "quoted_text.h"
#include "test_files.h"

#include "alert_sound.h"
#include "decision_height_store.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

const std::filesystem::path SETTINGS = "Aircraft/zeva_dh_val.gcf";
constexpr char TONE_PATH[] = ".\\Sound\\RA_BEEP.WAV";

// Each test in an empty folder of its own as the current directory, with Aircraft/.
class ServicesTest : public ::testing::Test {
protected:
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder;
    std::ostringstream told;
    std::unique_ptr<host::PlatformEcho> echo = std::make_unique<host::PlatformEcho>(told);

    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("radio-altimeter-services-" + std::to_string(random()));
        std::filesystem::create_directories(folder / "Aircraft");
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        echo.reset();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::string box(const char* text) { return "message box \"Soundlib-Fehler\": " + text::quoted(text) + "\n"; }
};

struct StoredValue {
    i32 value;
    Bytes bytes_after_key;
};

class StoreOnTheServices : public ServicesTest, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(StoreOnTheServices, WritesTheExactBytesAndReadsThemBack) {
    for (const bool earlier_file : {false, true}) {
        decision_height = GetParam().value;
        save_decision_height();
        EXPECT_EQ(read_file(SETTINGS), with_key(GetParam().bytes_after_key)) << (earlier_file ? "replacing" : "first");
        decision_height = 0x55555555;
        EXPECT_TRUE(load_decision_height());
        EXPECT_EQ(decision_height, GetParam().value);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("Aircraft"), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Vectors, StoreOnTheServices,
                         ::testing::Values(StoredValue{300, {0x2C, 0x01, 0x00, 0x00}},
                                           StoredValue{10, {0x0D, 0x0A, 0x00, 0x00, 0x00}},
                                           StoredValue{2570, {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x00}},
                                           StoredValue{1050, {0x1A, 0x04, 0x00, 0x00}},
                                           StoredValue{-5, {0xFB, 0xFF, 0xFF, 0xFF}}));

// A save that had to remove the settings file first left the complete new one waiting.
TEST_F(ServicesTest, AWaitingSettingIsReadWhereTheSettingsFileIsGone) {
    write_file("Aircraft/zeva_dh_val.new", with_key({0x2C, 0x01, 0x00, 0x00}));
    decision_height = 77;
    EXPECT_TRUE(load_decision_height());
    EXPECT_EQ(decision_height, 300);
}

// A plain move never replaces; the replacing one is found in the kernel library at run time.
TEST_F(ServicesTest, MovesRefuseOrReplaceAsTheStoreExpects) {
    write_file("a", {1});
    write_file("b", {2});
    EXPECT_FALSE(MoveFileA("a", "b"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileA("missing", "c"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    const auto replacing_move =
        reinterpret_cast<decltype(&MoveFileExA)>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "MoveFileExA")));
    ASSERT_NE(replacing_move, nullptr);
    EXPECT_TRUE(replacing_move("a", "b", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read_file("b"), Bytes{1});
    EXPECT_FALSE(std::filesystem::exists("a"));
}

// The "data" chunk before an 18-byte "fmt " chunk, found by a path of another case.
TEST_F(ServicesTest, LoadsPlaysAndRewindsTheTone) {
    write_file("Sound/Ra_Beep.wav",
               riff_file("WAVE", {{"data", tone_samples(TONE_SAMPLES)}, {"fmt ", pcm_format(1, 1, 8000, 8, 2)}}));
    AlertSound* sound = load_alert_sound(GetActiveWindow(), ".\\SOUND\\ra_beep.WAV");
    ASSERT_NE(sound, nullptr) << told.str();
    EXPECT_EQ(sound->data_length, TONE_SAMPLES);
    EXPECT_EQ(sound->wave_format->nSamplesPerSec, 8000u);
    EXPECT_EQ(sound->wave_format->cbSize, 0);
    EXPECT_EQ(play_alert_sound(GetActiveWindow(), sound), 0);
    DWORD status = 0;
    ASSERT_TRUE(SUCCEEDED(sound->sound_buffer->GetStatus(&status)));
    EXPECT_NE(status & DSBSTATUS_PLAYING, 0u);
    EXPECT_EQ(play_alert_sound(GetActiveWindow(), sound), 0);
    release_alert_sound(sound);
    EXPECT_EQ(told.str(), "");
}

Bytes first_bytes(Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

struct BadTone {
    const char* name;
    Bytes file; // empty: no file at all
    const char* message;
};

class BadToneTest : public ServicesTest, public ::testing::WithParamInterface<BadTone> {};

TEST_P(BadToneTest, IsToldInItsBoxAndLeavesNoTone) {
    if (!GetParam().file.empty()) write_file("Sound/RA_BEEP.WAV", GetParam().file);
    EXPECT_EQ(load_alert_sound(GetActiveWindow(), TONE_PATH), nullptr);
    EXPECT_EQ(told.str(), box(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadToneTest,
    ::testing::Values(
        BadTone{"Missing", {}, "Sound-File ungueltig\n"},
        BadTone{"NotRiff", riff_file("WAVE", {{"fmt ", pcm_format()}, {"data", tone_samples(8)}}, "RIFX"),
                "Sound-File ungueltig\n"},
        BadTone{"NotPcm", riff_file("WAVE", {{"fmt ", pcm_format(3)}, {"data", tone_samples(8)}}), "Sound-File ungueltig\n"},
        BadTone{"ShortFormat", riff_file("WAVE", {{"fmt ", first_bytes(pcm_format(), 14)}}), "Sound-File ungueltig\n"},
        BadTone{"DataPastTheEnd", riff_file("WAVE", {{"fmt ", pcm_format()}, {"data", tone_samples(8), 4000}}),
                "Ungueltiges Format oder nicht genuegend Speicher"}),
    [](const auto& info) { return std::string(info.param.name); });

// The gauge on the host: initialize loads the setting and the tone, kill saves the setting.
class GaugeOnTheServices : public ServicesTest {
protected:
    host::PanelHost panel{GAUGE_DIR};
    void fly() {
        host::PlacedGauge& gauge = panel.place("Zorvane!ZEVA_TRX_410");
        for (int cycle = 0; cycle < 3; ++cycle) panel.update(gauge);
        panel.remove(gauge);
        EXPECT_TRUE(panel.faults().empty());
    }
};

TEST_F(GaugeOnTheServices, KeepsTheSettingWithItsTone) {
    write_file("Sound/RA_BEEP.WAV", alert_tone_file());
    write_file(SETTINGS, with_key({0x2C, 0x01, 0x00, 0x00}));
    fly();
    EXPECT_EQ(told.str(), "");
    EXPECT_EQ(read_file(SETTINGS), with_key({0x2C, 0x01, 0x00, 0x00}));
}

TEST_F(GaugeOnTheServices, WithoutItsToneTellsSoOnceAndRunsOn) {
    fly();
    EXPECT_EQ(told.str(), box("Sound-File ungueltig\n"));
    EXPECT_EQ(read_file(SETTINGS), with_key({0x00, 0x00, 0x00, 0x00}));
}

} // namespace
