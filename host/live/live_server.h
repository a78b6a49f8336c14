// The live panel's network: an HTTP server for the page, a WebSocket for each page
// (pictures and status out, the pilot's clicks and settings in), the feed's UDP socket and
// the host's update timer, all on one Asio thread with the session.
#pragma once

#include "live_session.h"

#include <boost/asio.hpp>

#include <memory>
#include <string>

namespace live {

struct ServerOptions {
    std::string address = "127.0.0.1"; // beyond the machine only when asked
    unsigned short port = 8080;         // 0: any free port
    double rate = 18;                   // host updates per second
    std::string page_folder;            // index.html, panel.js, panel.css
    std::string tone_path;              // the alert tone pages play
};

class LiveServer {
public:
    // Listens at once; throws std::runtime_error when it cannot.
    LiveServer(boost::asio::io_context& io, LiveSession& session, ServerOptions options);
    ~LiveServer();

    // The address to open, with the access token when one is needed.
    std::string page_address() const;
    unsigned short port() const;
    // Pages connected now.
    std::size_t pages() const;

    struct State; // shared with the connections

private:
    std::shared_ptr<State> state_;
};

} // namespace live
