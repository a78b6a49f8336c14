/*
 * Holds the simulation's variables in a fixed array indexed by id, a table of named cells with
 * registration counts, and a set of active failure keys. set is the main writer: it packs
 * variables read as I32 into the low bytes of the stored double, and value unpacks them through
 * module_var_i32. The clock exists twice, as hour, minute and second fields and as clock_seconds_.
 * set rebuilds clock_seconds_ from the fields, while advance_time moves clock_seconds_ forward and
 * writes the fields back with set_raw, which skips that rebuild. perform_event turns input events
 * into bounded steps through set.
 */
#include "sim_state.h"

#include "elements.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {
// Copies the integer's 32 bits into a double's bit pattern with the upper four bytes zero, so the
// double is a carrier for the integer rather than its numeric value.
double integer_field(std::int32_t value) {
    std::uint64_t bits = static_cast<std::uint32_t>(value); // low four bytes, little-endian
    double field;
    std::memcpy(&field, &bits, sizeof field);
    return field;
}

// Remainder that is never negative for a positive modulus, e.g. wrap(-1, 24) = ((-1 % 24) + 24) %
// 24 = 23.
int wrap(int value, int modulus) {
    return ((value % modulus) + modulus) % modulus;
}
} // namespace

// The hour is set last, and that set rebuilds clock_seconds_ from the fields stored at that point.
SimState::SimState() {
    set(VAR_BARO_SETTING_MB, 1013.25);
    set(VAR_INSTRUMENT_POWER, 1.0);
    set(VAR_AMBIENT_TEMPERATURE, 15.0 / 256.0);
    set(VAR_CLOCK_HOUR, 12);
}

void SimState::set(u32 id, double value) {
    const SimVarInfo* info = find_simvar(id);
    if (info != nullptr && info->reading == SimVarReading::I32) {
        // I32 variables are truncated to 32 bits and stored as a bit carrier; every other id is
        // stored as given.
        set_raw(id, integer_field(truncate_to_i32(value)));
    } else {
        set_raw(id, value);
    }
    // A change to any clock field rebuilds clock_seconds_ from the stored fields, with non-finite
    // fields counted as zero.
    if (id == VAR_CLOCK_HOUR || id == VAR_CLOCK_MINUTE || id == VAR_CLOCK_SECOND) {
        clock_seconds_ = value_or_zero(VAR_CLOCK_HOUR) * 3600 + value_or_zero(VAR_CLOCK_MINUTE) * 60 +
                         value_or_zero(VAR_CLOCK_SECOND);
    }
}

void SimState::set_raw(u32 id, double field) {
    // Ids past MAX_VARIABLE_ID are dropped without error; no packing and no clock rebuild happen
    // here.
    if (id <= MAX_VARIABLE_ID) fields_[id] = field;
}

double SimState::field(u32 id) const {
    // Out-of-range ids read as 0.0.
    return id <= MAX_VARIABLE_ID ? fields_[id] : 0.0;
}

double SimState::value(u32 id) const {
    const SimVarInfo* info = find_simvar(id);
    if (info != nullptr && info->reading == SimVarReading::I32) {
        // Wraps the raw field in a ModuleVar so the same decoding used for module variables
        // applies here.
        ModuleVar var{};
        var.value = field(id);
        return module_var_i32(var);
    }
    return field(id);
}

double SimState::value_or_zero(u32 id) const {
    // Reads the stored field without decoding I32 packing; NaN and infinities become 0.
    double v = field(id);
    return std::isfinite(v) ? v : 0.0;
}

