/*
 * Parses a scenario's lines into a Scenario: a required duration, a frame rate, key lists per
 * variable, and timed actions. The first bad line throws FileError with its 1-based number.
 * value_at and value_before give a variable's value at a time, holding or interpolating between
 * keys. ScenarioPlayer resolves click targets once. Then each advance_to call, with times that do
 * not go back, performs the due actions in order and writes each variable whose value moved since
 * it last wrote it.
 */
#include "scenario.h"

#include "quoted_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace job {

namespace {

constexpr double MAX_DURATION = 24 * 3600;
constexpr double MAX_FRAME_RATE = 60;
constexpr int MAX_CLICK_REPEAT = 1000;

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The file's size is limited before its lines are read.
Scenario read_scenario(const std::string& path) { return parse_scenario(path, read_lines(path, MAX_SCENARIO_FILE_BYTES)); }

Scenario parse_scenario(const std::string& path, const std::vector<std::string>& lines) {
    Scenario scenario;
    scenario.path = path;
    bool has_duration = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Line numbers start at 1; 0 is kept for errors about the whole file.
        const int number = static_cast<int>(index) + 1;
        auto fail = [&](const std::string& problem) { throw FileError(path, number, problem); };
        // Text from '#' on is dropped before the line is split with words.
        const std::vector<std::string> w = words(lines[index].substr(0, lines[index].find('#')));
        if (w.empty()) continue;
        auto number_at = [&](std::size_t i, const char* what) {
            double value = 0;
            if (i >= w.size()) fail(std::string(what) + " is missing or not a number");
            if (!parse_number(w[i], value)) fail(std::string(what) + " is missing or not a number: " + text::quoted(w[i]));
            return value;
        };
        auto expect_words = [&](std::size_t count, const char* form) {
            if (w.size() != count) fail("expected \"" + std::string(form) + "\"");
        };
        if (w[0] == "duration") {
            expect_words(2, "duration SECONDS");
            scenario.duration = number_at(1, "the duration");
            if (scenario.duration <= 0 || scenario.duration > MAX_DURATION) fail("the duration must lie in (0, 86400] seconds");
            has_duration = true;
            continue;
        }
        if (w[0] == "frame_rate") {
            expect_words(2, "frame_rate FRAMES_PER_SECOND");
            scenario.frame_rate = number_at(1, "the frame rate");
            if (scenario.frame_rate <= 0 || scenario.frame_rate > MAX_FRAME_RATE) fail("the frame rate must lie in (0, 60]");
            continue;
        }
        // Any line other than duration or frame_rate must start with a time.
        const double time = number_at(0, "the time (or a duration/frame_rate line)");
        if (time < 0) fail("the time must not be negative");
        if (w.size() < 2) fail("a time needs a command: set, ramp, key, click or fail");
        const std::string& command = w[1];
        if (command == "set" || command == "ramp") {
            expect_words(4, "TIME set|ramp VARIABLE VALUE");
            const SimVarInfo* info = find_simvar(w[2].c_str());
            if (info == nullptr) fail("unknown variable " + text::quoted(w[2]));
            const double value = number_at(3, "the value");
            auto& keys = scenario.variables[info->id];
            // Each variable's keys must not go back in time; equal times are allowed. Keys of
            // different variables may interleave freely.
            if (!keys.empty() && keys.back().time > time) fail("keys of " + w[2] + " must come in time order");
            // A ramp needs an earlier key to start from.
            if (command == "ramp" && keys.empty()) fail("the first key of " + w[2] + " must be a set, not a ramp");
            keys.push_back({time, value, command == "ramp", number});
        } else if (command == "key") {
            expect_words(4, "TIME key EVENT VALUE");
            const SimEventInfo* info = find_event(w[2].c_str());
            if (info == nullptr) fail("unknown event " + text::quoted(w[2]));
            const double value = number_at(3, "the event value");
            // The value must be whole and within 0 to 4294967295, so the cast to u32 below is
            // exact. Both 1.5 and -1 are refused.
            if (value < 0 || value > 0xFFFFFFFFu || value != std::floor(value)) fail("the event value must be a whole number from 0, not " + text::quoted(w[3]));
            scenario.actions.push_back({ScenarioAction::KEY_EVENT, time, info->id, static_cast<u32>(value), false, {}, 0, 0, number});
        } else if (command == "click") {
            if (w.size() != 5 && w.size() != 6) fail("expected \"TIME click MODULE!GAUGE X Y [TIMES]\"");
            // repeat keeps its default of 1 unless a sixth word gives it.
            ScenarioAction click{ScenarioAction::CLICK, time};
            click.gauge = w[2];
            click.line = number;
            if (!parse_int(w[3], click.x) || !parse_int(w[4], click.y)) fail("the click point must be two whole numbers, not " + text::quoted(w[3] + " " + w[4]));
            if (w.size() == 6 && (!parse_int(w[5], click.repeat) || click.repeat < 1 || click.repeat > MAX_CLICK_REPEAT)) {
                fail("a click repeats 1 to " + std::to_string(MAX_CLICK_REPEAT) + " times, not " + text::quoted(w[5]));
            }
            scenario.actions.push_back(click);
        } else if (command == "fail") {
            expect_words(4, "TIME fail KEY on|off");
            int key = 0;
            if (!parse_int(w[2], key) || key <= 0) fail("the failure key must be a whole number from 1, not " + text::quoted(w[2]));
            if (w[3] != "on" && w[3] != "off") fail("a failure is switched \"on\" or \"off\", not " + text::quoted(w[3]));
            scenario.actions.push_back({ScenarioAction::FAILURE, time, static_cast<u32>(key), 0, w[3] == "on", {}, 0, 0, number});
        } else {
            fail("unknown command " + text::quoted(command) + " (set, ramp, key, click, fail)");
        }
    }
    if (!has_duration) throw FileError(path, 0, "has no duration line");
    // A stable sort keeps the file order of actions that share a time. Variable keys need no sort
    // because they were checked in order.
    std::ranges::stable_sort(scenario.actions, {}, &ScenarioAction::time);
    return scenario;
}

