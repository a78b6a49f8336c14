// What pages and feeds may ask of the live panel: a clear refusal for anything unknown,
// wild or off the gauges, and nothing changed by it; the scenario's controls.
#include "live_session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ranges>

namespace {

// Each test flies the default panel in a directory of its own (the radio altimeter keeps
// its setting in the current directory).
class LiveSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // mkdtemp replaces the six X in the buffer in place, so the pattern has to be a mutable
        // string, and directory_ is taken from it only after the call succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "live-session-XXXXXX").string();
        // A failed ASSERT returns from SetUp here, before the working directory is changed.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        // The session is ended while the temporary directory is still current, so whatever it does
        // as it ends happens there, and that directory is removed right after.
        session.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    // Replaces any earlier session, so a test may open several in turn, as the seek test does; the
    // returned reference holds only until the next open or TearDown.
    live::LiveSession& open(live::Feed feed) {
        session = std::make_unique<live::LiveSession>(live::SessionOptions{GAUGE_DIR, std::string(SOURCE_DIR) + "/host/panels/twin_turboprop.cfg", feed});
        return *session;
    }
    // Reads one entry of the status's values object; get<double> throws if the entry is absent or
    // not a number.
    double value(const char* name) { return session->status()["values"][name].get<double>(); }

    std::unique_ptr<live::LiveSession> session;

private:
    std::filesystem::path previous_, directory_;
};

// These tests hand the session its lines through packet() and never send to this port.
live::Feed lines_feed() { return {live::Feed::LINES, "", "", 5600}; }

// name becomes the test's suffix, message is the raw text given to command(), and error is only a
// fragment that the refusal must contain.
struct RefusedCase {
    const char* name;
    std::string message;
    const char* error;
};

// Google Test prints parameters with PrintTo in its failure output; printing only the name keeps
// the 5000-space message out of it.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedCommand : public LiveSessionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCommand, SaysWhyAndChangesNothing) {
    live::LiveSession& live = open(lines_feed());
    // One update first, so that before holds values the session has already computed; the
    // update(0) after the command should then change nothing unless the command did.
    live.update(0.1);
    const nlohmann::json before = live.status();
    const std::string error = live.command(GetParam().message);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    live.update(0);
    nlohmann::json after = live.status();
    EXPECT_EQ(after["values"], before["values"]);
    EXPECT_EQ(after["failures"], before["failures"]);
    EXPECT_EQ(after["paused"], before["paused"]);
    // Every case makes exactly one refusal, and its full text must be what the status keeps as the
    // last one.
    EXPECT_EQ(after["page_messages"]["refused"], 1);
    EXPECT_EQ(after["page_messages"]["last_refusal"], error);
}

