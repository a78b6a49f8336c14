// Any scenario: reading it never crashes, a refusal is one short line of printable text,
// and every variable of a scenario that reads has a value at every time.
#include "fuzz_messages.h"
#include "scenario.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    try {
        const job::Scenario scenario = job::parse_scenario("s.txt", job::split_lines("s.txt", content));
        for (const auto& [id, keys] : scenario.variables) {
            for (double time : {0.0, keys.front().time, scenario.duration / 2, scenario.duration}) {
                if (time >= keys.front().time && std::isnan(job::value_at(keys, time))) std::abort();
            }
        }
    } catch (const job::FileError& error) {
        expect_short_printable(error.what());
    }
    return 0;
}