namespace {

// The value at `time` given the first key after it.
double value_before(const std::vector<VariableKey>& keys, std::size_t after, double time) {
    // Before the first key there is no value yet, signalled as NaN.
    if (after == 0) return std::numeric_limits<double>::quiet_NaN();
    const VariableKey& before = keys[after - 1];
    // The previous value holds when there is no later key, when the later key is a set (the jump
    // happens at its own time), or when both keys share a time, which also avoids dividing by
    // zero. With keys "0 set 100" and "10 ramp 200", time 4 gives 100 + 100 * 4 / 10 = 140.
    if (after == keys.size() || !keys[after].ramp || keys[after].time <= before.time) return before.value;
    // Multiplied before it is divided: a value the ramp passes exactly (whole feet at a
    // frame's time) comes out exact, the same with the x87's arithmetic as with SSE's,
    // where a gauge truncating it would otherwise read one less on one of them.
    return before.value + (keys[after].value - before.value) * (time - before.time) / (keys[after].time - before.time);
}

} // namespace

double value_at(const std::vector<VariableKey>& keys, double time) {
    // upper_bound finds the first key strictly after `time`, so a key exactly at `time` applies:
    // in the example, time 10 gives after = 2 and the value 200.
    const auto after = std::ranges::upper_bound(keys, time, {}, &VariableKey::time);
    return value_before(keys, static_cast<std::size_t>(after - keys.begin()), time);
}

host::PlacedGauge* find_placed(host::PanelHost& panel, const std::string& module_and_gauge) {
    for (const auto& placed : panel.placed()) {
        // Both names are lowercased before they are compared, so the match ignores case.
        if (lower(placed->module->name + "!" + placed->name()) == lower(module_and_gauge)) return placed.get();
    }
    return nullptr;
}

void unpower(host::PanelHost& panel, const std::vector<std::string>& gauges) {
    for (const std::string& name : gauges) {
        if (host::PlacedGauge* gauge = find_placed(panel, name)) gauge->unpowered = true;
    }
}

ScenarioPlayer::ScenarioPlayer(const Scenario& scenario, host::PanelHost& panel) : scenario_(scenario), panel_(panel) {
    for (const ScenarioAction& action : scenario.actions) {
        host::PlacedGauge* target = nullptr;
        if (action.kind == ScenarioAction::CLICK) {
            target = find_placed(panel, action.gauge);
            // Each clicked gauge is found here, so advance_to neither searches nor fails.
            // click_targets_ lines up with actions by index and holds null for actions that are
            // not clicks.
            if (target == nullptr) throw FileError(scenario.path, action.line, "clicks " + text::escaped(action.gauge) + ", which the panel does not place");
        }
        click_targets_.push_back(target);
    }
    // Tracks point into scenario.variables, which the player reads through a reference, so the
    // Scenario must outlive the player.
    for (const auto& [id, keys] : scenario.variables) tracks_.push_back({id, &keys});
    unpower(panel, scenario.unpowered);
}

void ScenarioPlayer::advance_to(double time) {
    // Actions are sorted by time, so next_action_ only moves forward, and each action runs once.
    for (; next_action_ < scenario_.actions.size() && scenario_.actions[next_action_].time <= time; ++next_action_) {
        const ScenarioAction& action = scenario_.actions[next_action_];
        switch (action.kind) {
        case ScenarioAction::KEY_EVENT: panel_.sim().perform_event(action.id, action.value); break;
        case ScenarioAction::CLICK:
            for (int i = 0; i < action.repeat; ++i) panel_.click(*click_targets_[next_action_], action.x, action.y);
            break;
        case ScenarioAction::FAILURE: panel_.sim().set_failure(action.id, action.on); break;
        }
    }
    // Only values that moved are written, so key events and the clock keep what they
    // changed until the scenario names the variable again.
    time_ = std::max(time_, time);
    for (Track& track : tracks_) {
        const std::vector<VariableKey>& keys = *track.keys;
        while (track.next_key < keys.size() && keys[track.next_key].time <= time_) ++track.next_key;
        const double value = value_before(keys, track.next_key, time_);
        // track.set tells the first write apart, since applied starts at 0, which a variable may
        // well need.
        if (std::isnan(value) || (track.set && track.applied == value)) continue;
        track.applied = value;
        track.set = true;
        panel_.sim().set(track.id, value);
    }
}

} // namespace job
