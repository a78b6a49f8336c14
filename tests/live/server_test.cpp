// The live panel's server as a room of pages and a hostile network meet it: every page that
// opens is served, requests that name another machine are refused, a page that stops
// reading is closed rather than queued for, connections that send nothing are closed,
// accepting goes on after the process runs out of descriptors, and a fast feed does not
// raise the update rate.
#include "live_server.h"
#include "livepanel_process.h"
#include "running_server.h"

#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>

namespace {

namespace http = boost::beast::http;

using namespace live_test;

// A live panel on the lines feed, with the options a test sets.
class ServerTest : public ::testing::Test {
protected:
    void start(live::ServerOptions options = {}) {
        feed_port = free_udp_port();
        server.emplace(live::Feed{live::Feed::LINES, "", "", feed_port}, options);
    }
    unsigned short port() const { return server->port(); }
    std::size_t pages() { return server->pages(); }
    // Sends a packet of lines to the feed.
    void feed(const std::string& packet) {
        asio::io_context io;
        asio::ip::udp::socket socket(io, asio::ip::udp::v4());
        socket.send_to(asio::buffer(packet), asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), feed_port));
    }

    unsigned short feed_port = 0;
    std::optional<RunningServer> server;
};

// The turbulent cruise's airspeed, different at every call: every update draws anew.
std::string moving_airspeed() {
    static int knots = 100;
    knots = knots >= 250 ? 100 : knots + 3;
    return "VAR_AIRSPEED " + std::to_string(knots) + "\nVAR_INSTRUMENT_POWER 1\n";
}

TEST_F(ServerTest, PagesOpenedTogetherAreAllServed) {
    start();
    std::vector<std::unique_ptr<Page>> room;
    for (int i = 0; i < 10; ++i) room.push_back(std::make_unique<Page>(port()));
    for (int round = 0; round < 5; ++round) {
        feed(moving_airspeed());
        std::this_thread::sleep_for(100ms);
    }
    for (std::size_t i = 0; i < room.size(); ++i) {
        feed(moving_airspeed());
        EXPECT_TRUE(room[i]->pictures(3, 5s)) << "page " << i << " has a still picture";
    }
    EXPECT_EQ(pages(), 10u);
}

// A request that names another machine may come from a page elsewhere whose name was
// rebound to this machine: nothing is served to it, no page and no upgrade.
struct HostCase {
    const char* host;
    bool named;
};

class HostNames : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostNames, OnlyThisMachinesNamesWithItsPort) {
    EXPECT_EQ(live::names_this_machine(GetParam().host, 8080, {"cockpit.local"}), GetParam().named) << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostNames,
    ::testing::Values(HostCase{"localhost", true}, HostCase{"LocalHost:8080", true}, HostCase{"127.0.0.1:8080", true},
                      HostCase{"[::1]:8080", true}, HostCase{"[::1]", true}, HostCase{"cockpit.local:8080", true},
                      HostCase{"evil.example", false}, HostCase{"evil.example:8080", false}, HostCase{"localhost:8081", false},
                      HostCase{"localhost:", false}, HostCase{"localhost.evil.example", false}, HostCase{"127.0.0.1.evil.example", false},
                      HostCase{"[::1", false}, HostCase{"[::1]8080", false}, HostCase{"", false}, HostCase{"127.0.0.2", false}));

// What a plain HTTP request gets back: the status and the body.
std::pair<unsigned, std::string> get(unsigned short port, const std::string& target, const std::string& host) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port));
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, host);
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    stream.expires_after(5s);
    http::read(stream, buffer, response);
    return {response.result_int(), response.body()};
}

TEST_F(ServerTest, ARequestNamingAnotherMachineIsRefusedBeforeAnything) {
    start();
    const std::string ours = "127.0.0.1:" + std::to_string(port());
    EXPECT_EQ(get(port(), "/", ours).first, 200u);
    for (const char* target : {"/", "/panel.js", "/frame.png", "/alert.wav"}) {
        const auto [status, body] = get(port(), target, "evil.example:" + std::to_string(port()));
        EXPECT_EQ(status, 403u) << target;
        EXPECT_NE(body.find("not this machine"), std::string::npos) << body;
    }
    EXPECT_THROW(Page(port(), "evil.example"), boost::system::system_error) << "the upgrade is refused";
    Page page(port());
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(page.next());
        if (page.text().find(R"("type":"status")") == std::string::npos) continue;
        const auto requests = nlohmann::json::parse(page.text())["requests"];
        if (requests["refused"].get<int>() < 5) continue;
        EXPECT_NE(requests["last_refusal"].get<std::string>().find("evil.example"), std::string::npos);
        return;
    }
    ADD_FAILURE() << "the refusals are not counted in the status";
}

