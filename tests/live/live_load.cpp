// The live panel under the load of real use, measured on a real `livepanel` process with
// pages that behave as the page's script does (they read every message and reconnect a
// second after losing the server):
// - HundredPages: 100 pages watching a cruise in turbulence: the server's processor time
//   as a share of one core;
// - PagesTogether: 10 pages opened at once: the time until every page updates;
// - RestartUnderPages: the server killed (SIGKILL) and started again under 10 pages: the
//   time until every page updates again;
// - NeverReadingPage: a page that never reads while another sends 50,000 commands: how
//   much the server's resident memory grows;
// - Seeks: 200 seeks from one page: another page's longest wait between pictures;
// - RandomDatagrams: 20,000 random datagrams on each feed: the server up and every page
//   updating afterwards.
//
//   live_load [--short] [benchmark options]
//
// --short runs fewer trials and smaller counts (CI). A run that misses what the server
// must always do (stay up, serve every page) is reported as an error and the program
// exits 1; the figures themselves are counters beside their targets.
#include "feeds.h"
#include "flightgear_profile.h"
#include "livepanel_process.h"
#include "turbulence.h"

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <random>

namespace {

using namespace live_process;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

bool short_form = false;
bool any_error = false;

// Marks the run as failed, with the reason shown beside it.
void fail(benchmark::State& state, const std::string& why) {
    any_error = true;
    state.SkipWithError(why.c_str());
}

// ---- pages -----------------------------------------------------------------------------------

// One page: reads every message; counts pictures and the longest wait between two; a
// second after losing the server it connects again.
class Page : public std::enable_shared_from_this<Page> {
public:
    Page(asio::io_context& io, unsigned short port) : io_(io), port_(port), retry_(io) {}

    void start() { asio::post(io_, [self = shared_from_this()] { self->connect(); }); }
    void stop() {
        asio::post(io_, [self = shared_from_this()] {
            self->stopped_ = true;
            self->retry_.cancel();
            if (self->ws_) beast::get_lowest_layer(*self->ws_).close();
        });
    }
    // Sends page messages one after another, as fast as the connection takes them.
    void send_all(std::vector<std::string> messages) {
        asio::post(io_, [self = shared_from_this(), messages = std::move(messages)]() mutable {
            self->outgoing_ = std::move(messages);
            self->next_out_ = 0;
            self->write_next();
        });
    }

    std::size_t pictures() const { return pictures_; }
    std::size_t texts() const { return texts_; }
    // Whether a text message holding `piece` came since `watch_for(piece)`.
    void watch_for(std::string piece) {
        std::lock_guard lock(mutex_);
        watched_ = std::move(piece);
        seen_ = false;
    }
    bool seen() const { return seen_; }
    std::size_t sent() const { return sent_; }
    // The longest wait between two pictures since the last reset.
    double longest_gap() const { return longest_gap_ns_ * 1e-9; }
    void reset_gap() {
        longest_gap_ns_ = 0;
        last_picture_ns_ = now_ns();
    }

private:
    static std::int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

    void connect() {
        if (stopped_) return;
        ws_.emplace(io_);
        buffer_.clear();
        beast::get_lowest_layer(*ws_).expires_after(10s);
        beast::get_lowest_layer(*ws_).async_connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port_),
                                                    [self = shared_from_this()](beast::error_code error) {
            if (error) return self->lost();
            beast::get_lowest_layer(*self->ws_).expires_never();
            self->ws_->async_handshake("127.0.0.1:" + std::to_string(self->port_), "/live", [self](beast::error_code error) {
                if (error) return self->lost();
                self->read();
            });
        });
    }
    void read() {
        ws_->async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->lost();
            if (self->ws_->got_text()) {
                ++self->texts_;
                std::lock_guard lock(self->mutex_);
                if (!self->watched_.empty() && beast::buffers_to_string(self->buffer_.data()).find(self->watched_) != std::string::npos) self->seen_ = true;
            } else {
                const std::int64_t now = now_ns();
                self->longest_gap_ns_ = std::max<std::int64_t>(self->longest_gap_ns_, now - self->last_picture_ns_);
                self->last_picture_ns_ = now;
                ++self->pictures_;
            }
            self->buffer_.consume(self->buffer_.size());
            self->read();
        });
    }
    void write_next() {
        if (!ws_ || !ws_->is_open() || next_out_ >= outgoing_.size()) return;
        ws_->text(true);
        ws_->async_write(asio::buffer(outgoing_[next_out_]), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return;
            ++self->next_out_;
            ++self->sent_;
            self->write_next();
        });
    }
    void lost() {
        if (stopped_) return;
        retry_.expires_after(1s);
        retry_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) self->connect();
        });
    }

    asio::io_context& io_;
    unsigned short port_;
    asio::steady_timer retry_;
    std::optional<websocket::stream<beast::tcp_stream>> ws_;
    beast::flat_buffer buffer_;
    std::vector<std::string> outgoing_;
    std::size_t next_out_ = 0;
    bool stopped_ = false;
    std::atomic<std::size_t> pictures_ = 0, texts_ = 0, sent_ = 0;
    std::atomic<std::int64_t> last_picture_ns_ = now_ns(), longest_gap_ns_ = 0;
    std::mutex mutex_;
    std::string watched_;
    std::atomic<bool> seen_ = false;
};

