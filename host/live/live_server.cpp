#include "live_server.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>

namespace live {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t MAX_QUEUED_MESSAGES = 8; // a page further behind is sent a key frame when it catches up
constexpr double STATUS_SECONDS = 0.5;         // status to the pages twice a second
constexpr std::size_t MAX_REQUEST_HEADER = 8192;

std::string random_token() {
    std::random_device random;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", random());
        token += part;
    }
    return token;
}

// The value of `name` in a target's query ("/live?token=abc"), or empty.
std::string query_value(std::string_view target, std::string_view name) {
    const std::size_t query = target.find('?');
    if (query == std::string_view::npos) return {};
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        if (pair.substr(0, name.size()) == name && pair.size() > name.size() && pair[name.size()] == '=') {
            return std::string(pair.substr(name.size() + 1));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

class PageConnection;

} // namespace

struct LiveServer::State : std::enable_shared_from_this<LiveServer::State> {
    asio::io_context& io;
    LiveSession& session;
    ServerOptions options;
    tcp::acceptor acceptor;
    std::optional<udp::socket> feed_socket;
    std::array<char, 65536> datagram{};
    udp::endpoint sender;
    asio::steady_timer timer;
    Clock::time_point last_update = Clock::now(), next_update = Clock::now(), next_status = Clock::now();
    std::string token; // empty while only this machine may connect
    std::vector<std::weak_ptr<PageConnection>> pages;
    bool stopped = false;

    State(asio::io_context& io_context, LiveSession& live, ServerOptions server_options)
        : io(io_context), session(live), options(std::move(server_options)), acceptor(io_context), timer(io_context) {}

    void start();
    void accept();
    void receive();
    void schedule(Clock::time_point at); // the next update, instead of any other
    void update_now();
    // A share of the update period.
    Clock::duration period(double share) const {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(share / options.rate));
    }
    void broadcast_text(const std::string& text);
    std::vector<std::shared_ptr<PageConnection>> live_pages();
    bool allowed(std::string_view target) const { return token.empty() || query_value(target, "token") == token; }
};

namespace {

// One page: its WebSocket, what it still has to be sent, and whether it has the last
// picture to apply changes to.
class PageConnection : public std::enable_shared_from_this<PageConnection> {
public:
    PageConnection(tcp::socket socket, std::shared_ptr<LiveServer::State> state)
        : ws_(std::move(socket)), state_(std::move(state)) {}

    void accept(http::request<http::empty_body> request) {
        upgrade_ = std::move(request);
        ws_.read_message_max(MAX_COMMAND_BYTES);
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.async_accept(upgrade_, [self = shared_from_this()](beast::error_code error) {
            if (error) return;
            self->send_text(self->state_->session.hello().dump());
            self->send_text(self->state_->session.status().dump());
            self->send_binary(self->state_->session.key_frame());
            self->read();
        });
    }

    void send_text(std::string text) { queue({false, std::make_shared<std::string>(std::move(text))}); }
    void send_binary(const std::vector<std::uint8_t>& bytes) {
        queue({true, std::make_shared<std::string>(bytes.begin(), bytes.end())});
    }
    // Changes to the last picture: only for a page that has it; a page too far behind
    // drops what it was still to be sent and gets the whole picture when it catches up.
    void send_changes(const std::shared_ptr<std::string>& changes) {
        if (behind_) return;
        if (outbox_.size() >= MAX_QUEUED_MESSAGES) {
            Outgoing writing = std::move(outbox_.front()); // its write is under way
            outbox_.pop_front();
            std::erase_if(outbox_, [](const Outgoing& m) { return m.binary; });
            outbox_.push_front(std::move(writing));
            behind_ = true;
            return;
        }
        queue({true, changes});
    }
    bool open() const { return ws_.is_open(); }

private:
    struct Outgoing {
        bool binary;
        std::shared_ptr<std::string> data;
    };

    void queue(Outgoing message) {
        outbox_.push_back(std::move(message));
        if (outbox_.size() == 1) write();
    }