// A page that stops reading is sent no more than its bounded queue holds, and is closed
// once it has taken nothing for the stall time; the pages that read go on.
TEST_F(ServerTest, APageThatNeverReadsIsClosedAndTheOthersGoOn) {
    live::ServerOptions options;
    options.stall_seconds = 2;
    start(options);
    Page reading(port());
    {
        // Its socket's buffer is kept small so that it fills at once.
        asio::io_context io;
        asio::ip::tcp::socket stalled(io);
        stalled.open(asio::ip::tcp::v4());
        stalled.set_option(asio::socket_base::receive_buffer_size(4096));
        stalled.connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port()));
        asio::write(stalled, asio::buffer("GET /live HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                          "Sec-WebSocket-Version: 13\r\n\r\n"));
        for (Clock::time_point give_up = Clock::now() + 5s; pages() < 2 && Clock::now() < give_up;) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(pages(), 2u) << "the page that will not read never joined";
        // The aircraft banks and turns at every packet: large parts of the panel change, and
        // the page that reads takes them all meanwhile.
        std::atomic<bool> watching = true;
        std::atomic<int> pictures = 0;
        std::thread watcher([&] {
            while (watching) pictures += reading.next().value_or(false) ? 1 : 0;
        });
        const Clock::time_point give_up = Clock::now() + 20s;
        for (int turn = 0; pages() > 1 && Clock::now() < give_up; turn = (turn + 7) % 360) {
            feed(moving_airspeed() + "VAR_ATTITUDE_BANK " + std::to_string(turn % 60 - 30) + "\nVAR_GYRO_HEADING " + std::to_string(turn) + "\n");
            std::this_thread::sleep_for(50ms);
        }
        watching = false;
        watcher.join();
        EXPECT_EQ(pages(), 1u) << "the page that never reads is still served";
        EXPECT_GT(pictures, 0);
    }
    feed(moving_airspeed());
    EXPECT_TRUE(reading.pictures(2, 5s));
}

TEST_F(ServerTest, AConnectionThatSendsNothingIsClosed) {
    live::ServerOptions options;
    options.request_seconds = 0.5;
    start(options);
    asio::io_context io;
    asio::ip::tcp::socket silent(io);
    silent.connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port()));
    std::array<char, 16> buffer;
    beast::error_code error;
    const Clock::time_point start = Clock::now();
    silent.read_some(asio::buffer(buffer), error); // returns when the server closes it
    EXPECT_EQ(error, asio::error::eof);
    EXPECT_LT(Clock::now() - start, 5s);
}

// Connections beyond the process's descriptors cannot be accepted; once some close, the
// server accepts again.
TEST_F(ServerTest, AcceptingGoesOnAfterTheDescriptorsRanOut) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own checks open descriptors, which this test takes away from the process";
#endif
    live::ServerOptions options;
    options.request_seconds = 1;
    start(options);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowest_free = ::dup(0);
    ::close(lowest_free);
    const rlimit lowered{static_cast<rlim_t>(lowest_free) + 20, limit.rlim_max}; // a few above what is open now
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    {
        asio::io_context io;
        std::vector<asio::ip::tcp::socket> idle;
        for (int i = 0; i < 40; ++i) {
            asio::ip::tcp::socket socket(io);
            beast::error_code error;
            socket.connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port()), error);
            if (error) break;
            idle.push_back(std::move(socket));
        }
        std::this_thread::sleep_for(300ms); // the server takes what it can, then runs out
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    Page page(port());
    feed(moving_airspeed());
    EXPECT_TRUE(page.pictures(2, 5s));
}

// Packets four times as fast as the update rate show at the next update; they do not
// bring updates forward.
TEST_F(ServerTest, AFastFeedDoesNotRaiseTheUpdateRate) {
    live::ServerOptions options;
    options.rate = 10;
    start(options);
    Page page(port());
    ASSERT_TRUE(page.pictures(1, 5s));
    std::atomic<bool> feeding = true;
    std::thread feeder([&] {
        while (feeding) {
            feed(moving_airspeed());
            std::this_thread::sleep_for(25ms);
        }
    });
    int pictures = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < 2s) pictures += page.next().value_or(false) ? 1 : 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    feeding = false;
    feeder.join();
    EXPECT_LE(pictures, options.rate * seconds + 2) << pictures << " pictures in " << seconds << " s";
}

} // namespace

namespace {

// The program as a user leaves it running: in its simulator folder (made with the alert
// tone when it has none, so the radio altimeter finds its sound and shows no message), and
// stopped by a hang-up, the gauges removed so that the decision height is saved there.
TEST(LivepanelProgram, RunsInItsSimulatorFolderAndSavesOnHangUp) {
    const std::filesystem::path simulator = std::filesystem::path(testing::TempDir()) / ("simulator_" + std::to_string(::getpid()));
    std::filesystem::remove_all(simulator);
    live_process::LivepanelProcess program({"--feed", "lines:" + std::to_string(free_udp_port()), "--sim-folder", simulator.string(),
                                            "--tone", ALERT_TONE});
    EXPECT_TRUE(std::filesystem::is_regular_file(simulator / "Sound" / "RA_BEEP.WAV"));
    Page page(program.port());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(page.next());
        if (page.text().find(R"("type":"status")") == std::string::npos) continue;
        EXPECT_EQ(nlohmann::json::parse(page.text())["messages"], nlohmann::json::array()) << "a message box at the start";
        break;
    }
    EXPECT_TRUE(program.stop(SIGHUP)) << program.log_text();
    EXPECT_TRUE(std::filesystem::is_regular_file(simulator / "Aircraft" / "zeva_dh_val.gcf")) << "the decision height is not saved";
    EXPECT_FALSE(std::filesystem::exists(program.folder() / "Aircraft")) << "the current folder is not the simulator's";
    std::filesystem::remove_all(simulator);
}

} // namespace
