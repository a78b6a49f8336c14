// The decision-height settings file: its exact bytes, reading back, damaged and foreign
// files, and saves that fail part way.
#include "decision_height_store.h"
#include "radio_altimeter_support.h"

#include <gmock/gmock.h>

namespace {

// Settings file that the store reads and writes, relative to the working directory; the tests give
// the folder and file names in other cases to check matching without regard to case.
const std::filesystem::path SETTINGS = "Aircraft/zeva_dh_val.gcf";
// Key that opens every valid settings file; with_key puts it in the first KEY.size() bytes, ahead
// of the stored value.
const Bytes KEY = {0x44, 0x48, 0x5F, 0x30, 0x30, 0x31};

// Each test starts with decision_height at 0 and an empty Aircraft folder, and ends by checking
// that no file descriptor is left open, so every failure path of save and load must close what it
// opened.
class StoreTest : public ::testing::Test {
protected:
    FreshDirectory directory;

    void SetUp() override {
        decision_height = 0;
        std::filesystem::create_directory("Aircraft");
    }
    void TearDown() override {
        EXPECT_EQ(platform::open_objects().file_descriptors, 0u);
    }
};

// One round-trip case: a value of the decision_height global and the exact bytes expected after
// the key.
struct StoredValue {
    i32 value;
    Bytes bytes_after_key;
};

class StoreVectorTest : public StoreTest, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(StoreVectorTest, WritesTheExactBytesAndReadsThemBack) {
    decision_height = GetParam().value;
    save_decision_height();
    EXPECT_EQ(read_file(SETTINGS), with_key(GetParam().bytes_after_key));
    // Every byte of this sentinel is nonzero, so a load that left any byte of the old value in
    // place would be caught.
    decision_height = 0x55555555;
    load_decision_height();
    EXPECT_EQ(decision_height, GetParam().value);
}

// The value is stored as four little-endian bytes, and each 0x0A byte is written as 0x0D 0x0A; for
// example 2570 is 0x0A0A, which gives 0A 0A 00 00 and so 0D 0A 0D 0A 00 00, while 0x1A and a 0x0D
// that is not followed by 0x0A pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Vectors, StoreVectorTest,
                         ::testing::Values(StoredValue{300, {0x2C, 0x01, 0x00, 0x00}},
                                           StoredValue{10, {0x0D, 0x0A, 0x00, 0x00, 0x00}},
                                           StoredValue{2570, {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x00}},
                                           StoredValue{1050, {0x1A, 0x04, 0x00, 0x00}},
                                           StoredValue{-5, {0xFB, 0xFF, 0xFF, 0xFF}},
                                           // A lone 0x0D is a plain byte, even just before a translated line feed.
                                           StoredValue{13, {0x0D, 0x00, 0x00, 0x00}},
                                           StoredValue{0x0A0D, {0x0D, 0x0D, 0x0A, 0x00, 0x00}},
                                           StoredValue{0x0A0A0A0A, {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A}}));

// A file that ends partway through the value still loads, and only the bytes present are
// overwritten.
TEST_F(StoreTest, AShortValueReplacesOnlyTheLowOrderBytes) {
    write_file(SETTINGS, with_key({0x2C, 0x01}));
    load_decision_height();
    EXPECT_EQ(decision_height, 300);
    decision_height = 65540; // 04 00 01 00
    load_decision_height();
    EXPECT_EQ(decision_height, 65836); // 2C 01 01 00
}

// Only the first four value bytes count; a trailing CR LF and other bytes change nothing.
TEST_F(StoreTest, BytesAfterTheValueAreIgnored) {
    write_file(SETTINGS, with_key({0x2C, 0x01, 0x00, 0x00, 0x0D, 0x0A, 0x99}));
    load_decision_height();
    EXPECT_EQ(decision_height, 300);
}

// Flips one key byte at a time by 0x20, so a key that matches except in letter case is also
// rejected; 77 shows whether the load touched the setting.
TEST_F(StoreTest, AForeignKeyInAnyCharacterLeavesTheSettingAlone) {
    for (std::size_t position = 0; position < KEY.size(); ++position) {
        Bytes file = with_key({0x2C, 0x01, 0x00, 0x00});
        file[position] ^= 0x20;
        write_file(SETTINGS, file);
        decision_height = 77;
        load_decision_height();
        EXPECT_EQ(decision_height, 77) << "key byte " << position;
    }
}

