// Draws one module's bitmaps from its declaration list and its own records, with the
// module's painter (artwork::paint_module; records and painter are linked into this
// program), and writes them as the module build needs them: one .bmp per id for review
// and for the Windows resource compiler, a resource script, the blob embedded in module
// files on other targets, and a contact sheet.
//
//   artwork_<Module> --module NAME --list bitmaps.txt --bmp-dir DIR [--rc FILE] [--blob FILE] [--sheet FILE.png]
#include "bitmap_blob.h"
#include "bitmap_list.h"
#include "command_line.h"
#include "contact_sheet.h"
#include "dib.h"
#include "paint.h"
#include "scene.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

namespace {

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno));
}

std::string hex_id(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

// Bitmaps the records name but the list does not declare: the module would miss them.
void warn_undeclared(const artwork::Scene& scene, const std::vector<BitmapDeclaration>& list) {
    std::set<std::uint32_t> declared;
    for (const BitmapDeclaration& bitmap : list) declared.insert(bitmap.id);
    for (const artwork::GaugeRecords& gauge : scene.gauges()) {
        for (const ElementHeader* element : gauge.elements) {
            if (element->bitmap_id != BITMAP_NONE && !declared.contains(element->bitmap_id)) {
                std::cerr << "artwork: warning: gauge \"" << gauge.name << "\" shows bitmap " << hex_id(element->bitmap_id)
                          << ", which the list does not declare\n";
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("Draws a module's bitmaps from its declaration list and its own records.", "artwork");
    cli::set_up(app);
    std::string module, list_path, dir, rc_path, blob_path, sheet_path;
    app.add_option("--module", module, "the module's name")->required();
    app.add_option("--list", list_path, "its bitmap declarations (bitmaps.txt)")->required();
    app.add_option("--bmp-dir", dir, "where the .bmp files go")->required();
    app.add_option("--rc", rc_path, "a resource script to write");
    app.add_option("--blob", blob_path, "the blob to embed in module files");
    app.add_option("--sheet", sheet_path, "a contact sheet to draw (PNG)");
    return cli::run(app, argc, argv, [&](std::ostream&) {
        const std::vector<BitmapDeclaration> list = read_bitmap_list(list_path);
        const artwork::Scene scene = artwork::Scene::from_linkage(Linkage);
        warn_undeclared(scene, list);
        std::vector<EmbeddedBitmap> embedded;
        std::vector<artwork::SheetEntry> sheet;
        std::string rc;
        for (const BitmapDeclaration& bitmap : list) {
            const artwork::Job job{bitmap, scene, list};
            const RgbImage image = artwork::paint_module(job);
            if (image.width != bitmap.width || image.height != bitmap.height) {
                throw std::runtime_error(hex_id(bitmap.id) + ": painted at the wrong size");
            }
            std::vector<std::uint8_t> dib = encode_dib(image, bitmap.bits_per_pixel);
            const std::string file = dir + "/" + hex_id(bitmap.id) + ".bmp";
            write_file(file, bmp_file_from_dib(dib));
            rc += std::to_string(bitmap.id) + " BITMAP \"" + file + "\"\n";
            DecodedDib written;
            if (!sheet_path.empty() && decode_dib(dib, written)) sheet.push_back({bitmap, written.image});
            embedded.push_back({bitmap.id, std::move(dib)});
        }
        if (!rc_path.empty()) write_file(rc_path, std::vector<std::uint8_t>(rc.begin(), rc.end()));
        if (!blob_path.empty()) write_file(blob_path, pack_bitmap_blob(embedded));
        if (!sheet_path.empty()) artwork::write_contact_sheet(sheet_path, module, sheet);
        return 0;
    });
}
