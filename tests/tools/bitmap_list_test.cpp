// Bitmap lists: what a line declares, and which line a faulty list is refused at.
#include "bitmap_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Writes `text` to a file in the system temp folder named after `name` and returns its path. Each
// case has a distinct name, so no two cases share a file, and each test removes its file
// afterwards.
std::filesystem::path write_list(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("bitmaps-" + name + ".txt");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the path is returned.
    std::ofstream(path) << text;
    return path;
}

TEST(BitmapList, ReadsEveryColumnAndSkipsComments) {
    const std::filesystem::path path =
        write_list("good", "# id  name  width height bpp  what\n\n0x1000 FACE 250 240 8 dial face  # the face\n"
                           "0x1010 LIT_OVERLAY_2 16 12 24 lit overlay\n");
    // The header comment line and the blank line yield no declarations, which is why exactly two
    // entries are expected.
    const std::vector<BitmapDeclaration> list = read_bitmap_list(path.string());
    std::filesystem::remove(path);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 0x1000u);
    EXPECT_EQ(list[0].name, "FACE");
    EXPECT_EQ(list[0].width, 250);
    EXPECT_EQ(list[0].height, 240);
    EXPECT_EQ(list[0].bits_per_pixel, 8);
    // The trailing '# the face' comment is cut off, but the spaces before it stay, so `what` ends
    // in two spaces.
    EXPECT_EQ(list[0].what, "dial face  ");
    EXPECT_EQ(list[1].name, "LIT_OVERLAY_2");
    EXPECT_EQ(list[1].bits_per_pixel, 24);
}

// One faulty second line: `name` labels the test case, `line` is its text, and `error` is the
// message expected after the "path:2: " prefix.
struct BadLine {
    const char* name;
    const char* line;
    const char* error;
};

class BadBitmapList : public ::testing::TestWithParam<BadLine> {};

// The second line is at fault; the message names the file and that line.
TEST_P(BadBitmapList, NamesTheLineAtFault) {
    // The first line declares id 0x1000 and name FACE, which is what the id_twice and name_twice
    // cases clash with.
    const std::filesystem::path path = write_list(GetParam().name, std::string("0x1000 FACE 10 10 8 face\n") + GetParam().line + "\n");
    try {
        read_bitmap_list(path.string());
        // Reached only if the list is read without throwing.
        ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), path.string() + ":2: " + GetParam().error);
    }
    std::filesystem::remove(path);
}

// The "id_only" and "no_size" cases both expect the column-format message, while a width of 0
// expects "size out of range".
INSTANTIATE_TEST_SUITE_P(
    Lines, BadBitmapList,
    ::testing::Values(
        BadLine{"bad_id", "0x10g0 NEEDLE 10 10 8 needle", "bad bitmap id '0x10g0'"},
        BadLine{"no_name", "0x1100 10 10 8 needle",
                "bad bitmap name '10': the id is followed by a NAME of upper case letters, digits and '_'"},
        BadLine{"lower_case_name", "0x1100 needle 10 10 8 needle",
                "bad bitmap name 'needle': the id is followed by a NAME of upper case letters, digits and '_'"},
        BadLine{"id_only", "0x1100", "expected: id NAME width height bpp what"},
        BadLine{"no_size", "0x1100 NEEDLE needle", "expected: id NAME width height bpp what"},
        BadLine{"size", "0x1100 NEEDLE 0 10 8 needle", "size out of range"},
        BadLine{"depth", "0x1100 NEEDLE 10 10 16 needle", "depth must be 8 or 24"},
        BadLine{"id_twice", "0x1000 NEEDLE 10 10 8 needle", "bitmap id declared twice"},
        BadLine{"name_twice", "0x1100 FACE 10 10 8 needle", "bitmap name 'FACE' declared twice"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

} // namespace
