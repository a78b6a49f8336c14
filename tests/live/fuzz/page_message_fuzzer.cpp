// Any page message: reading it never crashes, a refusal is one short line of printable
// text, and a message that reads carries only values in range.
#include "fuzz_messages.h"
#include "page_messages.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const live::ReadMessage read = live::read_page_message(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok()) {
        expect_short_printable(read.refusal);
        return 0;
    }
    if (const auto* click = std::get_if<live::ClickMessage>(&read.message)) {
        if (click->gauge < 0 || click->x < 0 || click->y < 0 || click->x > live::MAX_FACE_POINT || click->y > live::MAX_FACE_POINT) std::abort();
    } else if (const auto* set = std::get_if<live::SetMessage>(&read.message)) {
        if (set->variable == nullptr || !std::isfinite(set->value)) std::abort();
    } else if (const auto* speed = std::get_if<live::SpeedMessage>(&read.message)) {
        if (!(speed->value >= live::MIN_SPEED && speed->value <= live::MAX_SPEED)) std::abort();
    } else if (const auto* seek = std::get_if<live::SeekMessage>(&read.message)) {
        if (!(seek->time >= 0) || !std::isfinite(seek->time)) std::abort();
    }
    return 0;
}
