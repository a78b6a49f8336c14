#include "live_session.h"

#include "host_names.h"
#include "platform_control.h"
#include "png_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace live {

using nlohmann::json;

struct LiveSession::Cockpit {
    host::PanelHost panel;
    job::PlacedPanel placed;
    std::optional<job::ScenarioPlayer> player;
    render::PictureCache pictures;
    render::PanelRenderer renderer;

    Cockpit(const SessionOptions& options, const job::PanelFile& file, const job::Scenario* scenario)
        : panel(options.gauges_folder), placed(job::place_panel(panel, file)),
          renderer(panel, pictures, placed.width, placed.height, file.background) {
        job::lay_out(renderer, file, placed);
        if (scenario != nullptr) player.emplace(*scenario, panel);
    }
};

namespace {

// Where a fed panel starts before its feed says otherwise: powered, standard pressure
// and temperature, the clock at the machine's local time.
void start_fed(host::SimState& sim) {
    sim.set(VAR_INSTRUMENT_POWER, 1);
    sim.set(VAR_BARO_SETTING_MB, 1013.25);
    sim.set(VAR_AMBIENT_TEMPERATURE, 15.0 / 256);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    sim.set(VAR_CLOCK_HOUR, local.tm_hour);
    sim.set(VAR_CLOCK_MINUTE, local.tm_min);
    sim.set(VAR_CLOCK_SECOND, local.tm_sec);
}

// A gauge's mouse areas as a page hit-tests them: each area that does something or
// shows a help text, with its box in face pixels (the whole face for an empty box) and
// its depth in the list's nesting; the deepest area holding a point is the one under it.
json areas_of(const host::PlacedGauge& gauge) {
    json areas = json::array();
    if (gauge.mouse_areas == nullptr) return areas;
    int depth = 0;
    for (const MouseRect* area = gauge.mouse_areas; area->type != MOUSE_END && area < gauge.mouse_areas + host::MAX_MOUSE_ENTRIES; ++area) {
        if (area->type == MOUSE_PARENT_END) {
            --depth;
            continue;
        }
        const int level = area->type == MOUSE_PARENT ? ++depth : depth + 1;
        const bool clicks = area->function != nullptr && (area->flags & MOUSE_FLAG_CLICK) != 0;
        if (!clicks && area->help_id == 0) continue;
        const bool whole = area->x == 0 && area->y == 0 && area->width == 0 && area->height == 0;
        const char* help = host::help_text(area->help_id);
        areas.push_back({{"x", whole ? 0 : area->x},
                         {"y", whole ? 0 : area->y},
                         {"width", whole ? gauge.face_width : area->width},
                         {"height", whole ? gauge.face_height : area->height},
                         {"depth", level},
                         {"cursor", area->cursor},
                         {"clicks", clicks},
                         {"help", help == nullptr ? "" : help}});
    }
    return areas;
}

} // namespace

LiveSession::LiveSession(const SessionOptions& options)
    : options_(options), feed_(options.feed), panel_file_(job::read_panel_file(options.panel_path)) {
    if (feed_.kind == Feed::SCENARIO) scenario_ = job::read_scenario(feed_.scenario_path);
    if (feed_.kind == Feed::FLIGHTGEAR) {
        flightgear_.emplace(feed_.profile_path);
        if (!flightgear_->profile().knobs_path.empty()) knobs_.emplace(flightgear_->profile(), knobs_port(feed_.port));
    }
    platform::reset();
    platform::use_system_clock();
    platform::set_message_handler([this](const platform::MessageRecord& message) {
        messages_.push_back(message.caption + ": " + message.text);
        if (messages_.size() > 20) messages_.erase(messages_.begin());
        return IDOK;
    });
    build();
    encoder_.emplace(cockpit_->placed.width, cockpit_->placed.height);
    update(0);
}

LiveSession::~LiveSession() {
    cockpit_.reset();
    platform::set_message_handler(nullptr);
}

void LiveSession::build() {
    cockpit_.reset(); // the gauges' kill routines run before the new ones start
    cockpit_ = std::make_unique<Cockpit>(options_, panel_file_, scenario_ ? &*scenario_ : nullptr);
    if (!scenario_) start_fed(cockpit_->panel.sim());
    if (flightgear_) job::unpower(cockpit_->panel, flightgear_->profile().unpowered);
    scenario_time_ = 0;
    if (cockpit_->player) cockpit_->player->advance_to(0);
}

