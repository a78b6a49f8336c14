#include "live_server.h"

#include "picture_stream.h"
#include "quoted_text.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <optional>
#include <set>
#include <thread>

namespace live {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using Clock = std::chrono::steady_clock;
using Message = PictureStream::Message;

namespace {

constexpr double STATUS_SECONDS = 0.5; // status to the pages twice a second, and after a page's message
constexpr std::size_t MAX_REQUEST_HEADER = 8192;
// A page's queue: pictures beyond these wait for a key picture instead; notices beyond
// this many drop the oldest.
constexpr std::size_t MAX_QUEUED_PICTURES = 8;
constexpr std::size_t MAX_QUEUED_PICTURE_BYTES = 4 << 20;
constexpr std::size_t MAX_QUEUED_NOTICES = 16;
// Connections besides the pages': their files, the picture, connections about to upgrade.
constexpr std::size_t EXTRA_CONNECTIONS = 32;
// A page's messages may keep the panel's thread busy for this share of the time, after a
// burst of this many seconds; beyond it the page's next message waits.
constexpr double MESSAGE_SHARE = 0.2, MESSAGE_BURST_SECONDS = 0.1;
// A key picture asked for that has not come by then is asked for again.
constexpr double KEY_RETRY_SECONDS = 1;
// After the process ran out of descriptors, accepting is tried again this soon.
constexpr auto ACCEPT_RETRY = std::chrono::milliseconds(100);
// The kernel's send buffer of a page's socket: room for a key picture and a second of
// changes, not the megabytes it would grow to for a page that has stopped reading.
constexpr int PAGE_SEND_BUFFER = 1 << 20;
// A page's WebSocket with nothing from the page (pings answered count) for this long is closed.
constexpr auto PAGE_IDLE = std::chrono::seconds(30);

Clock::duration seconds(double count) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(count)); }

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

bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

Message shared_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

class PageConnection;

} // namespace

