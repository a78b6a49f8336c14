// Any module file, from mutated copies of real modules: the file checks and the record
// checks never crash. The image is only laid out inert: no code of the module runs, and
// the system loader never sees it.
#include "bitmap_blob.h"
#include "elf_image.h"
#include "module_check.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    try {
        const host::ElfLayout layout = host::check_elf(file);
        const host::InertImage image(file, layout);
        const host::CheckedModule module = host::check_module(image);
        for (const host::CheckedGauge& gauge : module.gauges) {
            if (gauge.elements.empty() || gauge.elements.size() > host::MAX_ELEMENTS) std::abort();
        }
        const std::string_view section = host::find_section(file, "gauge_bitmaps");
        std::vector<EmbeddedBitmap> bitmaps;
        unpack_bitmap_blob({reinterpret_cast<const std::uint8_t*>(section.data()), section.size()}, bitmaps);
    } catch (const std::runtime_error&) {
        // refused: what the checks are for
    }
    return 0;
}
