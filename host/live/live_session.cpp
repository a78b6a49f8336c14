/*
 * Keeps one drawn cockpit built from the panel file and fed by a looping scenario, by FlightGear
 * packets or by text lines, and answers the server through it. update advances the host and
 * returns a frame, packet writes a feed's variable changes, command reads and applies a page
 * message, and hello and status describe the panel as JSON. build tears the cockpit down and makes
 * it anew: at start, when a scenario passes its end, and when a seek goes backwards. The
 * platform's message boxes are kept, at most 20, for status, and tone_started drains the
 * platform's call log.
 */
#include "live_session.h"

#include "host_names.h"
#include "platform_control.h"
#include "png_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace live {

using nlohmann::json;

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

// A gauge's mouse regions as a page looks them up: the face cut into boxes that do not
// overlap, each saying what a click there does (and with which cursor) and the help text
// shown, by the host's own rule.
json regions_of(const host::PlacedGauge& gauge) {
    json regions = json::array();
    for (const host::MouseRegion& region : host::mouse_regions(gauge)) {
        // A region without help text is sent with an empty string rather than null.
        const char* help = host::help_text(region.help_id);
        regions.push_back({{"x", region.x},
                           {"y", region.y},
                           {"width", region.width},
                           {"height", region.height},
                           {"clicks", region.clicked != nullptr},
                           {"cursor", region.cursor},
                           {"help", help == nullptr ? "" : help}});
    }
    return regions;
}

} // namespace

// A scenario is read only for scenario feeds; knobs exist only when the FlightGear profile names a
// knobs file, and they use the port knobs_port derives from the feed's port.
LiveSession::LiveSession(const SessionOptions& options)
    : options_(options), feed_(options.feed), panel_file_(job::read_panel_file(options.panel_path)) {
    if (feed_.kind == Feed::SCENARIO) scenario_ = std::make_shared<const job::Scenario>(job::read_scenario(feed_.scenario_path));
    if (feed_.kind == Feed::FLIGHTGEAR) {
        flightgear_.emplace(feed_.profile_path);
        if (!flightgear_->profile().knobs_path.empty()) knobs_.emplace(flightgear_->profile(), knobs_port(feed_.port));
    }
    // The platform is reset and put on the system clock before build, so the gauges start on it.
    platform::reset();
    platform::use_system_clock();
    // Every message box is answered IDOK at once; the 21st one kept pushes out the oldest, so
    // status shows the latest 20.
    platform::set_message_handler([this](const platform::MessageRecord& message) {
        message_boxes_.push_back(message.caption + ": " + message.text);
        if (message_boxes_.size() > 20) message_boxes_.erase(message_boxes_.begin());
        return IDOK;
    });
    build();
    // A zero-second update takes the first frame index without moving host time.
    update(0);
}

LiveSession::~LiveSession() {
    // The cockpit goes while the handler is still set, so anything its gauges' kill routines show
    // still lands in message_boxes_.
    cockpit_.reset();
    platform::set_message_handler(nullptr);
}

void LiveSession::build() {
    cockpit_.reset(); // the gauges' kill routines run before the new ones start
    cockpit_ = std::make_unique<job::DrawnCockpit>(options_.gauges_folder, panel_file_, scenario_);
    // Only fed panels get the start state; a scenario panel is left to feed_to.
    if (!scenario_) start_fed(cockpit_->host().sim());
    if (flightgear_) job::unpower(cockpit_->host(), flightgear_->profile().unpowered);
    scenario_time_ = 0;
    // build leaves scenario time at zero, so the scenario's start is applied here.
    cockpit_->feed_to(0);
}

void LiveSession::play_to(double scenario_time) {
    // Going back rebuilds the cockpit and replays from zero. Steps are whole ticks: a target
    // between two ticks stops at the tick before it, and host_time_ does not move.
    if (scenario_time < scenario_time_) build();
    const double step = 1 / host::TICKS_PER_SECOND;
    while (scenario_time_ + step <= scenario_time) {
        scenario_time_ += step;
        cockpit_->feed_to(scenario_time_);
        cockpit_->step(step);
    }
}

