/*
 * Reads a bitmap declaration file line by line into BitmapDeclaration records and throws on the
 * first bad line with the file name and line number. Text from '#' on is dropped and blank lines
 * are skipped. The fields are checked in order, and ids and names must each be unique across the
 * whole file.
 */
#include "bitmap_list.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// A name the build can turn into a C++ constant.
bool is_bitmap_name(const std::string& name) {
    // After a leading upper-case letter, digits and '_' may follow: "MAP_2" passes, "2MAP" and
    // "Map" fail.
    auto allowed = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    return !name.empty() && name[0] >= 'A' && name[0] <= 'Z' && std::all_of(name.begin(), name.end(), allowed);
}

} // namespace

std::vector<BitmapDeclaration> read_bitmap_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::vector<BitmapDeclaration> list;
    std::set<std::uint32_t> seen;
    std::set<std::string> names;
    std::string line;
    // `number` counts every physical line, blank and comment lines too, so that messages match an
    // editor's line numbers.
    for (int number = 1; std::getline(in, line); ++number) {
        auto fail = [&](const std::string& problem) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + problem);
        };
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string id_text;
        if (!(fields >> id_text)) continue;
        BitmapDeclaration bitmap{};
        try {
            std::size_t used = 0;
            // Base 0 accepts decimal, "0x" hex and leading-0 octal ("0x10" is 16); requiring all
            // characters used rejects text like "12abc".
            unsigned long id = std::stoul(id_text, &used, 0);
            if (used != id_text.size() || id == 0 || id > 0xFFFF) fail("bad bitmap id '" + id_text + "'");
            bitmap.id = static_cast<std::uint32_t>(id);
        } catch (const std::logic_error&) {
            fail("bad bitmap id '" + id_text + "'");
        }
        if (!(fields >> bitmap.name)) fail("expected: id NAME width height bpp what");
        if (!is_bitmap_name(bitmap.name)) fail("bad bitmap name '" + bitmap.name + "': the id is followed by a NAME of upper case letters, digits and '_'");
        if (!(fields >> bitmap.width >> bitmap.height >> bitmap.bits_per_pixel)) fail("expected: id NAME width height bpp what");
        if (bitmap.width < 1 || bitmap.width > 4096 || bitmap.height < 1 || bitmap.height > 4096) fail("size out of range");
        if (bitmap.bits_per_pixel != 8 && bitmap.bits_per_pixel != 24) fail("depth must be 8 or 24");
        // The rest of the line, without its leading blanks, becomes the description; it may be
        // empty.
        std::getline(fields >> std::ws, bitmap.what);
        // The duplicate checks run only after every field has passed, so a malformed line reports
        // its format error first.
        if (!seen.insert(bitmap.id).second) fail("bitmap id declared twice");
        if (!names.insert(bitmap.name).second) fail("bitmap name '" + bitmap.name + "' declared twice");
        list.push_back(bitmap);
    }
    return list;
}