// The cases pair near neighbours: 1e300 parses and is refused as out of reach, while 1e400 cannot
// be held by a double, so the whole message fails as "not a message"; "7" and "20" are refused as
// text; 48.5 and 18446744073709551615 (2^64 − 1) show that a click needs a whole pixel on the
// face. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusedCommand,
    ::testing::Values(RefusedCase{"not_json", "{type: click", "not a message"},
                      RefusedCase{"no_type", R"({"gauge": 1})", "not a message"},
                      RefusedCase{"unknown_type", R"({"type": "warp"})", "no message of type \"warp\""},
                      RefusedCase{"unknown_variable", R"({"type": "set", "variable": "VAR_WARP", "value": 1})", "no variable \"VAR_WARP\""},
                      RefusedCase{"tick_counter", R"({"type": "set", "variable": "VAR_TICK_COUNT", "value": 1})", "no variable"},
                      RefusedCase{"wild_number", R"({"type": "set", "variable": "VAR_AIRSPEED", "value": 1e300})", "beyond any instrument's reach"},
                      RefusedCase{"text_for_number", R"({"type": "set", "variable": "VAR_AIRSPEED", "value": "fast"})", "needs a number"},
                      RefusedCase{"unknown_failure", R"({"type": "failure", "key": 99, "on": true})", "no failure 99"},
                      RefusedCase{"failure_without_on", R"({"type": "failure", "key": 20})", "needs a key and on"},
                      RefusedCase{"no_such_gauge", R"({"type": "click", "gauge": 40, "x": 1, "y": 1})", "no gauge 40"},
                      RefusedCase{"gauge_below_zero", R"({"type": "click", "gauge": -1, "x": 1, "y": 1})", "no gauge -1"},
                      RefusedCase{"gauge_as_text", R"({"type": "click", "gauge": "7", "x": 1, "y": 1})", "no gauge \"7\""},
                      RefusedCase{"click_without_a_point", R"({"type": "click", "gauge": 7})", "x is nothing, y is nothing"},
                      RefusedCase{"click_at_text", R"({"type": "click", "gauge": 7, "x": "48", "y": [254]})", "x is \"48\", y is [254]"},
                      RefusedCase{"click_between_pixels", R"({"type": "click", "gauge": 7, "x": 48.5, "y": 254})", "x is 48.5"},
                      RefusedCase{"click_beyond_any_face", R"({"type": "click", "gauge": 7, "x": 18446744073709551615, "y": 0})",
                                  "x is 18446744073709551615"},
                      RefusedCase{"number_beyond_doubles", R"({"type": "set", "variable": "VAR_AIRSPEED", "value": 1e400})", "not a message"},
                      RefusedCase{"failure_key_as_text", R"({"type": "failure", "key": "20", "on": true})", "no failure \"20\""},
                      RefusedCase{"pause_without_a_flag", R"({"type": "pause", "on": "yes"})", "pause needs on"},
                      RefusedCase{"off_the_face", R"({"type": "click", "gauge": 7, "x": 5000, "y": 10})", "is not on pln6's face"},
                      RefusedCase{"no_knob_there", R"({"type": "click", "gauge": 7, "x": 150, "y": 150})", "nothing to click"},
                      RefusedCase{"scenario_control", R"({"type": "seek", "time": 10})", "the feed is not a scenario"},
                      RefusedCase{"too_long", std::string(5000, ' '), "more than the 4096 taken"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveSessionTest, PagesSetVariablesFailuresAndPause) {
    live::LiveSession& live = open(lines_feed());
    // An accepted command answers with an empty string; each effect is then read back through
    // status() or paused().
    EXPECT_EQ(live.command(R"({"type": "set", "variable": "VAR_AIRSPEED", "value": 140})"), "");
    EXPECT_EQ(value("VAR_AIRSPEED"), 140);
    EXPECT_EQ(live.command(R"({"type": "failure", "key": 20, "on": true})"), "");
    EXPECT_EQ(live.status()["failures"], nlohmann::json::array({20}));
    EXPECT_EQ(live.command(R"({"type": "pause", "on": true})"), "");
    EXPECT_TRUE(live.paused());
    // The time is kept before the update so the check after update(0.5) can show that no time
    // passed while paused.
    const double time = live.status()["time"];
    live.update(0.5);
    EXPECT_EQ(live.status()["time"], time) << "paused, no time passes";
}

TEST_F(LiveSessionTest, ClickOnAKnobTurnsIt) {
    live::LiveSession& live = open(lines_feed());
    live.update(0.1);
    const double bug = value("VAR_HEADING_BUG");
    // The update before the click sets the bug the click steps from, and the one after lets the
    // single step show in the status.
    EXPECT_EQ(live.command(R"({"type": "click", "gauge": 7, "x": 48, "y": 254})"), ""); // the heading knob's right half
    live.update(0.1);
    EXPECT_EQ(value("VAR_HEADING_BUG"), bug + 1);
}

TEST_F(LiveSessionTest, APacketIsTakenWholeOrNotAtAll) {
    live::LiveSession& live = open(lines_feed());
    EXPECT_TRUE(live.packet("VAR_AIRSPEED 120\nVAR_VERTICAL_SPEED 200\n").ok());
    // The second packet is refused as a whole because of VAR_BOGUS, so its airspeed of 180 is
    // never applied and the first packet's 120 stays.
    EXPECT_FALSE(live.packet("VAR_AIRSPEED 180\nVAR_BOGUS 1\n").ok());
    EXPECT_EQ(value("VAR_AIRSPEED"), 120);
    const nlohmann::json packets = live.status()["packets"];
    EXPECT_EQ(packets["taken"], 1);
    EXPECT_EQ(packets["refused"], 1);
    EXPECT_NE(packets["last_refusal"].get<std::string>().find("VAR_BOGUS"), std::string::npos);
}

TEST_F(LiveSessionTest, AScenarioPlaysSeeksAndLoops) {
    live::LiveSession& live = open({live::Feed::SCENARIO, std::string(SOURCE_DIR) + "/host/scenarios/default_flight.txt", "", 0});
    auto scenario_time = [&] { return live.status()["scenario"]["time"].get<double>(); };
    EXPECT_EQ(live.command(R"({"type": "speed", "value": 4})"), "");
    // At speed 4, an update of 0.5 s moves the scenario 4 × 0.5 = 2.0 s, as the check below
    // expects.
    live.update(0.5);
    EXPECT_NEAR(scenario_time(), 2.0, 1e-9);
    EXPECT_EQ(live.command(R"({"type": "seek", "time": 160})"), "");
    EXPECT_NEAR(scenario_time(), 160, 0.1);
    EXPECT_EQ(value("VAR_PANEL_LIGHTS"), 1) << "the dusk has come by then";
    EXPECT_EQ(live.command(R"({"type": "play", "on": false})"), "");
    live.update(0.5);
    // Play is off, so the same 0.5 s update leaves the scenario at the 160 the seek gave.
    EXPECT_NEAR(scenario_time(), 160, 0.1);
    // Speed 100 and a negative seek are refused, so each must return a non-empty message.
    EXPECT_NE(live.command(R"({"type": "speed", "value": 100})"), "");
    EXPECT_NE(live.command(R"({"type": "seek", "time": -4})"), "");
    EXPECT_EQ(live.command(R"({"type": "play", "on": true})"), "");
    EXPECT_EQ(live.command(R"({"type": "seek", "time": 299.9})"), "");
    live.update(0.5); // past the end: round again from the start
    EXPECT_LT(scenario_time(), 1);
}

// A seek forward goes on from where the panel is; a seek back starts the gauges again:
// either way the panel is what playing to that time gives.
TEST_F(LiveSessionTest, ASeekShowsWhatPlayingThereShows) {
    const live::Feed scenario{live::Feed::SCENARIO, std::string(SOURCE_DIR) + "/host/scenarios/default_flight.txt", "", 0};
    // Each call opens a new session, so every list of seeks starts from a fresh scenario; the
    // update(0) then draws the panel without moving the time.
    auto picture_at = [&](std::initializer_list<int> seeks) {
        live::LiveSession& live = open(scenario);
        for (int time : seeks) EXPECT_EQ(live.command(R"({"type": "seek", "time": )" + std::to_string(time) + "}"), "");
        live.update(0);
        const job::PixelView view = live.picture();
        // stride × height bytes are copied out of the view, so the comparison does not rest on the
        // session that the next call to open replaces.
        std::vector<std::uint8_t> pixels(view.data, view.data + static_cast<std::ptrdiff_t>(view.stride) * view.height);
        return std::make_pair(pixels, live.status()["values"]);
    };
    // played seeks straight to 170, forward passes through 60 first and back through 250 first;
    // both must match played in values and in pixels.
    const auto played = picture_at({170});
    const auto forward = picture_at({60, 170});
    const auto back = picture_at({250, 170});
    EXPECT_EQ(forward.second, played.second);
    // EXPECT_TRUE on == keeps a failure from printing both pixel vectors.
    EXPECT_TRUE(forward.first == played.first) << "a seek forward shows another panel";
    EXPECT_EQ(back.second, played.second);
    EXPECT_TRUE(back.first == played.first) << "a seek back shows another panel";
}

// The Cessna's profile: what it has no data for is shown unpowered, the rest is fed.
TEST_F(LiveSessionTest, AFlightGearFeedUnpowersWhatItsAircraftLacks) {
    live::LiveSession& live = open({live::Feed::FLIGHTGEAR, "", std::string(SOURCE_DIR) + "/host/flightgear/profiles/c172p.txt", 5500});
    std::map<std::string, bool> unpowered;
    const nlohmann::json hello = live.hello();
    // hello lists each gauge with its name and unpowered flag, and the map keys them by name.
    for (const nlohmann::json& gauge : hello["gauges"]) unpowered[gauge["name"]] = gauge["unpowered"];
    EXPECT_TRUE(unpowered.at("engine!RPM2_Indicator"));
    EXPECT_TRUE(unpowered.at("engine!TRQ1_Indicator"));
    EXPECT_FALSE(unpowered.at("engine!RPM1_Indicator"));
    EXPECT_FALSE(unpowered.at("Brevolin!asi"));
    // The count runs over the map, so a name listed twice in hello counts once.
    EXPECT_EQ(std::ranges::count(unpowered | std::views::values, true), 9);
}

// A knob the page turns reaches FlightGear's input, one port above its feed.
TEST_F(LiveSessionTest, AKnobTurnedOnThePageTurnsFlightGears) {
    // The socket is bound to loopback with port 0, so the system picks a free port; getsockname
    // reads that port back into address.
    const int knobs = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(knobs, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(knobs, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string profile = std::string(SOURCE_DIR) + "/host/flightgear/profiles/c172p.txt";
    // The feed is placed one port below the bound socket, so the output that goes one port above
    // the feed arrives at this socket.
    live::LiveSession& live = open({live::Feed::FLIGHTGEAR, "", profile, ntohs(address.sin_port) - 1});
    const flightgear::FlightGearFeed feed(profile);
    std::string packet;
    // The packet holds one comma-separated value per protocol node, in the protocol's order: 100
    // for the heading bug and 0 for every other node.
    for (const std::string& property : feed.protocol().nodes) {
        packet += (packet.empty() ? "" : ",") + std::string(property == "/autopilot/settings/heading-bug-deg" ? "100" : "0");
    }
    ASSERT_TRUE(live.packet(packet + "\n").ok());
    live.update(0.1); // the knob steps from what the gauge's last update kept
    EXPECT_EQ(live.command(R"({"type": "click", "gauge": 7, "x": 48, "y": 254})"), ""); // the heading knob's right half
    live.update(0.1);
    pollfd wait{knobs, POLLIN, 0};
    // poll waits up to 1000 ms and returns 1 once the datagram can be read.
    ASSERT_EQ(::poll(&wait, 1, 1000), 1) << "nothing sent";
    // The buffer starts zeroed and recv takes at most 127 bytes, so the text stays terminated for
    // EXPECT_STREQ.
    char line[128] = {};
    ASSERT_GT(::recv(knobs, line, sizeof line - 1, 0), 0);
    // The whole datagram must be a single newline-ended line of three fixed-point values.
    EXPECT_STREQ(line, "1.000000,0.000000,0.000000\n");
    ::close(knobs);
}

} // namespace