// Pages on one thread of their own.
class Room {
public:
    Room(unsigned short port, int count) : guard_(asio::make_work_guard(io_)) {
        for (int i = 0; i < count; ++i) add(port);
        thread_ = std::thread([this] { io_.run(); });
    }
    ~Room() {
        for (auto& page : pages_) page->stop();
        guard_.reset();
        io_.stop();
        thread_.join();
    }
    std::shared_ptr<Page> add(unsigned short port) {
        auto page = std::make_shared<Page>(io_, port);
        pages_.push_back(page);
        page->start();
        return page;
    }
    const std::vector<std::shared_ptr<Page>>& pages() const { return pages_; }

    // Waits until every page has received two pictures more than it had at `counts`:
    // a key picture and at least one change after it. The seconds it took, or a negative
    // number when some page did not within `limit`.
    double until_all_update(const std::vector<std::size_t>& counts, Clock::duration limit) const {
        const Clock::time_point start = Clock::now();
        const bool all = wait_for([&] {
            for (std::size_t i = 0; i < counts.size(); ++i) {
                if (pages_[i]->pictures() < counts[i] + 2) return false;
            }
            return true;
        }, limit);
        return all ? seconds_since(start) : -1;
    }
    std::vector<std::size_t> picture_counts() const {
        std::vector<std::size_t> counts;
        for (const auto& page : pages_) counts.push_back(page->pictures());
        return counts;
    }

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::vector<std::shared_ptr<Page>> pages_;
    std::thread thread_;
};

// ---- feeds -----------------------------------------------------------------------------------

class Datagrams {
public:
    explicit Datagrams(unsigned short port) : socket_(io_, asio::ip::udp::v4()), to_(asio::ip::address_v4::loopback(), port) {}
    void send(std::string_view packet) {
        beast::error_code ignored;
        socket_.send_to(asio::buffer(packet.data(), packet.size()), to_, 0, ignored);
    }

private:
    asio::io_context io_;
    asio::ip::udp::socket socket_;
    asio::ip::udp::endpoint to_;
};

// A cruise in turbulence sent 18 times a second while it lives, so that every update
// changes the picture.
class TurbulentCruise {
public:
    // `packet` turns the cruise's seconds into the feed's packet.
    TurbulentCruise(unsigned short port, std::function<std::string(double)> packet)
        : thread_([this, port, packet = std::move(packet)] {
              Datagrams out(port);
              const Clock::time_point start = Clock::now();
              for (auto next = start; flying_; next += std::chrono::microseconds(1000000 / 18)) {
                  out.send(packet(seconds_since(start)));
                  std::this_thread::sleep_until(next);
              }
          }) {}
    ~TurbulentCruise() {
        flying_ = false;
        thread_.join();
    }

private:
    std::atomic<bool> flying_ = true;
    std::thread thread_;
};

std::string cruise_lines(double seconds) {
    std::string packet;
    for (const auto& [variable, value] : cruise_at(seconds)) packet += std::string(variable) + " " + std::to_string(value) + "\n";
    return packet;
}

std::string flightgear_profile() { return std::string(SOURCE_DIR) + "/host/flightgear/profiles/twin_turboprop.txt"; }

// FlightGear's packet: every chunk 0 but the airspeed and the electrical volts.
std::function<std::string(double)> flightgear_cruise() {
    const std::vector<std::string> properties = flightgear::FlightGearFeed(flightgear_profile()).protocol().nodes;
    return [properties](double seconds) {
        std::string packet;
        for (const std::string& property : properties) {
            if (!packet.empty()) packet += ",";
            if (property.find("indicated-speed-kt") != std::string::npos) packet += std::to_string(150 + 20 * std::sin(seconds));
            else if (property.find("volts") != std::string::npos) packet += "28";
            else packet += "0";
        }
        return packet + "\n";
    };
}

