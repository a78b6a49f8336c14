// Any datagram on the FlightGear feed, read through the shipped default profile: reading it never
// crashes, a refusal is one short line of printable text and changes nothing, and a
// packet taken gives finite values.
#include "flightgear_profile.h"
#include "fuzz_messages.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const flightgear::FlightGearFeed feed(FLIGHTGEAR_PROFILE);
    const feed::Reading reading = feed.read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reading.ok()) {
        expect_short_printable(reading.error);
        if (!reading.changes.empty()) std::abort();
        return 0;
    }
    for (const feed::VariableChange& change : reading.changes) {
        if (!std::isfinite(change.value)) std::abort();
    }
    return 0;
}