bool names_this_machine(std::string_view host, unsigned short port, const std::vector<std::string>& names) {
    std::string_view name = host, port_text;
    if (host.starts_with('[')) { // an IPv6 address: [::1] or [::1]:8080
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        name = host.substr(0, close + 1);
        port_text = host.substr(close + 1);
        if (!port_text.empty() && !port_text.starts_with(':')) return false;
        if (!port_text.empty()) port_text.remove_prefix(1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port_text = host.substr(colon + 1);
        if (port_text.empty()) return false;
    }
    if (!port_text.empty() && port_text != std::to_string(port)) return false;
    if (same_name(name, "localhost") || name == "127.0.0.1" || name == "[::1]") return true;
    return std::ranges::any_of(names, [&](const std::string& allowed) { return !allowed.empty() && same_name(name, allowed); });
}

// Two threads share the work, so that drawing never holds up the network: the I/O thread
// (the caller's `io`) owns the connections and everything about pages; the panel's thread
// (`panel_io`) owns the session: the update timer, the feed's socket and the pages'
// messages, which it runs one at a time. They talk only by posting to each other.
struct LiveServer::State : std::enable_shared_from_this<LiveServer::State> {
    // Either thread's, set before both start.
    asio::io_context& io;
    LiveSession& session;
    ServerOptions options;
    std::string token; // empty while only this machine may connect
    unsigned short port = 0;
    std::unique_ptr<PictureStream> pictures; // takes pictures from the panel's thread, hands them to the I/O thread
    Message hello;
    std::atomic<bool> stopped = false;

    // The panel's thread's: the session and what drives it.
    asio::io_context panel_io;
    std::optional<udp::socket> feed_socket;
    std::array<char, 65536> datagram{};
    udp::endpoint sender;
    asio::steady_timer timer;
    Clock::time_point last_update = Clock::now(), next_update = Clock::now(), next_status = Clock::now();
    bool status_due = false;
    std::thread panel_thread;

    // The I/O thread's: connections and pages.
    tcp::acceptor acceptor;
    asio::steady_timer accept_retry;
    Message status;     // the latest, for pages that join
    bool key_asked = false; // a key picture is on its way
    Clock::time_point key_asked_at;
    std::set<std::shared_ptr<PageConnection>> pages; // their WebSocket open
    std::size_t connections = 0, page_connections = 0;
    long requests_refused = 0;
    std::string last_request_refusal;

    State(asio::io_context& io_context, LiveSession& live, ServerOptions server_options)
        : io(io_context), session(live), options(std::move(server_options)), timer(panel_io), acceptor(io_context),
          accept_retry(io_context) {}

    void start();
    // Ends both threads' work; the panel's thread is joined, and whatever either had
    // waiting is dropped without touching the session.
    void stop();
    void accept();
    // On the panel's thread:
    void receive();
    void schedule();
    void update_now();
    // On the I/O thread: what an update brought, for the pages.
    void hand_out(bool tone, std::optional<nlohmann::json> session_status);
    void picture_ready(const PictureStream::Encoded& encoded);
    // A key picture for the pages that have none.
    void want_key();
    void refuse_request(const std::string& why) {
        ++requests_refused;
        last_request_refusal = why;
    }
    // The session's status with the server's own counts.
    Message status_text(nlohmann::json session_status) const {
        session_status["requests"] = {{"refused", requests_refused}, {"last_refusal", last_request_refusal}};
        return shared_text(session_status.dump());
    }
    Clock::duration period() const { return seconds(1 / options.rate); }
    bool allowed(std::string_view target) const { return token.empty() || query_value(target, "token") == token; }
    bool named(std::string_view host) const { return !token.empty() || names_this_machine(host, port, options.host_names); }
};

namespace {

// One page: its WebSocket and what it still has to be sent: the hello, notices (replies
// to its messages, the tone), the latest status and the pictures since its last key
// picture, each bounded.
class PageConnection : public std::enable_shared_from_this<PageConnection> {
public:
    PageConnection(tcp::socket socket, std::shared_ptr<LiveServer::State> state)
        : ws_(std::move(socket)), state_(std::move(state)), resume_(state_->io) {
        ++state_->connections;
        ++state_->page_connections;
    }
    ~PageConnection() {
        --state_->connections;
        --state_->page_connections;
    }

    // The handshake; the page joins the watch list once it is done.
    void accept(http::request<http::empty_body> request) {
        upgrade_ = std::move(request);
        ws_.read_message_max(MAX_COMMAND_BYTES);
        // A picture goes out as one frame in one system call; cut into the default 4 kB
        // fragments, a hundred pages cost ten times the calls.
        ws_.auto_fragment(false);
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = seconds(state_->options.request_seconds);
        timeouts.idle_timeout = PAGE_IDLE;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.async_accept(upgrade_, [self = shared_from_this()](beast::error_code error) {
            if (error || self->state_->stopped) return;
            self->state_->pages.insert(self);
            self->hello_ = self->state_->hello;
            self->status_ = self->state_->status;
            self->needs_key_ = true;
            self->state_->want_key();
            self->write();
            self->read();
        });
    }

    void notice(const Message& text) {
        if (notices_.size() >= MAX_QUEUED_NOTICES) notices_.pop_front();
        notices_.push_back(text);
        write();
    }
    void set_status(const Message& text) {
        status_ = text;
        write();
    }
    // Changes apply to the picture the page has: a page that has none, or would queue too
    // many, waits for a key picture instead.
    void changes(const Message& message) {
        if (needs_key_) return;
        if (pictures_.size() >= MAX_QUEUED_PICTURES || picture_bytes_ + message->size() > MAX_QUEUED_PICTURE_BYTES) {
            pictures_.clear();
            picture_bytes_ = 0;
            needs_key_ = true;
            state_->want_key();
            return;
        }
        queue_picture(message);
    }
    void key(const Message& message) {
        if (!needs_key_) return;
        needs_key_ = false;
        queue_picture(message);
    }
    bool needs_key() const { return needs_key_; }
    // Whether a message has been on its way for longer than a page may take.
    bool stalled(Clock::time_point now) const { return writing_ && now - write_started_ > seconds(state_->options.stall_seconds); }

    // Off the watch list and the socket closed: what is under way ends with an error.
    void close() {
        if (closed_) return;
        closed_ = true;
        state_->pages.erase(shared_from_this());
        resume_.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    void queue_picture(const Message& message) {
        pictures_.push_back(message);
        picture_bytes_ += message->size();
        write();
    }

    // The next message, when none is on its way: the hello first, then notices, the
    // status and the pictures in order.
    void write() {
        if (writing_ || closed_) return;
        Message next;
        bool binary = false;
        if (hello_) {
            next = std::exchange(hello_, nullptr);
        } else if (!notices_.empty()) {
            next = notices_.front();
            notices_.pop_front();
        } else if (status_) {
            next = std::exchange(status_, nullptr);
        } else if (!pictures_.empty()) {
            next = pictures_.front();
            pictures_.pop_front();
            picture_bytes_ -= next->size();
            binary = true;
        } else {
            return;
        }
        writing_ = true;
        write_started_ = Clock::now();
        ws_.binary(binary);
        ws_.async_write(asio::buffer(*next), [self = shared_from_this(), next](beast::error_code error, std::size_t) {
            self->writing_ = false;
            if (error) return self->close();
            self->write();
        });
    }

    void read() {
        ws_.async_read(inbox_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error || self->state_->stopped) return self->close();
            std::string text = beast::buffers_to_string(self->inbox_.data());
            self->inbox_.consume(self->inbox_.size());
            // The message is the session's, so the panel's thread carries it out; the
            // page reads its next one when the reply and the bill are back. The page goes
            // back with them: it is let go of on its own thread only.
            asio::post(self->state_->panel_io, [self, text = std::move(text)]() mutable {
                LiveServer::State& state = *self->state_;
                std::string refusal;
                Clock::duration busy{};
                if (!state.stopped) {
                    const Clock::time_point started = Clock::now();
                    refusal = state.session.command(text);
                    state.status_due = true;
                    busy = Clock::now() - started;
                }
                asio::post(state.io, [self = std::move(self), refusal = std::move(refusal), busy] {
                    if (self->state_->stopped || self->closed_) return;
                    if (!refusal.empty()) self->notice(shared_text(nlohmann::json{{"type", "error"}, {"message", refusal}}.dump()));
                    self->charge(busy);
                });
            });
        });
    }

    // Adds the time a message took to what the page owes, paid back at its share of the
    // time passing; past its burst the page's next message waits until it is paid.
    void charge(Clock::duration busy) {
        const Clock::time_point now = Clock::now();
        const double paid = std::chrono::duration<double>(now - owed_at_).count() * MESSAGE_SHARE;
        owed_seconds_ = std::max(0.0, owed_seconds_ - paid) + std::chrono::duration<double>(busy).count();
        owed_at_ = now;
        if (owed_seconds_ <= MESSAGE_BURST_SECONDS) return read();
        resume_.expires_after(seconds((owed_seconds_ - MESSAGE_BURST_SECONDS) / MESSAGE_SHARE));
        resume_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error && !self->closed_) self->read();
        });
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<LiveServer::State> state_;
    asio::steady_timer resume_;
    http::request<http::empty_body> upgrade_;
    beast::flat_buffer inbox_;
    Message hello_, status_;
    std::deque<Message> notices_, pictures_;
    std::size_t picture_bytes_ = 0;
    bool needs_key_ = true;
    bool writing_ = false, closed_ = false;
    Clock::time_point write_started_;
    double owed_seconds_ = 0;
    Clock::time_point owed_at_ = Clock::now();
};

