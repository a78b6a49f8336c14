// A module's bitmaps: read from its file once, each decoded to a picture when first asked for.
#include "panel_host.h"

#include "dib.h"

#include <string>
#include <utility>

namespace host {

// Returns the cached picture when there is one; otherwise it reads the module's bitmaps if that
// has not happened yet, then decodes only the bitmap with this id.
const Picture* PanelHost::picture(LoadedModule& module, u32 id) {
    if (auto it = module.pictures.find(id); it != module.pictures.end()) return &it->second;
    if (!module.bitmaps_read) {
        // The flag is set before reading, so a read that throws is recorded as one fault and is
        // not tried again; the bitmaps stored before the throw stay usable.
        module.bitmaps_read = true;
        try {
            // When two bitmaps share an id, the later one replaces the earlier.
            for (EmbeddedBitmap& bitmap : module.file->read_bitmaps()) module.bitmap_files[bitmap.id] = std::move(bitmap.dib);
        } catch (const std::exception& error) {
            faults_.push_back({module.name, "", error.what()});
        }
    }
    auto file = module.bitmap_files.find(id);
    if (file == module.bitmap_files.end()) return nullptr;
    DecodedDib decoded;
    if (!decode_dib(file->second, decoded)) {
        faults_.push_back({module.name, "", "bitmap " + std::to_string(id) + " is damaged"});
        // The damaged bytes are dropped, so later calls for this id return nullptr without
        // recording the fault again.
        module.bitmap_files.erase(file);
        return nullptr;
    }
    // Once decoded, the raw bytes are not kept. std::map does not move its elements on insertion,
    // so the returned pointer survives later pictures being added.
    module.bitmap_files.erase(file);
    return &(module.pictures[id] = {id, decoded.image.width, decoded.image.height, decoded.bits_per_pixel,
                                    std::move(decoded.image.pixels)});
}

} // namespace host