    void write() {
        ws_.binary(outbox_.front().binary);
        ws_.async_write(asio::buffer(*outbox_.front().data), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return;
            self->outbox_.pop_front();
            if (self->outbox_.empty() && self->behind_) {
                self->behind_ = false;
                self->send_binary(self->state_->session.key_frame());
            } else if (!self->outbox_.empty()) {
                self->write();
            }
        });
    }

    void read() {
        ws_.async_read(inbox_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return; // closed, or a message over the size limit: the page reconnects
            const std::string text = beast::buffers_to_string(self->inbox_.data());
            self->inbox_.consume(self->inbox_.size());
            const std::string refusal = self->ws_.got_text() ? self->state_->session.command(text) : "messages are JSON text";
            if (!refusal.empty()) self->send_text(nlohmann::json{{"type", "error"}, {"message", refusal}}.dump());
            self->state_->broadcast_text(self->state_->session.status().dump());
            self->read();
        });
    }

    websocket::stream<beast::tcp_stream> ws_;
    http::request<http::empty_body> upgrade_;
    std::shared_ptr<LiveServer::State> state_;
    beast::flat_buffer inbox_;
    std::deque<Outgoing> outbox_;
    bool behind_ = false;
};

// One HTTP connection: a page's files, the picture, or the upgrade to a page's WebSocket.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(tcp::socket socket, std::shared_ptr<LiveServer::State> state) : stream_(std::move(socket)), state_(std::move(state)) {}

    void read() {
        parser_.emplace();
        parser_->header_limit(MAX_REQUEST_HEADER);
        parser_->body_limit(0);
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return;
            self->answer(self->parser_->release());
        });
    }

private:
    using Request = http::request<http::empty_body>;

    void answer(Request request) {
        const std::string target(request.target());
        if (websocket::is_upgrade(request)) {
            if (path_of(target) != "/live" || !state_->allowed(target) || !same_origin(request)) {
                return reply(request, http::status::forbidden, "text/plain", "refused: the page's own address and token are needed\n");
            }
            auto page = std::make_shared<PageConnection>(stream_.release_socket(), state_);
            state_->pages.push_back(page);
            page->accept(request);
            return;
        }
        if (request.method() != http::verb::get) return reply(request, http::status::method_not_allowed, "text/plain", "only GET\n");
        const std::string_view path = path_of(target);
        static const std::map<std::string_view, std::pair<const char*, const char*>> PAGE_FILES = {
            {"/", {"index.html", "text/html; charset=utf-8"}},
            {"/panel.js", {"panel.js", "text/javascript; charset=utf-8"}},
            {"/panel.css", {"panel.css", "text/css; charset=utf-8"}},
        };
        std::string body;
        if (auto file = PAGE_FILES.find(path); file != PAGE_FILES.end()) {
            if (path == "/" && !state_->allowed(target)) return reply(request, http::status::forbidden, "text/plain", "the page's token is needed\n");
            if (!read_file(state_->options.page_folder + "/" + file->second.first, body)) {
                return reply(request, http::status::internal_server_error, "text/plain", "the page cannot be read\n");
            }
            return reply(request, http::status::ok, file->second.second, std::move(body));
        }
        if (path == "/alert.wav" && read_file(state_->options.tone_path, body)) return reply(request, http::status::ok, "audio/wav", std::move(body));
        if (path == "/frame.png" && state_->allowed(target)) {
            const std::vector<std::uint8_t> png = state_->session.picture_png();
            return reply(request, http::status::ok, "image/png", std::string(png.begin(), png.end()));
        }
        reply(request, http::status::not_found, "text/plain", "not found\n");
    }

    // A browser names the page's origin; it must be this server's own.
    static bool same_origin(const Request& request) {
        const auto origin = request.find(http::field::origin);
        if (origin == request.end()) return true;
        const std::string host(request[http::field::host]);
        return origin->value() == "http://" + host;
    }

    void reply(const Request& request, http::status status, const char* type, std::string body) {
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->keep_alive(request.keep_alive());
        response->body() = std::move(body);
        response->prepare_payload();
        http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code error, std::size_t) {
            if (!error && response->keep_alive()) self->read();
        });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::shared_ptr<LiveServer::State> state_;
};

} // namespace

