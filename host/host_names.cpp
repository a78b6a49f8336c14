/*
 * Maps the host's failure keys and mouse-area help ids to the names and texts it shows, using two
 * fixed tables searched front to back; a key or id missing from its table yields nullptr.
 */
#include "host_names.h"

#include <algorithm>

namespace host {

namespace {

constexpr FailureKey FAILURE_KEYS[] = {
    {FAILURE_RADIO_ALTIMETER, "radio altimeter"},
    {FAILURE_ENGINE_INSTRUMENTS, "engine instruments"},
    {FAILURE_PITOT_STATIC, "pitot-static"},
    {FAILURE_VACUUM, "vacuum"},
    {FAILURE_ATTITUDE_GYRO, "attitude gyro"},
    {FAILURE_COMPASS_SYSTEM, "compass system"},
    {FAILURE_NAV1_RECEIVER, "NAV1 receiver"},
    {FAILURE_PANEL_ELECTRICS, "panel electrics"},
};

struct HelpText {
    u32 id;
    const char* text;
};

constexpr HelpText HELP_TEXTS[] = {
    {0xAB28, "Fuel flow, kilograms per hour"},
    {0xAB4E, "Oil pressure, pounds per square inch"},
    {0xAB4F, "Oil temperature, degrees Celsius"},
    {0xAB58, "Rotation speed, per cent"},
    {0xAB70, "Torque, per cent"},
};

} // namespace

// The span views a static table, so it stays valid for the whole program.
std::span<const FailureKey> failure_keys() { return FAILURE_KEYS; }

// A linear search by key: the first entry with that key is returned.
const FailureKey* find_failure_key(u32 key) {
    const auto found = std::ranges::find(FAILURE_KEYS, key, &FailureKey::key);
    return found == std::end(FAILURE_KEYS) ? nullptr : found;
}

// Only the ids listed in HELP_TEXTS have a text; any other id gets nullptr.
const char* help_text(u32 help_id) {
    const auto found = std::ranges::find(HELP_TEXTS, help_id, &HelpText::id);
    return found == std::end(HELP_TEXTS) ? nullptr : found->text;
}

} // namespace host