// One HTTP connection: a page's files, the picture, or the upgrade to a page's WebSocket.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(tcp::socket socket, std::shared_ptr<LiveServer::State> state) : stream_(std::move(socket)), state_(std::move(state)) {
        ++state_->connections;
    }
    ~HttpConnection() { --state_->connections; }

    // The next request, which must arrive within the deadline.
    void read() {
        parser_.emplace();
        parser_->header_limit(MAX_REQUEST_HEADER);
        parser_->body_limit(0);
        stream_.expires_after(seconds(state_->options.request_seconds));
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (self->state_->stopped) return;
            if (error) {
                // A malformed request is refused and counted; a closed or silent one just ends.
                const bool malformed = error.category() == http::make_error_code(http::error::bad_target).category() &&
                                       error != http::error::end_of_stream && error != http::error::partial_message;
                if (malformed) self->state_->refuse_request("a malformed request: " + error.message());
                return;
            }
            self->answer(self->parser_->release());
        });
    }

private:
    using Request = http::request<http::empty_body>;

    void answer(Request request) {
        const std::string target(request.target());
        const beast::string_view field = request[http::field::host];
        const std::string_view host(field.data(), field.size());
        if (!state_->named(host)) {
            return refuse(request, http::status::forbidden, "refused: the request names " + text::quoted(host) +
                                                                ", not this machine (livepanel --host-name adds a name)");
        }
        if (websocket::is_upgrade(request)) return upgrade(std::move(request));
        if (request.method() != http::verb::get) return refuse(request, http::status::method_not_allowed, "only GET");
        const std::string_view path = path_of(target);
        static const std::map<std::string_view, std::pair<const char*, const char*>> PAGE_FILES = {
            {"/", {"index.html", "text/html; charset=utf-8"}},
            {"/panel.js", {"panel.js", "text/javascript; charset=utf-8"}},
            {"/panel.css", {"panel.css", "text/css; charset=utf-8"}},
        };
        std::string body;
        if (auto file = PAGE_FILES.find(path); file != PAGE_FILES.end()) {
            if (path == "/" && !state_->allowed(target)) return refuse(request, http::status::forbidden, "the page's token is needed");
            if (!read_file(state_->options.page_folder + "/" + file->second.first, body)) {
                return reply(request, http::status::internal_server_error, "text/plain", "the page cannot be read\n");
            }
            return reply(request, http::status::ok, file->second.second, std::move(body));
        }
        if (path == "/alert.wav" && read_file(state_->options.tone_path, body)) return reply(request, http::status::ok, "audio/wav", std::move(body));
        if (path == "/frame.png" && state_->allowed(target)) return picture(std::move(request));
        reply(request, http::status::not_found, "text/plain", "not found\n");
    }

    void upgrade(Request request) {
        const std::string target(request.target());
        if (path_of(target) != "/live" || !state_->allowed(target) || !same_origin(request)) {
            return refuse(request, http::status::forbidden, "refused: the page's own address and token are needed");
        }
        if (state_->page_connections >= state_->options.max_pages) {
            return refuse(request, http::status::service_unavailable,
                          "refused: the panel has the " + std::to_string(state_->options.max_pages) + " pages it serves");
        }
        stream_.expires_never();
        tcp::socket socket = stream_.release_socket();
        beast::error_code ignored;
        socket.set_option(asio::socket_base::send_buffer_size(PAGE_SEND_BUFFER), ignored);
        std::make_shared<PageConnection>(std::move(socket), state_)->accept(std::move(request));
    }

    // The PNG file is made on the picture stream's thread; the reply waits for it here.
    void picture(Request request) {
        asio::io_context& io = state_->io;
        state_->pictures->request_png([self = shared_from_this(), request = std::move(request), &io](PictureStream::Png png) mutable {
            asio::post(io, [self, request = std::move(request), png] {
                if (self->state_->stopped) return;
                if (!png) return self->reply(request, http::status::internal_server_error, "text/plain", "the picture cannot be made\n");
                self->reply(request, http::status::ok, "image/png", std::string(png->begin(), png->end()));
            });
        });
    }

    // A browser names the page's origin; it must be this server's own.
    static bool same_origin(const Request& request) {
        const auto origin = request.find(http::field::origin);
        if (origin == request.end()) return true;
        const std::string host(request[http::field::host]);
        return origin->value() == "http://" + host;
    }

    void refuse(const Request& request, http::status status, const std::string& why) {
        state_->refuse_request(why);
        reply(request, status, "text/plain", why + "\n");
    }

    void reply(const Request& request, http::status status, const char* type, std::string body) {
        auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
        response->set(http::field::content_type, type);
        response->set(http::field::cache_control, "no-store");
        response->keep_alive(request.keep_alive());
        response->body() = std::move(body);
        response->prepare_payload();
        stream_.expires_after(seconds(state_->options.request_seconds));
        http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code error, std::size_t) {
            if (!error && response->keep_alive() && !self->state_->stopped) self->read();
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
    port = acceptor.local_endpoint().port();
    if (session.feed().kind != Feed::SCENARIO) {
        feed_socket.emplace(panel_io, udp::endpoint(address, static_cast<unsigned short>(session.feed().port)));
        receive();
    }
    // Encoded pictures come back on the stream's thread and are handed out on this one.
    const job::PixelView picture = session.picture();
    pictures = std::make_unique<PictureStream>(picture.width, picture.height, [&io = io, weak = weak_from_this()](PictureStream::Encoded encoded) {
        asio::post(io, [weak, encoded = std::move(encoded)] {
            if (auto state = weak.lock(); state && !state->stopped) state->picture_ready(encoded);
        });
    });
    const FrameEncoder::Area whole{0, 0, picture.width, picture.height};
    pictures->submit(picture, {&whole, 1});
    hello = shared_text(session.hello().dump());
    status = status_text(session.status());
    accept();
    next_update = Clock::now() + period();
    schedule();
    panel_thread = std::thread([this] {
        const auto busy = asio::make_work_guard(panel_io);
        panel_io.run();
    });
}

