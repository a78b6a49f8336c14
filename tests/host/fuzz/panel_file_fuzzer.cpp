// Any panel file: reading it never crashes, and a refusal is one short line of printable
// text, whatever bytes the file held.
#include "fuzz_messages.h"
#include "panel_file.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    try {
        const job::PanelFile panel = job::parse_panel_file("p.cfg", job::split_lines("p.cfg", content));
        if (panel.gauges.empty()) std::abort();
    } catch (const job::FileError& error) {
        expect_short_printable(error.what());
    }
    return 0;
}
