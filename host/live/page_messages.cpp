/*
 * Turns the text a page sends into a typed PageMessage, or a refusal saying why. read_page_message
 * bounds the size, parses without exceptions, requires an object with a string "type", and passes
 * a Fields view of it to the reader for that type. Fields gives an empty optional or null for an
 * absent or mistyped field, so each reader words its own refusal and quotes the field through
 * shown(). Every refusal carries PauseMessage{false}, so only ok() tells it apart from a message
 * that was read.
 */
#include "page_messages.h"

#include "feeds.h"
#include "quoted_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace live {

namespace {

using nlohmann::json;

// A message's fields, each read through its type: an absent or mistyped field is a
// refusal naming it, never a default.
class Fields {
public:
    // Holds a reference, so the parsed message must outlive this Fields, as it does in
    // read_page_message.
    explicit Fields(const json& message) : message_(message) {}

    const json* find(const char* key) const {
        const auto at = message_.find(key);
        return at == message_.end() ? nullptr : &*at;
    }
    std::optional<bool> flag(const char* key) const {
        const json* value = find(key);
        if (value == nullptr || !value->is_boolean()) return std::nullopt;
        return value->get<bool>();
    }
    // A finite number.
    std::optional<double> number(const char* key) const {
        const json* value = find(key);
        if (value == nullptr || !value->is_number()) return std::nullopt;
        const double number = value->get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        return number;
    }
    // A whole number from `lowest` to `highest`, written as one (7, not 7.0 or "7").
    std::optional<long long> whole(const char* key, long long lowest, long long highest) const {
        const json* value = find(key);
        if (value == nullptr || !value->is_number_integer()) return std::nullopt;
        // nlohmann stores a non-negative integer literal as unsigned, so 7 comes through here, and
        // 18446744073709551615 fails against highest instead of wrapping negative in the signed
        // read.
        if (value->is_number_unsigned()) {
            const auto unsigned_value = value->get<std::uint64_t>();
            if (unsigned_value > static_cast<std::uint64_t>(highest)) return std::nullopt;
            return static_cast<long long>(unsigned_value);
        }
        // Only negative literals reach here: -3 for x fails against lowest 0.
        const auto signed_value = value->get<std::int64_t>();
        if (signed_value < lowest || signed_value > highest) return std::nullopt;
        return signed_value;
    }
    // The field as the message gave it, for a refusal: JSON in printable ASCII, cut short.
    std::string shown(const char* key) const {
        constexpr std::size_t LONGEST = 60;
        const json* value = find(key);
        if (value == nullptr) return "nothing";
        // ensure_ascii escapes everything outside ASCII; a 100-character string field shows as its
        // first 60 characters of JSON followed by "...".
        const std::string text = value->dump(-1, ' ', true);
        return text.size() > LONGEST ? text.substr(0, LONGEST) + "..." : text;
    }

private:
    const json& message_;
};

ReadMessage refused(std::string why) { return {PauseMessage{false}, std::move(why)}; }

ReadMessage read_click(const Fields& fields) {
    const auto gauge = fields.whole("gauge", 0, MAX_GAUGE_INDEX);
    if (!gauge) return refused("no gauge " + fields.shown("gauge"));
    // Both coordinates are read before either is tested, so the refusal shows both, such as x is
    // 12.5, y is nothing.
    const auto x = fields.whole("x", 0, MAX_FACE_POINT), y = fields.whole("y", 0, MAX_FACE_POINT);
    if (!x || !y) return refused("a click needs x and y, whole numbers from 0: x is " + fields.shown("x") + ", y is " + fields.shown("y"));
    return {ClickMessage{static_cast<int>(*gauge), static_cast<int>(*x), static_cast<int>(*y)}, {}};
}

ReadMessage read_set(const Fields& fields) {
    const json* name = fields.find("variable");
    // A non-string and an unknown name end in the same refusal, which quotes the field as sent.
    const SimVarInfo* info = name != nullptr && name->is_string() ? settable_variable(name->get_ref<const std::string&>()) : nullptr;
    if (info == nullptr) return refused("no variable " + fields.shown("variable") + " to set");
    const json* value = fields.find("value");
    if (value == nullptr || !value->is_number()) return refused(std::string(info->name) + " needs a number");
    // Unlike Fields::number, the raw number goes to value_problem for every further check, and its
    // reason is prefixed with the variable's name.
    if (const std::string problem = value_problem(value->get<double>()); !problem.empty()) return refused(std::string(info->name) + ": " + problem);
    return {SetMessage{info, value->get<double>()}, {}};
}

ReadMessage read_failure(const Fields& fields) {
    const auto on = fields.flag("on");
    // A missing key or on gets this combined refusal; a key that is present but not a whole number
    // from 0 to 0xFFFF gets the next one, so {"key": 70000, "on": true} reads as no failure 70000.
    if (fields.find("key") == nullptr || !on) return refused("a failure needs a key and on: true or false");
    const auto key = fields.whole("key", 0, 0xFFFF);
    if (!key) return refused("no failure " + fields.shown("key"));
    return {FailureMessage{static_cast<u32>(*key), *on}, {}};
}

} // namespace

ReadMessage read_page_message(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parse: 5000 bytes is refused.
    if (text.size() > MAX_COMMAND_BYTES) {
        return refused("a message of " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(MAX_COMMAND_BYTES) + " taken");
    }
    // With exceptions off, malformed JSON comes back as a discarded value and is refused along
    // with the other wrong shapes.
    const json message = json::parse(text, nullptr, false);
    // contains must come before message["type"]: on a const json, operator[] with a missing key is
    // undefined behaviour.
    if (message.is_discarded() || !message.is_object() || !message.contains("type") || !message["type"].is_string()) {
        return refused("not a message: a JSON object with a \"type\" is expected");
    }
    const Fields fields(message);
    const std::string& type = message["type"].get_ref<const std::string&>();
    if (type == "click") return read_click(fields);
    if (type == "set") return read_set(fields);
    if (type == "failure") return read_failure(fields);
    if (type == "pause" || type == "play") {
        const auto on = fields.flag("on");
        if (!on) return refused(type + " needs on: true or false");
        if (type == "pause") return {PauseMessage{*on}, {}};
        return {PlayMessage{*on}, {}};
    }
    if (type == "speed") {
        const auto speed = fields.number("value");
        // The negated test refuses anything outside 0.25 to 16, such as 0 or 20, while both ends
        // themselves pass.
        if (!speed || !(*speed >= MIN_SPEED && *speed <= MAX_SPEED)) return refused("a speed from 0.25 to 16 is expected");
        return {SpeedMessage{*speed}, {}};
    }
    if (type == "seek") {
        const auto time = fields.number("time");
        if (!time || *time < 0) return refused("a time in seconds from 0 is expected");
        return {SeekMessage{*time}, {}};
    }
    return refused("no message of type " + text::quoted(type));
}

} // namespace live