bool SimState::perform_event(u32 event, u32 value) {
    // Steps wrap without carrying into the next field, e.g. minute 59 plus 1 gives wrap(60, 60) =
    // 0 and the hour stays unchanged; hour 0 minus 1 gives 23.
    auto step_variable = [&](u32 id, int delta, int modulus) {
        // Wrapped before the step: a wild value at the end of the i32 range cannot overflow.
        set(id, wrap(wrap(truncate_to_i32(value_or_zero(id)), modulus) + delta, modulus));
    };
    switch (event) {
    case EVENT_CLOCK_HOURS_INC: step_variable(VAR_CLOCK_HOUR, 1, 24); return true;
    case EVENT_CLOCK_HOURS_DEC: step_variable(VAR_CLOCK_HOUR, -1, 24); return true;
    case EVENT_CLOCK_MINUTES_INC: step_variable(VAR_CLOCK_MINUTE, 1, 60); return true;
    case EVENT_CLOCK_MINUTES_DEC: step_variable(VAR_CLOCK_MINUTE, -1, 60); return true;
    case EVENT_NAV1_COURSE_INC: step_variable(VAR_NAV1_COURSE, 1, 360); return true;
    case EVENT_NAV1_COURSE_DEC: step_variable(VAR_NAV1_COURSE, -1, 360); return true;
    case EVENT_BARO_SETTING_INC:
    case EVENT_BARO_SETTING_DEC: {
        // value counts the steps, capped at 1000, so three increments move the setting by 3 *
        // BARO_STEP_MB before the clamp.
        double steps = std::min<u32>(value, 1000) * (event == EVENT_BARO_SETTING_INC ? 1.0 : -1.0);
        set(VAR_BARO_SETTING_MB, std::clamp(value_or_zero(VAR_BARO_SETTING_MB) + steps * BARO_STEP_MB, BARO_MIN_MB, BARO_MAX_MB));
        return true;
    }
    // Taken modulo 360, so 370 sets 10.
    case EVENT_HEADING_BUG_SET: set(VAR_HEADING_BUG, value % 360); return true;
    // false tells the caller the event is not one of these.
    default: return false;
    }
}

void SimState::advance_time(double seconds) {
    // Zero, negative and non-finite spans are ignored.
    if (!std::isfinite(seconds) || seconds <= 0) return;
    set(VAR_TICK_COUNT, value_or_zero(VAR_TICK_COUNT) + seconds * TICKS_PER_SECOND);
    // Wraps at a day: 86399.5 plus 1 becomes 0.5, which shows as 0:00:00.
    clock_seconds_ = std::fmod(clock_seconds_ + seconds, 86400.0);
    // Whole seconds split into fields, e.g. 45296 gives hour 12, minute 45296 / 60 % 60 = 34,
    // second 56.
    const auto whole = static_cast<long>(clock_seconds_);
    set_raw(VAR_CLOCK_HOUR, static_cast<double>(whole / 3600));
    set_raw(VAR_CLOCK_MINUTE, static_cast<double>(whole / 60 % 60));
    set_raw(VAR_CLOCK_SECOND, static_cast<double>(whole % 60));
}

bool SimState::register_named(const std::string& name, void* cell) {
    // Inserts with count 0 so that the increment below makes a first registration count 1.
    auto [it, inserted] = named_.try_emplace(name, NamedCell{cell, 0});
    // A name already bound to a different cell is refused and left unchanged; the same cell only
    // adds a registration.
    if (!inserted && it->second.cell != cell) return false;
    ++it->second.registrations;
    return true;
}

void SimState::unregister_named(const std::string& name) {
    auto it = named_.find(name);
    // Unknown names are ignored; the entry is erased once its registrations reach zero.
    if (it != named_.end() && --it->second.registrations <= 0) named_.erase(it);
}

void* SimState::named(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second.cell;
}

// Removes every entry whose cell the predicate accepts, whatever its count, and returns their
// names. erase returns the next iterator, so the loop stays valid.
std::vector<std::string> SimState::drop_named_if(const std::function<bool(void*)>& inside) {
    std::vector<std::string> dropped;
    for (auto it = named_.begin(); it != named_.end();) {
        if (inside(it->second.cell)) {
            dropped.push_back(it->first);
            it = named_.erase(it);
        } else {
            ++it;
        }
    }
    return dropped;
}

// Activating records the key and deactivating removes it.
void SimState::set_failure(u32 key, bool active) {
    if (active) failures_.insert(key);
    else failures_.erase(key);
}

} // namespace host
