// The live panel without its network: the host flying the panel file's gauges, fed by a
// scenario or by packets, drawn by the renderer and encoded for pages; and what pages
// may ask of it. Everything happens on the caller's thread, one call at a time; only the
// knobs a page turns go out, to FlightGear, as they are turned (flightgear_link.h).
#pragma once

#include "drawn_cockpit.h"
#include "feeds.h"
#include "flightgear_link.h"
#include "flightgear_profile.h"
#include "page_messages.h"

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

class LiveSession {
public:
    // Loads the panel and the feed; throws job::FileError or std::runtime_error.
    explicit LiveSession(const SessionOptions& options);
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // What a page needs first: the panel's size and gauges (with their mouse regions: boxes,
    // cursors and help texts), the variables, failures and the feed.
    nlohmann::json hello() const;
    // What a page shows beside the panel: time, scenario, packets and page messages
    // taken and refused, faults, values.
    nlohmann::json status() const;

    // `seconds` of time pass (the scenario's at its speed, unless it or the panel is
    // paused), the host runs one update and the panel is drawn. Returns the frame with its
    // picture and the areas drawn again (outside them the picture did not change), valid
    // until the next update.
    job::FlightFrame update(double seconds);
    // The panel as last drawn.
    job::PixelView picture() const;

    // A feed packet, applied whole or refused (and counted either way).
    Reading packet(std::string_view bytes);
    // A page's message (JSON); empty when done, else the reason it was refused (and
    // counted either way).
    std::string command(std::string_view text);
    // Whether the alert tone started (or restarted) since the last call.
    bool tone_started();

    const Feed& feed() const { return feed_; }
    // FlightGear's protocol and the aircraft's profile, with a FlightGear feed; else null.
    const flightgear::FlightGearFeed* flightgear() const { return flightgear_ ? &*flightgear_ : nullptr; }
    bool paused() const { return paused_; }

private:
    void build(); // a fresh cockpit at the start of the scenario
    // The scenario on to `scenario_time` at the host's own rate, drawing nothing; from its
    // start again when that lies behind.
    void play_to(double scenario_time);
    std::string apply(const PageMessage& message);
    std::string click(const ClickMessage& click);

    SessionOptions options_;
    Feed feed_;
    job::PanelFile panel_file_;
    std::shared_ptr<const job::Scenario> scenario_;
    std::optional<flightgear::FlightGearFeed> flightgear_;
    std::optional<FlightGearLink> knobs_; // the page's knobs to FlightGear
    std::unique_ptr<job::DrawnCockpit> cockpit_;

    bool paused_ = false;
    bool playing_ = true;   // the scenario
    double speed_ = 1;
    double scenario_time_ = 0;
    double host_time_ = 0;
    int updates_ = 0; // drawn since the start, the frames' index
    // What feeds and pages sent, taken and refused.
    struct Tally {
        long taken = 0, refused = 0;
        std::string last_refusal;
        void count(const std::string& refusal);
        nlohmann::json as_json() const;
    };
    Tally packets_, page_messages_;
    std::vector<std::string> message_boxes_; // the gauges showed, the last few
};

} // namespace live