// First with no file at all, then with a file one byte shorter than the key.
TEST_F(StoreTest, AFileShorterThanTheKeyOrMissingLeavesTheSettingAlone) {
    decision_height = 77;
    load_decision_height();
    EXPECT_EQ(decision_height, 77);
    write_file(SETTINGS, {0x44, 0x48, 0x5F, 0x30, 0x30});
    load_decision_height();
    EXPECT_EQ(decision_height, 77);
}

// The lower-case folder is removed so that only the upper-case names exist, and both load and save
// must find them.
TEST_F(StoreTest, FindsFolderAndFileInAnyCase) {
    std::filesystem::remove("Aircraft");
    write_file("AIRCRAFT/Zeva_DH_Val.GCF", with_key({0x2C, 0x01, 0x00, 0x00}));
    load_decision_height();
    EXPECT_EQ(decision_height, 300);
    decision_height = 10;
    save_decision_height();
    // The existing file is replaced, not joined by a second one.
    EXPECT_EQ(read_file("AIRCRAFT/Zeva_DH_Val.GCF"), with_key({0x0D, 0x0A, 0x00, 0x00, 0x00}));
    // Counting every entry also catches a waiting or temporary file left beside the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("AIRCRAFT"), std::filesystem::directory_iterator()), 1);
}