void LiveServer::State::stop() {
    stopped = true;
    panel_io.stop();
    if (panel_thread.joinable()) panel_thread.join();
    beast::error_code ignored;
    acceptor.close(ignored);
    accept_retry.cancel();
    timer.cancel();
    if (feed_socket) feed_socket->close(ignored);
    for (const auto& page : std::vector(pages.begin(), pages.end())) page->close();
    // What the panel's thread had waiting now finds the server stopped and lets go of it.
    panel_io.restart();
    panel_io.poll();
    pictures.reset(); // its thread ends before the session it draws from
}

void LiveServer::State::accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
        if (self->stopped || error == asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors, most likely: connections close by their deadlines, so
            // accepting is tried again shortly rather than given up.
            self->accept_retry.expires_after(ACCEPT_RETRY);
            self->accept_retry.async_wait([self](beast::error_code wait_error) {
                if (!wait_error && !self->stopped) self->accept();
            });
            return;
        }
        if (self->connections >= self->options.max_pages + EXTRA_CONNECTIONS) {
            self->refuse_request("refused a connection: " + std::to_string(self->connections) + " are open");
        } else {
            std::make_shared<HttpConnection>(std::move(socket), self)->read();
        }
        self->accept();
    });
}

// A packet is applied at once and shows at the next update: the update rate stays the
// server's whatever the feed's.
void LiveServer::State::receive() {
    feed_socket->async_receive_from(asio::buffer(datagram), sender, [self = shared_from_this()](beast::error_code error, std::size_t size) {
        if (self->stopped || error == asio::error::operation_aborted) return;
        if (!error) self->session.packet(std::string_view(self->datagram.data(), size));
        self->receive();
    });
}