// From the scenario's start to `scenario_time` at the host's own rate, drawing nothing.
void LiveSession::play_to(double scenario_time) {
    build();
    const double step = 1 / host::TICKS_PER_SECOND;
    while (scenario_time_ + step <= scenario_time) {
        scenario_time_ += step;
        cockpit_->player->advance_to(scenario_time_);
        cockpit_->panel.step(step);
    }
}

std::vector<std::uint8_t> LiveSession::update(double seconds) {
    seconds = std::clamp(seconds, 0.0, 1.0);
    if (knobs_) knobs_->send_turns(cockpit_->panel.sim());
    if (!paused_) {
        if (cockpit_->player && playing_) {
            scenario_time_ += seconds * speed_;
            if (scenario_time_ > scenario_->duration) build(); // the scenario loops
            cockpit_->player->advance_to(scenario_time_);
        }
        host_time_ += seconds;
        cockpit_->panel.step(seconds);
    }
    cockpit_->renderer.render();
    std::vector<FrameEncoder::Area> drawn;
    for (const render::PanelArea& area : cockpit_->renderer.drawn_areas()) drawn.push_back({area.x, area.y, area.width, area.height});
    const job::PixelView view = job::pixels_of(cockpit_->renderer.surface());
    if (drawn.empty()) return {};
    return encoder_->changes(reinterpret_cast<const std::uint32_t*>(view.data), view.stride / 4, drawn);
}

std::vector<std::uint8_t> LiveSession::picture_png() const {
    const job::PixelView view = job::pixels_of(cockpit_->renderer.surface());
    return job::encode_png(view, 0, 0, view.width, view.height);
}

Reading LiveSession::packet(std::string_view bytes) {
    // The page's turns since FlightGear's last packet go before this one overwrites them.
    if (knobs_) knobs_->send_turns(cockpit_->panel.sim());
    Reading reading = feed_.kind == Feed::FLIGHTGEAR ? flightgear_->read(bytes) : read_lines(bytes);
    if (!reading.ok()) {
        ++packets_refused_;
        last_refusal_ = reading.error;
        return reading;
    }
    ++packets_taken_;
    for (const VariableChange& change : reading.changes) cockpit_->panel.sim().set(change.id, change.value);
    if (knobs_) knobs_->heard(cockpit_->panel.sim());
    return reading;
}

bool LiveSession::tone_started() {
    const std::vector<std::string> calls = platform::calls();
    platform::clear_calls();
    return std::ranges::any_of(calls, [](const std::string& call) {
        return call == "IDirectSoundBuffer::Play" || call == "IDirectSoundBuffer::SetCurrentPosition";
    });
}

json LiveSession::hello() const {
    json gauges = json::array();
    const auto& placed = cockpit_->placed;
    for (std::size_t i = 0; i < placed.gauges.size(); ++i) {
        const host::PlacedGauge& gauge = *placed.gauges[i];
        const job::PanelGaugeLine& line = panel_file_.gauges[i];
        const double scale = render::scale_for_width(gauge, line.width);
        gauges.push_back({{"name", gauge.module->name + "!" + gauge.name()},
                          {"x", line.x},
                          {"y", line.y},
                          {"width", std::lround(gauge.face_width * scale)},
                          {"height", std::lround(gauge.face_height * scale)},
                          {"face_width", gauge.face_width},
                          {"face_height", gauge.face_height},
                          {"unpowered", gauge.unpowered},
                          {"areas", areas_of(gauge)}});
    }
    json variables = json::array();
    for (const SimVarInfo& info : simvar_catalogue()) {
        if (settable_variable(info.name) != nullptr) variables.push_back({{"name", info.name}, {"unit", info.unit}});
    }
    json failures = json::array();
    for (const host::FailureKey& key : host::failure_keys()) failures.push_back({{"key", key.key}, {"name", key.name}});
    static const char* const FEED_NAMES[] = {"scenario", "flightgear", "lines"};
    json feed = {{"kind", FEED_NAMES[feed_.kind]}, {"port", feed_.port}};
    if (scenario_) {
        feed["duration"] = scenario_->duration;
        feed["file"] = scenario_->path;
    }
    return {{"type", "hello"},
            {"width", placed.width},
            {"height", placed.height},
            {"gauges", gauges},
            {"variables", variables},
            {"failures", failures},
            {"feed", feed}};
}