void LiveServer::State::start() {
    const auto address = asio::ip::make_address(options.address);
    if (!address.is_loopback()) token = random_token();
    const tcp::endpoint endpoint(address, options.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    if (session.feed().kind != Feed::SCENARIO) {
        feed_socket.emplace(io, udp::endpoint(address, static_cast<unsigned short>(session.feed().port)));
        receive();
    }
    accept();
    schedule(Clock::now() + period(1));
}

void LiveServer::State::accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
        if (error) return;
        std::make_shared<HttpConnection>(std::move(socket), self)->read();
        self->accept();
    });
}

// A packet is applied at once and brings the next update forward to its arrival, so what
// the simulator sent shows at once; updates stay at least half a period apart, so a feed
// faster than the host's rate waits at most that half period.
void LiveServer::State::receive() {
    feed_socket->async_receive_from(asio::buffer(datagram), sender, [self = shared_from_this()](beast::error_code error, std::size_t size) {
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            self->session.packet(std::string_view(self->datagram.data(), size));
            const Clock::time_point soonest = self->last_update + self->period(0.5);
            if (Clock::now() >= soonest) self->update_now();
            else if (soonest < self->next_update) self->schedule(soonest);
        }
        self->receive();
    });
}

void LiveServer::State::schedule(Clock::time_point at) {
    next_update = at;
    timer.expires_at(next_update);
    timer.async_wait([self = shared_from_this()](beast::error_code error) {
        if (error) return;
        self->update_now();
    });
}

void LiveServer::State::update_now() {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last_update).count();
    last_update = now;
    const std::vector<std::uint8_t> changes = session.update(seconds);
    const std::vector<std::shared_ptr<PageConnection>> open = live_pages();
    if (!changes.empty()) {
        const auto shared = std::make_shared<std::string>(changes.begin(), changes.end());
        for (const auto& page : open) page->send_changes(shared);
    }
    if (session.tone_started()) broadcast_text(R"({"type":"tone"})");
    if (now >= next_status) {
        next_status = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(STATUS_SECONDS));
        broadcast_text(session.status().dump());
    }
    schedule(last_update + period(1));
}

void LiveServer::State::broadcast_text(const std::string& text) {
    for (const auto& page : live_pages()) page->send_text(text);
}

std::vector<std::shared_ptr<PageConnection>> LiveServer::State::live_pages() {
    std::vector<std::shared_ptr<PageConnection>> open;
    std::erase_if(pages, [&](const std::weak_ptr<PageConnection>& weak) {
        auto page = weak.lock();
        if (!page || !page->open()) return true;
        open.push_back(std::move(page));
        return false;
    });
    return open;
}

LiveServer::LiveServer(asio::io_context& io, LiveSession& session, ServerOptions options)
    : state_(std::make_shared<State>(io, session, std::move(options))) {
    if (!(state_->options.rate >= 1 && state_->options.rate <= 100)) throw std::runtime_error("the update rate must lie between 1 and 100 a second");
    try {
        state_->start();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("cannot listen on " + state_->options.address + " port " + std::to_string(state_->options.port) + ": " + error.what());
    }
}

LiveServer::~LiveServer() {
    beast::error_code ignored;
    state_->acceptor.close(ignored);
    state_->timer.cancel();
    if (state_->feed_socket) state_->feed_socket->close(ignored);
}

std::string LiveServer::page_address() const {
    const std::string host = state_->options.address == "0.0.0.0" ? asio::ip::host_name() : state_->options.address;
    std::string address = "http://" + host + ":" + std::to_string(port()) + "/";
    if (!state_->token.empty()) address += "?token=" + state_->token;
    return address;
}

unsigned short LiveServer::port() const { return state_->acceptor.local_endpoint().port(); }

std::size_t LiveServer::pages() const { return state_->live_pages().size(); }

} // namespace live
