// A live panel serving the default panel from a thread of its own, in a directory of its
// own (the radio altimeter keeps its setting in the current directory), and a page's end
// of its WebSocket, read on the caller's thread with a deadline.
#pragma once

#include "live_server.h"

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>
#include <unistd.h>

namespace live_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline unsigned short free_udp_port() {
    asio::io_context io;
    return asio::ip::udp::socket(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0)).local_endpoint().port();
}

class RunningServer {
public:
    explicit RunningServer(live::Feed feed, live::ServerOptions options = {}) : directory_(make_directory()) {
        std::filesystem::current_path(directory_);
        session_ = std::make_unique<live::LiveSession>(
            live::SessionOptions{GAUGE_DIR, std::string(SOURCE_DIR) + "/host/panels/twin_turboprop.cfg", std::move(feed)});
        options.address = "127.0.0.1";
        options.port = 0;
        options.page_folder = std::string(SOURCE_DIR) + "/host/live/page";
        server_ = std::make_unique<live::LiveServer>(io_, *session_, options);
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
    // Pages watching, as the server's own thread counts them.
    std::size_t pages() {
        std::promise<std::size_t> count;
        asio::post(io_, [&] { count.set_value(server_->pages()); });
        return count.get_future().get();
    }

private:
    static std::filesystem::path make_directory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "live-server-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        return pattern;
    }
    std::filesystem::path previous_ = std::filesystem::current_path(), directory_;
    std::unique_ptr<live::LiveSession> session_;
    asio::io_context io_;
    std::unique_ptr<live::LiveServer> server_;
    std::thread thread_;
};

class Page {
public:
    // Opens the page's WebSocket, naming the server as `host` (its own address when empty).
    explicit Page(unsigned short port, const std::string& host = "") : ws_(io_) {
        beast::get_lowest_layer(ws_).connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port));
        ws_.handshake(host.empty() ? "127.0.0.1:" + std::to_string(port) : host, "/live");
    }
    // The next message within `limit`: true for a picture, false for a text; nullopt when
    // none came (the connection is then closed) or the connection ended.
    std::optional<bool> next(Clock::duration limit = 5s) {
        buffer_.consume(buffer_.size());
        beast::get_lowest_layer(ws_).expires_after(limit);
        beast::error_code error;
        bytes_ += ws_.read(buffer_, error);
        if (error) return std::nullopt;
        return !ws_.got_text();
    }
    std::string text() const { return beast::buffers_to_string(buffer_.data()); }
    // Counts pictures until `count` came (true) or `limit` passed (false).
    bool pictures(int count, Clock::duration limit) {
        const Clock::time_point give_up = Clock::now() + limit;
        for (int seen = 0; seen < count;) {
            if (Clock::now() >= give_up) return false;
            const auto message = next(give_up - Clock::now());
            if (!message) return false;
            seen += *message ? 1 : 0;
        }
        return true;
    }
    // Reads what has arrived.
    void drain() {
        while (beast::get_lowest_layer(ws_).socket().available() > 0) next();
    }
    void send(const std::string& message) {
        ws_.text(true);
        ws_.write(asio::buffer(message));
    }
    std::size_t bytes() const { return bytes_; }

private:
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::size_t bytes_ = 0;
};

} // namespace live_test