// Save must not create the Aircraft folder; the whole working directory stays empty.
TEST_F(StoreTest, WithoutTheAircraftFolderNothingIsSavedAndNoFolderMade) {
    std::filesystem::remove("Aircraft");
    decision_height = 300;
    save_decision_height();
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

// Counts the folder's direct entries, whether files or folders.
std::size_t files_in(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// The platform call to fail, which occurrence of it fails (1 is the first), and whether
// MoveFileExA can replace an existing file.
struct FailingSaveStep {
    const char* call;
    unsigned occurrence;
    bool replacing_move = true; // false: Windows 95, 98 and ME
};

class FailingSaveTest : public StoreTest, public ::testing::WithParamInterface<FailingSaveStep> {};

// Whichever step fails, the earlier 300 stays byte for byte and no partial or temporary file is
// left.
TEST_P(FailingSaveTest, KeepsTheEarlierSettingWholeAndLeavesNoStrayFile) {
    const Bytes earlier = with_key({0x2C, 0x01, 0x00, 0x00});
    write_file(SETTINGS, earlier);
    decision_height = 2570;
    platform::set_replacing_move(GetParam().replacing_move);
    platform::fail_call(GetParam().call, GetParam().occurrence);
    save_decision_height();
    EXPECT_EQ(read_file(SETTINGS), earlier);
    EXPECT_EQ(files_in("Aircraft"), 1u);
}

// With a replacing move the final step is MoveFileExA; without one, the old file is first removed
// with _unlink, so that call is the last failure that can still keep the earlier setting.
INSTANTIATE_TEST_SUITE_P(Steps, FailingSaveTest,
                         ::testing::Values(FailingSaveStep{"_sopen", 1}, FailingSaveStep{"_write", 1},
                                           FailingSaveStep{"_write", 2}, FailingSaveStep{"_close", 1},
                                           FailingSaveStep{"MoveFileExA", 1}, FailingSaveStep{"_sopen", 1, false},
                                           FailingSaveStep{"_write", 1, false}, FailingSaveStep{"_write", 2, false},
                                           FailingSaveStep{"_close", 1, false}, FailingSaveStep{"_unlink", 1, false}),
                         [](const auto& info) {
                             // Adding the bool to the pointer skips a leading underscore, so
                             // "_write", 2 without a replacing move becomes write2OnWindows9x.
                             return std::string(info.param.call + (info.param.call[0] == '_')) +
                                    std::to_string(info.param.occurrence) +
                                    (info.param.replacing_move ? "" : "OnWindows9x");
                         });

// Windows 95, 98 and ME cannot replace a file in one step: the old file goes first and the
// complete new one waits beside it until it is moved into place.
class WindowsWithoutReplacingMoveTest : public StoreTest {
protected:
    // Name the complete new file has while it waits for the old one to be removed.
    const std::filesystem::path waiting = "Aircraft/zeva_dh_val.new";
    void SetUp() override {
        // The base SetUp runs first, so the global is reset and the folder exists before replacing
        // moves are turned off.
        StoreTest::SetUp();
        platform::set_replacing_move(false);
    }
};

// The first pass saves with no file present; the second writes 300 over the file that pass left
// and then saves again.
TEST_F(WindowsWithoutReplacingMoveTest, ReplacesTheSettingAndLeavesOneFile) {
    for (const bool earlier_file : {false, true}) {
        if (earlier_file) write_file(SETTINGS, with_key({0x2C, 0x01, 0x00, 0x00}));
        decision_height = 2570;
        save_decision_height();
        EXPECT_EQ(read_file(SETTINGS), with_key({0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x00}));
        EXPECT_EQ(files_in("Aircraft"), 1u);
        decision_height = 0;
        load_decision_height();
        EXPECT_EQ(decision_height, 2570) << (earlier_file ? "over an earlier file" : "the first save");
    }
}

// MoveFileA fails after the old file is already gone, so only the waiting file holds the new
// setting, and load must take it from there.
TEST_F(WindowsWithoutReplacingMoveTest, AMoveThatNeverHappenedLeavesTheNewSettingToBeRead) {
    write_file(SETTINGS, with_key({0x2C, 0x01, 0x00, 0x00}));
    decision_height = 2570;
    platform::fail_call("MoveFileA");
    save_decision_height();
    EXPECT_FALSE(std::filesystem::exists(SETTINGS));
    EXPECT_EQ(read_file(waiting), with_key({0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x00}));
    decision_height = 0;
    load_decision_height();
    EXPECT_EQ(decision_height, 2570);
    // The next save puts everything right.
    decision_height = 300;
    save_decision_height();
    EXPECT_EQ(read_file(SETTINGS), with_key({0x2C, 0x01, 0x00, 0x00}));
    EXPECT_EQ(files_in("Aircraft"), 1u);
}

// Name of the test case, whether a settings file holding 300 also exists, the waiting file's
// bytes, and the value expected after load, where 77 means the setting was left alone.
struct WaitingFile {
    const char* name;
    bool settings_file;
    Bytes waiting;
    i32 loaded;
};

class WaitingFileTest : public StoreTest, public ::testing::WithParamInterface<WaitingFile> {};

// A waiting file counts only where the settings file is gone, and only when complete: a
// save cut short while writing it never replaced anything.
TEST_P(WaitingFileTest, IsReadOnlyInPlaceOfAMissingSettingsFileAndWhole) {
    if (GetParam().settings_file) write_file(SETTINGS, with_key({0x2C, 0x01, 0x00, 0x00}));
    write_file("Aircraft/zeva_dh_val.new", GetParam().waiting);
    decision_height = 77;
    load_decision_height();
    EXPECT_EQ(decision_height, GetParam().loaded);
}

// A complete waiting file gives 10; beside a settings file the settings file's 300 wins; a waiting
// file cut short inside its value is ignored, unlike a short settings file; a key that differs in
// its last byte is ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, WaitingFileTest,
    ::testing::Values(WaitingFile{"Complete", false, with_key({0x0D, 0x0A, 0x00, 0x00, 0x00}), 10},
                      WaitingFile{"BesideTheSettingsFile", true, with_key({0x0D, 0x0A, 0x00, 0x00, 0x00}), 300},
                      WaitingFile{"CutShort", false, with_key({0x2C, 0x01}), 77},
                      WaitingFile{"Foreign", false, {0x44, 0x48, 0x5F, 0x30, 0x30, 0x32, 0, 0, 0, 0}, 77}),
    [](const auto& info) { return std::string(info.param.name); });

// The file exists and its key would match, but the failed read must leave the global at 77.
TEST_F(StoreTest, AFailedReadLeavesTheSettingAlone) {
    write_file(SETTINGS, with_key({0x2C, 0x01, 0x00, 0x00}));
    decision_height = 77;
    platform::fail_call("_read");
    load_decision_height();
    EXPECT_EQ(decision_height, 77);
}

} // namespace