// ---- the figures -----------------------------------------------------------------------------

void HundredPages(benchmark::State& state) {
    const unsigned short feed_port = free_port(true);
    LivepanelProcess server({"--feed", "lines:" + std::to_string(feed_port)});
    TurbulentCruise cruise(feed_port, cruise_lines);
    Room room(server.port(), short_form ? 20 : 100);
    for (auto _ : state) {
        if (room.until_all_update(room.picture_counts(), 30s) < 0) return fail(state, "not every page updates");
        const double cpu_before = server.cpu_seconds();
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(short_form ? 3s : 10s);
        state.counters["pages"] = static_cast<double>(room.pages().size());
        state.counters["server_cpu_percent"] = 100 * (server.cpu_seconds() - cpu_before) / seconds_since(start);
        state.counters["target_cpu_percent"] = 25;
    }
    if (!server.alive()) fail(state, "the server died: " + server.why_dead());
}
BENCHMARK(HundredPages)->Iterations(1)->Unit(benchmark::kSecond);

// Trials of `trial`, each giving the seconds until every page updated (negative: never);
// the counters say how many were within five seconds and the slowest.
void trials(benchmark::State& state, int count, const std::function<double(int)>& trial) {
    int within = 0, never = 0;
    double slowest = 0;
    for (int i = 0; i < count; ++i) {
        const double seconds = trial(i);
        if (seconds < 0) ++never;
        else slowest = std::max(slowest, seconds);
        within += seconds >= 0 && seconds <= 5 ? 1 : 0;
    }
    state.counters["trials"] = count;
    state.counters["within_5s"] = within;
    state.counters["slowest_s"] = slowest;
    if (never > 0) fail(state, std::to_string(never) + " of " + std::to_string(count) + " trials left a page that never updated");
}

void PagesTogether(benchmark::State& state) {
    const unsigned short feed_port = free_port(true);
    LivepanelProcess server({"--feed", "lines:" + std::to_string(feed_port)});
    TurbulentCruise cruise(feed_port, cruise_lines);
    for (auto _ : state) {
        trials(state, short_form ? 3 : 20, [&](int) {
            Room room(server.port(), 10);
            return room.until_all_update(std::vector<std::size_t>(10, 0), 15s);
        });
    }
    if (!server.alive()) fail(state, "the server died: " + server.why_dead());
}
BENCHMARK(PagesTogether)->Iterations(1)->Unit(benchmark::kSecond);

void RestartUnderPages(benchmark::State& state) {
    const unsigned short feed_port = free_port(true);
    LivepanelProcess server({"--feed", "lines:" + std::to_string(feed_port)});
    TurbulentCruise cruise(feed_port, cruise_lines);
    Room room(server.port(), 10);
    for (auto _ : state) {
        if (room.until_all_update(room.picture_counts(), 15s) < 0) return fail(state, "not every page updates at the start");
        trials(state, short_form ? 3 : 20, [&](int) {
            server.kill_hard();
            const std::vector<std::size_t> counts = room.picture_counts();
            server.start();
            return room.until_all_update(counts, 15s);
        });
    }
}
BENCHMARK(RestartUnderPages)->Iterations(1)->Unit(benchmark::kSecond);

// A page's WebSocket opened by hand and then never read.
class NeverReader {
public:
    explicit NeverReader(unsigned short port) : socket_(io_) {
        socket_.connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port));
        const std::string upgrade = "GET /live HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n\r\n";
        asio::write(socket_, asio::buffer(upgrade));
    }

private:
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
};

void NeverReadingPage(benchmark::State& state) {
    const unsigned short feed_port = free_port(true);
    LivepanelProcess server({"--feed", "lines:" + std::to_string(feed_port)});
    Room room(server.port(), 1);
    const auto& commander = room.pages().front();
    const std::size_t commands = short_form ? 10000 : 50000;
    for (auto _ : state) {
        if (room.until_all_update({0}, 15s) < 0) return fail(state, "the commanding page never updated");
        NeverReader stalled(server.port());
        std::this_thread::sleep_for(1s);
        const double before = server.resident_megabytes();
        std::vector<std::string> messages;
        for (std::size_t i = 0; i < commands; ++i) {
            messages.push_back(R"({"type":"set","variable":"VAR_AIRSPEED","value":)" + std::to_string(100 + i % 100) + "}");
        }
        commander->send_all(std::move(messages));
        if (!wait_for([&] { return commander->sent() >= commands || !server.alive(); }, 300s)) return fail(state, "the commands were not all taken");
        std::this_thread::sleep_for(2s);
        if (!server.alive()) return fail(state, "the server died: " + server.why_dead());
        state.counters["commands"] = static_cast<double>(commands);
        state.counters["server_rss_growth_mb"] = server.resident_megabytes() - before;
        state.counters["target_growth_mb"] = 20;
    }
}
BENCHMARK(NeverReadingPage)->Iterations(1)->Unit(benchmark::kSecond);