job::FlightFrame LiveSession::update(double seconds) {
    // A stalled or odd interval counts as at most one second: 3.2 becomes 1.0 and -0.1 becomes 0.
    seconds = std::clamp(seconds, 0.0, 1.0);
    // Knob turns are sent even while paused.
    if (knobs_) knobs_->send_turns(cockpit_->host().sim());
    if (!paused_) {
        if (scenario_ && playing_) {
            // Scenario time runs at speed_: 0.05 s at speed 2 advances 0.1 s.
            scenario_time_ += seconds * speed_;
            // The overshoot is dropped: with a duration of 60, a time of 60.08 becomes 0 after
            // build.
            if (scenario_time_ > scenario_->duration) build(); // the scenario loops
            cockpit_->feed_to(scenario_time_);
        }
        host_time_ += seconds;
        cockpit_->step(seconds);
    }
    // While paused nothing is stepped, but a frame is still drawn and numbered.
    const int index = updates_;
    updates_ = index == std::numeric_limits<int>::max() ? 0 : index + 1; // a panel left running for years goes round
    return cockpit_->frame(index, host_time_);
}

job::PixelView LiveSession::picture() const { return job::pixels_of(cockpit_->renderer().surface()); }

Reading LiveSession::packet(std::string_view bytes) {
    // The page's turns since FlightGear's last packet go before this one overwrites them.
    if (knobs_) knobs_->send_turns(cockpit_->host().sim());
    // Only a FlightGear feed reads through the profile; every other kind is read as lines.
    Reading reading = feed_.kind == Feed::FLIGHTGEAR ? flightgear_->read(bytes) : read_lines(bytes);
    // Every packet is counted, taken or refused, and a refused packet changes no variable.
    packets_.count(reading.error);
    if (!reading.ok()) return reading;
    for (const VariableChange& change : reading.changes) cockpit_->host().sim().set(change.id, change.value);
    // The knobs learn the values just written after all of them are set.
    if (knobs_) knobs_->heard(cockpit_->host().sim());
    return reading;
}

bool LiveSession::tone_started() {
    // Draining the log reports each call once; a tone started between two checks shows at the next
    // one.
    const std::vector<std::string> calls = platform::calls();
    platform::clear_calls();
    // Either a Play or a SetCurrentPosition on a DirectSound buffer counts as the tone starting.
    return std::ranges::any_of(calls, [](const std::string& call) {
        return call == "IDirectSoundBuffer::Play" || call == "IDirectSoundBuffer::SetCurrentPosition";
    });
}

json LiveSession::hello() const {
    json gauges = json::array();
    const job::PlacedPanel& placed = cockpit_->placed();
    for (std::size_t i = 0; i < placed.gauges.size(); ++i) {
        const host::PlacedGauge& gauge = *placed.gauges[i];
        // Gauge i is paired with panel file line i, so the placed gauges must keep the panel
        // file's order and count.
        const job::PanelGaugeLine& line = panel_file_.gauges[i];
        // The drawn size is the face scaled to the line's width and rounded: a face 200 wide at
        // scale 0.5 is 100.
        const double scale = host::scale_for_width(gauge, line.width);
        gauges.push_back({{"name", gauge.module->name + "!" + gauge.name()},
                          {"x", line.x},
                          {"y", line.y},
                          {"width", std::lround(gauge.face_width * scale)},
                          {"height", std::lround(gauge.face_height * scale)},
                          {"face_width", gauge.face_width},
                          {"face_height", gauge.face_height},
                          {"unpowered", gauge.unpowered},
                          {"regions", regions_of(gauge)}});
    }
    json variables = json::array();
    for (const SimVarInfo& info : simvar_catalogue()) {
        // Only variables the page may set are offered.
        if (settable_variable(info.name) != nullptr) variables.push_back({{"name", info.name}, {"unit", info.unit}});
    }
    json failures = json::array();
    for (const host::FailureKey& key : host::failure_keys()) failures.push_back({{"key", key.key}, {"name", key.name}});
    // Indexed by feed_.kind, so the names must follow the order of Feed's kinds.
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
    const host::PanelHost& panel = cockpit_->host();
    json values = json::object();
    // Every catalogue variable is sent each time, not only those that changed.
    for (const SimVarInfo& info : simvar_catalogue()) values[info.name] = panel.sim().value(info.id);
    json failures = json::array();
    for (const host::FailureKey& key : host::failure_keys()) {
        if (panel.sim().failure_active(key.key)) failures.push_back(key.key);
    }
    json faults = json::array();
    for (const host::Fault& fault : panel.faults()) {
        const std::string text = fault.module + "!" + fault.gauge + ": " + fault.what;
        // Repeated texts are sent once, and at most 20 distinct ones are sent.
        if (std::find(faults.begin(), faults.end(), text) == faults.end() && faults.size() < 20) faults.push_back(text);
    }
    json status = {{"type", "status"},
                   {"time", host_time_},
                   {"paused", paused_},
                   {"packets", packets_.as_json()},
                   {"page_messages", page_messages_.as_json()},
                   {"faults", faults},
                   {"messages", message_boxes_},
                   {"failures", failures},
                   {"values", values}};
    // The scenario block appears only for scenario feeds.
    if (scenario_) status["scenario"] = {{"time", scenario_time_}, {"duration", scenario_->duration}, {"playing", playing_}, {"speed", speed_}};
    return status;
}

