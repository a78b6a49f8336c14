// The live panel without its network: the host flying the panel file's gauges, fed by a
// scenario or by packets, drawn by the renderer and encoded for pages; and what pages
// may ask of it. Everything happens on the caller's thread, one call at a time; only the
// knobs a page turns go out, to FlightGear, as they are turned (flightgear_link.h).
#pragma once

#include "feeds.h"
#include "flightgear_link.h"
#include "flightgear_profile.h"
#include "frame_codec.h"
#include "panel_job.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace live {

struct Feed {
    enum Kind { SCENARIO, FLIGHTGEAR, LINES } kind = SCENARIO;
    std::string scenario_path; // SCENARIO: played in a loop
    std::string profile_path;  // FLIGHTGEAR: the aircraft's profile (host/flightgear/profiles)
    int port = 0;              // FLIGHTGEAR, LINES: where packets arrive
};

struct SessionOptions {
    std::string gauges_folder;
    std::string panel_path;
    Feed feed;
};

// Scenario playing speeds a page may choose.
inline constexpr double MIN_SPEED = 0.25, MAX_SPEED = 16;
// The largest message a page may send.
inline constexpr std::size_t MAX_COMMAND_BYTES = 4096;

class LiveSession {
public:
    // Loads the panel and the feed; throws job::FileError or std::runtime_error.
    explicit LiveSession(const SessionOptions& options);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // What a page needs first: the panel's size and gauges (with their areas' boxes,
    // cursors and help texts), the variables, failures and the feed.
    nlohmann::json hello() const;
    // What a page shows beside the panel: time, scenario, packets, faults, values.
    nlohmann::json status() const;

    // `seconds` of time pass (the scenario's at its speed, unless it or the panel is
    // paused) and the host runs one update. Returns the picture's changes for pages
    // that have the last picture (empty when nothing changed).
    std::vector<std::uint8_t> update(double seconds);
    // The whole last picture, for a page that has none.
    std::vector<std::uint8_t> key_frame() const { return encoder_->key(); }
    // The last picture as a PNG file.
    std::vector<std::uint8_t> picture_png() const;

    // A feed packet, applied whole or refused (and counted either way).
    Reading packet(std::string_view bytes);
    // A page's message (JSON); empty when done, else the reason it was refused.
    std::string command(std::string_view text);
    // Whether the alert tone started (or restarted) since the last call.
    bool tone_started();

    const Feed& feed() const { return feed_; }
    // FlightGear's protocol and the aircraft's profile, with a FlightGear feed; else null.
    const flightgear::FlightGearFeed* flightgear() const { return flightgear_ ? &*flightgear_ : nullptr; }
    bool paused() const { return paused_; }

private:
    struct Cockpit; // the host, the panel's gauges, the scenario player and the renderer
    void build();   // a fresh host at the start of the scenario
    void play_to(double scenario_time);
    std::string click(const nlohmann::json& message);

    SessionOptions options_;
    Feed feed_;
    job::PanelFile panel_file_;
    std::optional<job::Scenario> scenario_;
    std::optional<flightgear::FlightGearFeed> flightgear_;
    std::optional<FlightGearLink> knobs_; // the page's knobs to FlightGear
    std::unique_ptr<Cockpit> cockpit_;
    std::optional<FrameEncoder> encoder_; // once the panel's size is known

    bool paused_ = false;
    bool playing_ = true;   // the scenario
    double speed_ = 1;
    double scenario_time_ = 0;
    double host_time_ = 0;
    long packets_taken_ = 0, packets_refused_ = 0;
    std::string last_refusal_;
    std::vector<std::string> messages_; // message boxes the gauges showed
};

} // namespace live