void LiveServer::State::schedule() {
    timer.expires_at(next_update);
    timer.async_wait([self = shared_from_this()](beast::error_code error) {
        if (error || self->stopped) return;
        self->update_now();
    });
}

void LiveServer::State::update_now() {
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - last_update).count();
    last_update = now;
    pictures->frame(session.update(elapsed));
    const bool tone = session.tone_started();
    std::optional<nlohmann::json> session_status;
    if (now >= next_status || status_due) {
        next_status = now + seconds(STATUS_SECONDS);
        status_due = false;
        session_status = session.status();
    }
    asio::post(io, [self = shared_from_this(), tone, session_status = std::move(session_status)]() mutable {
        if (!self->stopped) self->hand_out(tone, std::move(session_status));
    });
    next_update += period();
    if (next_update < now) next_update = now + period(); // fell behind: the next on time, not a burst
    schedule();
}

void LiveServer::State::hand_out(bool tone, std::optional<nlohmann::json> session_status) {
    if (tone) {
        const Message tone_message = shared_text(R"({"type":"tone"})");
        for (const auto& page : pages) page->notice(tone_message);
    }
    if (session_status) {
        status = status_text(std::move(*session_status));
        for (const auto& page : pages) page->set_status(status);
    }
    // A page that has taken nothing for too long is gone or not reading: closed, it
    // reconnects by itself if it is still there.
    const Clock::time_point now = Clock::now();
    for (const auto& page : std::vector(pages.begin(), pages.end())) {
        if (page->stalled(now)) page->close();
    }
    if (key_asked && now - key_asked_at > seconds(KEY_RETRY_SECONDS)) key_asked = false;
    if (std::ranges::any_of(pages, [](const auto& page) { return page->needs_key(); })) want_key();
}

void LiveServer::State::want_key() {
    if (key_asked) return;
    key_asked = true;
    key_asked_at = Clock::now();
    pictures->request_key();
}

void LiveServer::State::picture_ready(const PictureStream::Encoded& encoded) {
    if (encoded.kind == FrameKind::KEY) key_asked = false;
    for (const auto& page : std::vector(pages.begin(), pages.end())) {
        if (encoded.kind == FrameKind::KEY) page->key(encoded.message);
        else page->changes(encoded.message);
    }
}

LiveServer::LiveServer(asio::io_context& io, LiveSession& session, ServerOptions options)
    : state_(std::make_shared<State>(io, session, std::move(options))) {
    if (!(state_->options.rate >= 1 && state_->options.rate <= 100)) throw std::runtime_error("the update rate must lie between 1 and 100 a second");
    if (state_->options.max_pages < 1) throw std::runtime_error("at least one page must be served");
    try {
        state_->start();
    } catch (const boost::system::system_error& error) {
        state_->stop();
        throw std::runtime_error("cannot listen on " + state_->options.address + " port " + std::to_string(state_->options.port) + ": " + error.what());
    }
}

LiveServer::~LiveServer() { state_->stop(); }

std::string LiveServer::page_address() const {
    const std::string host = state_->options.address == "0.0.0.0" ? asio::ip::host_name() : state_->options.address;
    std::string address = "http://" + host + ":" + std::to_string(port()) + "/";
    if (!state_->token.empty()) address += "?token=" + state_->token;
    return address;
}

unsigned short LiveServer::port() const { return state_->port; }

std::size_t LiveServer::pages() const { return state_->pages.size(); }

} // namespace live
