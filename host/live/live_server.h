// The live panel's network: an HTTP server for the page and a WebSocket for each page
// (pictures and status out, the pilot's clicks and settings in) on the caller's Asio
// thread; the session with the feed's UDP socket and the host's update timer on a thread
// of the server's own, so that drawing and a page's costly message never hold up another
// page's pictures; the pictures encoded on a third (picture_stream.h).
//
// Every byte from the network is hostile until read: requests name this server (or carry
// its token), messages and packets are read by typed readers and refused with a count, and
// no page can hold more than a bounded share of the server: its queue holds the latest
// status, a few notices and a few pictures (a page further behind gets a fresh key
// picture, and one that stops reading altogether is closed), its messages may keep the
// session busy for a share of the time only, and pages and connections are capped.
#pragma once

#include "live_session.h"

#include <boost/asio.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace live {

struct ServerOptions {
    std::string address = "127.0.0.1"; // beyond the machine only when asked
    unsigned short port = 8080;         // 0: any free port
    double rate = 18;                   // host updates per second
    std::string page_folder;            // index.html, panel.js, panel.css
    std::string tone_path;              // the alert tone pages play
    std::size_t max_pages = 128;        // pages watching at once; more are refused
    std::vector<std::string> host_names; // names besides the loopback ones a request may give
                                        // as Host while there is no token
    double request_seconds = 10;        // for a request, a handshake or the next request to arrive
    double stall_seconds = 10;          // a page that takes nothing for so long is closed
};

// Whether a request's Host field names this server while only this machine may reach it:
// a loopback name (localhost, 127.0.0.1, [::1]) or one of `names`, with this server's port
// or none. Anything else may be a page elsewhere reaching the panel by rebinding a name.
bool names_this_machine(std::string_view host, unsigned short port, const std::vector<std::string>& names);

class LiveServer {
public:
    // Listens at once; throws std::runtime_error when it cannot. From then until the
    // server is destroyed the session is the server's thread's alone.
    LiveServer(boost::asio::io_context& io, LiveSession& session, ServerOptions options);
    ~LiveServer();

    // The address to open, with the access token when one is needed.
    std::string page_address() const;
    unsigned short port() const;
    // Pages watching now (their WebSocket open).
    std::size_t pages() const;

    struct State; // shared with the connections

private:
    std::shared_ptr<State> state_;
};

} // namespace live
