// Any datagram on the lines feed: reading it never crashes, a refusal is one short line of
// printable text and changes nothing, and a packet taken sets settable variables to
// values within reach.
#include "feeds.h"
#include "fuzz_messages.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const live::Reading reading = live::read_lines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reading.ok()) {
        expect_short_printable(reading.error);
        if (!reading.changes.empty()) std::abort();
        return 0;
    }
    for (const live::VariableChange& change : reading.changes) {
        if (!std::isfinite(change.value) || std::abs(change.value) > live::MAX_VALUE || change.id == VAR_TICK_COUNT) std::abort();
    }
    return 0;
}
