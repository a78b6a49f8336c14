// Flight scenarios: what happens to the aircraft over time, as a text file of timed
// lines. Times are seconds from the start; blank lines and text after '#' are ignored.
//
//   duration 300                          seconds the scenario runs
//   frame_rate 2                          frames per second the job draws
//   0     set  VAR_PANEL_LIGHTS 1         the variable jumps to the value at that time
//   60    ramp VAR_AIRSPEED 120           it arrives at the value at that time, moving
//                                         evenly from its previous key
//   12    key  EVENT_BARO_SETTING_INC 1   a key event with its value
//   30    click Ilvarra!pln6 150 200      a click at a face point of a placed gauge
//   31    click Zorvane!ZEVA_TRX_410 70 260 40    the same click 40 times
//   90    fail 20 on                      a host failure condition switched on (or off)
//
// Variables and events go by their catalogue names.
#pragma once

#include "panel_host.h"
#include "text_file.h"

#include <map>

namespace job {

struct VariableKey {
    double time;
    double value;
    bool ramp; // arrives at the value evenly from the previous key; else jumps to it
    int line;
};

struct ScenarioAction {
    enum Kind { KEY_EVENT, CLICK, FAILURE } kind;
    double time;
    u32 id = 0;            // event id, failure key
    u32 value = 0;         // event value
    bool on = false;       // failure switched on
    std::string gauge;     // module!gauge for a click
    int x = 0, y = 0;
    int repeat = 1;        // clicks in a row
    int line = 0;
};

struct Scenario {
    std::string path;
    double duration = 0;
    double frame_rate = 2;
    std::map<u32, std::vector<VariableKey>> variables; // keys in time order
    std::vector<ScenarioAction> actions;               // in time order
    std::vector<std::string> unpowered;                // "module!gauge": no data, shown as without power
};

// A day's flight at a key a second stays well inside this; larger files are refused
// before they are read.
inline constexpr std::size_t MAX_SCENARIO_FILE_BYTES = 16 << 20;

Scenario read_scenario(const std::string& path);
Scenario parse_scenario(const std::string& path, const std::vector<std::string>& lines);

// The variable's value at a time: before its first key none (NaN), then its keys.
double value_at(const std::vector<VariableKey>& keys, double time);

// The placed gauge by "module!gauge" (case ignored), or null.
host::PlacedGauge* find_placed(host::PanelHost& panel, const std::string& module_and_gauge);
// Unpowers the named gauges the panel places (host/HOST.md, "Failures"); a panel without
// one of them has nothing to show for it.
void unpower(host::PanelHost& panel, const std::vector<std::string>& gauges);

// Plays a scenario on a host: sets the variables and performs the actions as time goes.
class ScenarioPlayer {
public:
    // Checks that every clicked gauge is placed; throws FileError naming the line.
    // Unpowers the scenario's unpowered gauges.
    ScenarioPlayer(const Scenario& scenario, host::PanelHost& panel);
    // Brings the aircraft to `time`, which never goes back: actions due since the last
    // call happen in order, then every variable that has a key at or before `time` takes
    // its value.
    void advance_to(double time);
    // The time last advanced to.
    double time() const { return time_; }

private:
    // A variable's keys with the place reached in them, so that each step looks only at
    // the keys around the time it reaches.
    struct Track {
        u32 id;
        const std::vector<VariableKey>* keys;
        std::size_t next_key = 0; // the first key after the time reached
        double applied = 0;       // the value last set
        bool set = false;
    };
    const Scenario& scenario_;
    host::PanelHost& panel_;
    std::vector<host::PlacedGauge*> click_targets_; // per action, for clicks
    std::size_t next_action_ = 0;
    std::vector<Track> tracks_;
    double time_ = 0;
};

} // namespace job