json LiveSession::status() const {
    host::PanelHost& panel = cockpit_->panel;
    json values = json::object();
    for (const SimVarInfo& info : simvar_catalogue()) values[info.name] = panel.sim().value(info.id);
    json failures = json::array();
    for (const host::FailureKey& key : host::failure_keys()) {
        if (panel.sim().failure_active(key.key)) failures.push_back(key.key);
    }
    json faults = json::array();
    for (const host::Fault& fault : panel.faults()) {
        const std::string text = fault.module + "!" + fault.gauge + ": " + fault.what;
        if (std::find(faults.begin(), faults.end(), text) == faults.end() && faults.size() < 20) faults.push_back(text);
    }
    json status = {{"type", "status"},
                   {"time", host_time_},
                   {"paused", paused_},
                   {"packets", {{"taken", packets_taken_}, {"refused", packets_refused_}, {"last_refusal", last_refusal_}}},
                   {"faults", faults},
                   {"messages", messages_},
                   {"failures", failures},
                   {"values", values}};
    if (scenario_) status["scenario"] = {{"time", scenario_time_}, {"duration", scenario_->duration}, {"playing", playing_}, {"speed", speed_}};
    return status;
}

std::string LiveSession::click(const json& message) {
    const auto& gauges = cockpit_->placed.gauges;
    const json& index = message["gauge"];
    if (!index.is_number_integer() || index.get<long>() < 0 || index.get<long>() >= static_cast<long>(gauges.size())) {
        return "no gauge " + index.dump();
    }
    host::PlacedGauge& gauge = *gauges[index.get<std::size_t>()];
    const json &x = message["x"], &y = message["y"];
    if (!x.is_number_integer() || !y.is_number_integer() || x.get<long>() < 0 || y.get<long>() < 0 ||
        x.get<long>() >= gauge.face_width || y.get<long>() >= gauge.face_height) {
        return "(" + x.dump() + ", " + y.dump() + ") is not on " + gauge.name() + "'s face";
    }
    if (cockpit_->panel.click(gauge, x.get<int>(), y.get<int>()) == nullptr) {
        return "nothing to click at (" + x.dump() + ", " + y.dump() + ") on " + gauge.name();
    }
    return {};
}

std::string LiveSession::command(std::string_view text) {
    if (text.size() > MAX_COMMAND_BYTES) return "a message of " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(MAX_COMMAND_BYTES) + " taken";
    const json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("type") || !message["type"].is_string()) {
        return "not a message: a JSON object with a \"type\" is expected";
    }
    const std::string type = message["type"];
    auto number = [&](const char* key, double& out) {
        const json& value = message.contains(key) ? message[key] : json();
        if (!value.is_number()) return false;
        out = value.get<double>();
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        if (!message.contains(key) || !message[key].is_boolean()) return false;
        out = message[key].get<bool>();
        return true;
    };
    if (type == "click") return click(message);
    if (type == "set") {
        const json& name = message.contains("variable") ? message["variable"] : json();
        const SimVarInfo* info = name.is_string() ? settable_variable(name.get<std::string>()) : nullptr;
        if (info == nullptr) return "no variable " + name.dump() + " to set";
        double value = 0;
        if (!number("value", value)) return std::string(info->name) + " needs a number";
        if (const std::string problem = value_problem(value); !problem.empty()) return std::string(info->name) + ": " + problem;
        cockpit_->panel.sim().set(info->id, value);
        return {};
    }
    if (type == "failure") {
        double key = 0;
        bool on = false;
        if (!number("key", key) || !flag("on", on)) return "a failure needs a key and on: true or false";
        if (key != std::floor(key) || key < 0 || key > 0xFFFF || host::find_failure_key(static_cast<u32>(key)) == nullptr) {
            return "no failure " + message["key"].dump();
        }
        cockpit_->panel.sim().set_failure(static_cast<u32>(key), on);
        return {};
    }
    if (type == "pause") return flag("on", paused_) ? std::string() : "pause needs on: true or false";
    if (!scenario_ && (type == "play" || type == "speed" || type == "seek")) return "the feed is not a scenario";
    if (type == "play") return flag("on", playing_) ? std::string() : "play needs on: true or false";
    if (type == "speed") {
        double speed = 0;
        if (!number("value", speed) || !(speed >= MIN_SPEED && speed <= MAX_SPEED)) return "a speed from 0.25 to 16 is expected";
        speed_ = speed;
        return {};
    }
    if (type == "seek") {
        double time = 0;
        if (!number("time", time) || !(time >= 0 && time <= scenario_->duration)) {
            return "a time from 0 to " + std::to_string(static_cast<int>(scenario_->duration)) + " seconds is expected";
        }
        play_to(time);
        return {};
    }
    return "no message of type \"" + type + "\"";
}

} // namespace live