void Seeks(benchmark::State& state) {
    LivepanelProcess server({"--feed", "scenario:" + std::string(SOURCE_DIR) + "/host/scenarios/default_flight.txt"});
    Room room(server.port(), 2);
    const auto& seeker = room.pages()[0];
    const auto& watcher = room.pages()[1];
    const int seeks = short_form ? 50 : 200;
    for (auto _ : state) {
        if (room.until_all_update({0, 0}, 15s) < 0) return fail(state, "the pages never updated");
        std::mt19937 random(7);
        std::vector<std::string> messages;
        for (int i = 0; i < seeks; ++i) messages.push_back(R"({"type":"seek","time":)" + std::to_string(30 + random() % 260) + "}");
        messages.push_back(R"({"type":"pause","on":true})"); // answered once every seek is done
        seeker->watch_for("\"paused\":true");
        watcher->reset_gap();
        const Clock::time_point start = Clock::now();
        seeker->send_all(std::move(messages));
        if (!wait_for([&] { return seeker->seen() || !server.alive(); }, 300s)) return fail(state, "the seeks were not done");
        state.counters["seeks"] = seeks;
        state.counters["seconds_for_all"] = seconds_since(start);
        state.counters["other_page_longest_gap_s"] = watcher->longest_gap();
        state.counters["target_gap_s"] = 0.5;
    }
    if (!server.alive()) fail(state, "the server died: " + server.why_dead());
}
BENCHMARK(Seeks)->Iterations(1)->Unit(benchmark::kSecond);

// Random bytes, and lines that look nearly right: blanks of every kind, names and numbers
// where they do not belong.
std::string random_datagram(std::mt19937& random) {
    static const char* const PIECES[] = {"VAR_AIRSPEED", " ", "\t", "\v", "\f", "\r", "\n", "1e308", "nan", "-inf", "0x", ",", "12.5", "VAR_"};
    std::string packet;
    const std::size_t length = random() % 200;
    if (random() % 2 == 0) {
        for (std::size_t i = 0; i < length * 8; ++i) packet += static_cast<char>(random());
    } else {
        for (std::size_t i = 0; i < length; ++i) packet += PIECES[random() % std::size(PIECES)];
    }
    return packet;
}

void RandomDatagrams(benchmark::State& state, const std::string& kind, std::function<std::string(double)> packet) {
    const unsigned short feed_port = free_port(true);
    LivepanelProcess server({"--feed", kind + ":" + std::to_string(feed_port)});
    Room room(server.port(), 5);
    const int count = short_form ? 5000 : 20000;
    for (auto _ : state) {
        if (room.until_all_update(room.picture_counts(), 15s) < 0) return fail(state, "not every page updates at the start");
        Datagrams out(feed_port);
        std::mt19937 random(11);
        for (int i = 0; i < count; ++i) {
            out.send(random_datagram(random));
            if (i % 500 == 0) std::this_thread::sleep_for(1ms); // within the socket's buffer
        }
        std::this_thread::sleep_for(500ms);
        if (!server.alive()) return fail(state, "the server died: " + server.why_dead());
        const std::vector<std::size_t> counts = room.picture_counts();
        TurbulentCruise cruise(feed_port, std::move(packet));
        const double seconds = room.until_all_update(counts, 15s);
        if (seconds < 0) return fail(state, "not every page updates after the datagrams");
        state.counters["datagrams"] = count;
        state.counters["server_up"] = server.alive() ? 1 : 0;
        state.counters["pages_updating_after_s"] = seconds;
    }
}
BENCHMARK_CAPTURE(RandomDatagrams, lines, std::string("lines"), cruise_lines)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RandomDatagrams, flightgear, std::string("flightgear"), flightgear_cruise())->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--short") short_form = true;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return any_error ? 1 : 0;
}