void LiveSession::Tally::count(const std::string& refusal) {
    // An empty refusal means taken; a refused one keeps only the latest refusal text.
    if (refusal.empty()) {
        ++taken;
        return;
    }
    ++refused;
    last_refusal = refusal;
}

json LiveSession::Tally::as_json() const { return {{"taken", taken}, {"refused", refused}, {"last_refusal", last_refusal}}; }

std::string LiveSession::click(const ClickMessage& click) {
    const auto& gauges = cockpit_->placed().gauges;
    // A refusal comes back as text for the page; an empty string means the click was made.
    if (click.gauge >= static_cast<int>(gauges.size())) return "no gauge " + std::to_string(click.gauge);
    host::PlacedGauge& gauge = *gauges[static_cast<std::size_t>(click.gauge)];
    const std::string point = "(" + std::to_string(click.x) + ", " + std::to_string(click.y) + ")";
    if (click.x >= gauge.face_width || click.y >= gauge.face_height) return point + " is not on " + gauge.name() + "'s face";
    // The host returns null when no clickable region lies under the point.
    if (cockpit_->host().click(gauge, click.x, click.y) == nullptr) return "nothing to click at " + point + " on " + gauge.name();
    return {};
}

std::string LiveSession::apply(const PageMessage& message) {
    // Scenario messages are refused before the visitor, whose seek case reads scenario_->duration.
    if (!scenario_ && (std::holds_alternative<PlayMessage>(message) || std::holds_alternative<SpeedMessage>(message) ||
                       std::holds_alternative<SeekMessage>(message))) {
        return "the feed is not a scenario";
    }
    struct Apply {
        LiveSession& session;
        std::string operator()(const ClickMessage& click) const { return session.click(click); }
        std::string operator()(const SetMessage& set) const {
            // The reader has already resolved the variable, so the value is written as it stands.
            session.cockpit_->host().sim().set(set.variable->id, set.value);
            return {};
        }
        std::string operator()(const FailureMessage& failure) const {
            if (host::find_failure_key(failure.key) == nullptr) return "no failure " + std::to_string(failure.key);
            session.cockpit_->host().sim().set_failure(failure.key, failure.on);
            return {};
        }
        std::string operator()(const PauseMessage& pause) const {
            session.paused_ = pause.on;
            return {};
        }
        std::string operator()(const PlayMessage& play) const {
            session.playing_ = play.on;
            return {};
        }
        std::string operator()(const SpeedMessage& speed) const {
            session.speed_ = speed.value;
            return {};
        }
        std::string operator()(const SeekMessage& seek) const {
            // The bound in the text is truncated: a duration of 90.5 reads "from 0 to 90".
            if (seek.time > session.scenario_->duration) {
                return "a time from 0 to " + std::to_string(static_cast<int>(session.scenario_->duration)) + " seconds is expected";
            }
            // A seek forward plays on from the current time; a seek back rebuilds first.
            session.play_to(seek.time);
            return {};
        }
    };
    return std::visit(Apply{*this}, message);
}

std::string LiveSession::command(std::string_view text) {
    // A message the reader refuses and one apply refuses are counted alike, and the same text goes
    // back to the page.
    const ReadMessage read = read_page_message(text);
    const std::string refusal = read.ok() ? apply(read.message) : read.refusal;
    page_messages_.count(refusal);
    return refusal;
}

} // namespace live
