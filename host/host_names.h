// What the host calls the numbers gauges use for it: its failure conditions, and the help
// texts behind the help ids of mouse areas.
#pragma once

#include "gauge.h"
#include "simvars.h"

#include <span>

namespace host {

struct FailureKey {
    u32 key;
    const char* name;
};

// The host's failure conditions, by key (HOST.md, "Failures").
std::span<const FailureKey> failure_keys();
const FailureKey* find_failure_key(u32 key);

// The text shown while the pointer rests on an area with this help id; null for none.
const char* help_text(u32 help_id);

} // namespace host
