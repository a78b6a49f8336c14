// What a page may send the live panel, read into typed messages before anything acts on
// them. A page's message is a JSON object of at most MAX_COMMAND_BYTES with a "type":
//
//   {"type": "click", "gauge": 7, "x": 48, "y": 254}        a click on a gauge's face
//   {"type": "set", "variable": "VAR_AIRSPEED", "value": 140}
//   {"type": "failure", "key": 20, "on": true}
//   {"type": "pause", "on": true}     the whole panel
//   {"type": "play", "on": false}     the scenario, when the feed is one
//   {"type": "speed", "value": 2}     the scenario's speed, MIN_SPEED to MAX_SPEED
//   {"type": "seek", "time": 160}     seconds into the scenario
//
// Every field is checked for its type and a range no panel exceeds; whether the gauge,
// the failure or the time exists is for the session to say.
#pragma once

#include "simvars.h"

#include <string>
#include <string_view>
#include <variant>

namespace live {

// The largest message a page may send.
inline constexpr std::size_t MAX_COMMAND_BYTES = 4096;
// Scenario playing speeds a page may choose.
inline constexpr double MIN_SPEED = 0.25, MAX_SPEED = 16;
// Larger gauge numbers and face points than any panel has.
inline constexpr long long MAX_GAUGE_INDEX = 9999, MAX_FACE_POINT = 0xFFFF;

struct ClickMessage {
    int gauge, x, y;
};
struct SetMessage {
    const SimVarInfo* variable;
    double value;
};
struct FailureMessage {
    u32 key;
    bool on;
};
struct PauseMessage {
    bool on;
};
struct PlayMessage {
    bool on;
};
struct SpeedMessage {
    double value;
};
struct SeekMessage {
    double time;
};

using PageMessage = std::variant<ClickMessage, SetMessage, FailureMessage, PauseMessage, PlayMessage, SpeedMessage, SeekMessage>;

struct ReadMessage {
    PageMessage message;
    std::string refusal; // empty when the message was read; else why not, in printable ASCII
    bool ok() const { return refusal.empty(); }
};

ReadMessage read_page_message(std::string_view text);

} // namespace live
