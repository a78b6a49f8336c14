// The live panel over real sockets, the default panel at 18 updates a second:
// - PacketToPicture: from a FlightGear packet sent (ten a second) to the changed gauges'
//   pictures received by a page, percentiles over the packets;
// - CruiseInTurbulence: every needle moving a little at every update, for five seconds:
//   the server's processor time as a share of one core, and the bytes a page receives.
#include "live_server.h"
#include "turbulence.h"

#include <benchmark/benchmark.h>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

unsigned short free_udp_port() {
    asio::io_context io;
    asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
    return socket.local_endpoint().port();
}

// A live panel serving the default panel from its own thread, in a directory of its own.
class RunningServer {
public:
    explicit RunningServer(live::Feed feed) : directory_(make_directory()) {
        std::filesystem::current_path(directory_);
        session_ = std::make_unique<live::LiveSession>(live::SessionOptions{GAUGE_DIR, std::string(SOURCE_DIR) + "/host/panels/twin_turboprop.cfg", feed});
        server_ = std::make_unique<live::LiveServer>(io_, *session_, live::ServerOptions{"127.0.0.1", 0, 18, std::string(SOURCE_DIR) + "/host/live/page", ""});
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RunningServer() {
        io_.stop();
        thread_.join();
        server_.reset();
        session_.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    unsigned short port() const { return server_->port(); }
    // Processor time of the server's thread, in seconds.
    double cpu_seconds() {
        clockid_t clock;
        pthread_getcpuclockid(thread_.native_handle(), &clock);
        timespec now{};
        clock_gettime(clock, &now);
        return now.tv_sec + now.tv_nsec * 1e-9;
    }

private:
    static std::filesystem::path make_directory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "live-benchmark-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        return pattern;
    }
    std::filesystem::path previous_ = std::filesystem::current_path(), directory_;
    std::unique_ptr<live::LiveSession> session_;
    asio::io_context io_;
    std::unique_ptr<live::LiveServer> server_;
    std::thread thread_;
};

// A page's end of the WebSocket, read synchronously.
class Page {
public:
    explicit Page(unsigned short port) : ws_(io_) {
        beast::get_lowest_layer(ws_).connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port));
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/live");
        while (!picture_received_) next(); // hello, status and the key frame
    }
    // Reads one message; returns true for a picture.
    bool next() {
        buffer_.consume(buffer_.size());
        bytes_ += ws_.read(buffer_);
        picture_received_ = picture_received_ || !ws_.got_text();
        return !ws_.got_text();
    }
    void drain() {
        while (beast::get_lowest_layer(ws_).socket().available() > 0) next();
    }
    std::size_t bytes() const { return bytes_; }

private:
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::size_t bytes_ = 0;
    bool picture_received_ = false;
};

class Sender {
public:
    explicit Sender(unsigned short port) : socket_(io_, asio::ip::udp::v4()), to_(asio::ip::address_v4::loopback(), port) {}
    void send(const std::string& packet) { socket_.send_to(asio::buffer(packet), to_); }

private:
    asio::io_context io_;
    asio::ip::udp::socket socket_;
    asio::ip::udp::endpoint to_;
};

double percentile(std::vector<double> samples, double share) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(share * samples.size()))];
}

void PacketToPicture(benchmark::State& state) {
    const unsigned short feed_port = free_udp_port();
    const std::string profile = std::string(SOURCE_DIR) + "/host/flightgear/profiles/twin_turboprop.txt";
    const flightgear::FlightGearFeed feed(profile);
    RunningServer server({live::Feed::FLIGHTGEAR, "", profile, feed_port});
    Page page(server.port());
    Sender sender(feed_port);
    std::vector<double> latencies;
    int knots = 100;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        page.drain();
        std::string packet;
        for (const std::string& property : feed.protocol().nodes) {
            if (!packet.empty()) packet += ",";
            packet += property == "/instrumentation/airspeed-indicator/indicated-speed-kt" ? std::to_string(knots) : "0";
        }
        knots = knots == 100 ? 200 : 100;
        const Clock::time_point sent = Clock::now();
        sender.send(packet + "\n");
        while (!page.next()) {
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        latencies.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["max_ms"] = percentile(latencies, 1.0);
}
BENCHMARK(PacketToPicture)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The cruise in turbulence as a packet of lines.
std::string turbulent_cruise(double seconds) {
    std::string packet;
    for (const auto& [variable, value] : cruise_at(seconds)) packet += std::string(variable) + " " + std::to_string(value) + "\n";
    return packet;
}

void CruiseInTurbulence(benchmark::State& state) {
    const unsigned short feed_port = free_udp_port();
    RunningServer server({live::Feed::LINES, "", "", feed_port});
    Page page(server.port());
    Sender sender(feed_port);
    std::atomic<bool> flying = true;
    std::thread feeder([&] {
        const Clock::time_point start = Clock::now();
        for (auto next = start; flying; next += std::chrono::microseconds(1000000 / 18)) {
            sender.send(turbulent_cruise(std::chrono::duration<double>(Clock::now() - start).count()));
            std::this_thread::sleep_until(next);
        }
    });
    std::atomic<bool> reading = true;
    std::atomic<std::size_t> pictures = 0;
    std::thread reader([&] {
        while (reading) pictures += page.next() ? 1 : 0;
    });
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(1)); // into the cruise
        const double cpu_before = server.cpu_seconds();
        const std::size_t bytes_before = page.bytes(), pictures_before = pictures;
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["server_cpu_percent"] = 100 * (server.cpu_seconds() - cpu_before) / seconds;
        state.counters["page_megabytes_per_s"] = (page.bytes() - bytes_before) / seconds / 1e6;
        state.counters["pictures_per_s"] = (pictures - pictures_before) / seconds;
    }
    flying = false;
    feeder.join();
    reading = false;
    sender.send("VAR_AIRSPEED 100\n"); // one more picture, so the reader wakes and ends
    reader.join();
}
BENCHMARK(CruiseInTurbulence)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
