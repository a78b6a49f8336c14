// A real `livepanel` process for tests and load programs: started in a folder of its own
// on the default panel with a free port, watched for its address, stopped with a signal
// or killed, its memory and processor time read from /proc.
#pragma once

#include <utility> // before Asio, whose coroutine support needs it

#include <boost/asio.hpp>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace live_process {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline unsigned short free_port(bool udp) {
    boost::asio::io_context io;
    const auto loopback = boost::asio::ip::address_v4::loopback();
    if (udp) return boost::asio::ip::udp::socket(io, boost::asio::ip::udp::endpoint(loopback, 0)).local_endpoint().port();
    return boost::asio::ip::tcp::acceptor(io, boost::asio::ip::tcp::endpoint(loopback, 0)).local_endpoint().port();
}

inline double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Waits up to `limit` for `done`, checking every 20 ms; true when it came.
inline bool wait_for(const std::function<bool()>& done, Clock::duration limit) {
    const Clock::time_point give_up = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= give_up) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class LivepanelProcess {
public:
    // `arguments` besides the gauges, panel, page, profile and port: the feed at least
    // ("--feed", "lines:PORT").
    explicit LivepanelProcess(std::vector<std::string> arguments) : arguments_(std::move(arguments)), port_(free_port(false)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "livepanel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        folder_ = pattern;
        start();
    }
    ~LivepanelProcess() {
        stop(SIGTERM);
        std::filesystem::remove_all(folder_);
    }

    void start() {
        const std::filesystem::path log = folder_ / "livepanel.log";
        std::vector<std::string> args = {LIVEPANEL, "--gauges", GAUGE_DIR, "--panel", std::string(SOURCE_DIR) + "/host/panels/twin_turboprop.cfg",
                                         "--page", std::string(SOURCE_DIR) + "/host/live/page", "--port", std::to_string(port_),
                                         "--profile", std::string(SOURCE_DIR) + "/host/flightgear/profiles/twin_turboprop.txt"};
        args.insert(args.end(), arguments_.begin(), arguments_.end());
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("cannot start livepanel");
        if (pid_ == 0) {
            std::FILE* out = ::chdir(folder_.c_str()) == 0 ? std::fopen(log.c_str(), "w") : nullptr;
            if (out == nullptr) ::_exit(126);
            ::dup2(::fileno(out), STDOUT_FILENO);
            ::dup2(::fileno(out), STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const bool listening = wait_for([&] { return log_text().find("live panel: open") != std::string::npos || !alive(); }, 30s);
        if (!listening || !alive()) throw std::runtime_error("livepanel did not start: " + log_text());
    }
    // Sends the signal and waits for the end; true when the program ended by itself with 0.
    bool stop(int signal) {
        if (pid_ <= 0) return false;
        ::kill(pid_, signal);
        if (!wait_for([&] { return !alive(); }, 10s)) kill_hard();
        return WIFEXITED(exit_status_) && WEXITSTATUS(exit_status_) == 0;
    }
    void kill_hard() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &exit_status_, 0);
        pid_ = -1;
    }
    bool alive() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &exit_status_, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    std::string why_dead() const {
        if (WIFSIGNALED(exit_status_)) return std::string("killed by ") + ::strsignal(WTERMSIG(exit_status_));
        return "ended with " + std::to_string(WEXITSTATUS(exit_status_));
    }
    // Resident memory, in megabytes.
    double resident_megabytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
        }
        return 0;
    }
    // Processor time used so far, user and system, in seconds.
    double cpu_seconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int index = 3; fields >> field && index <= 15; ++index) {
            if (index == 14 || index == 15) ticks += std::stod(field);
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    unsigned short port() const { return port_; }
    // The folder it runs in.
    const std::filesystem::path& folder() const { return folder_; }
    std::string log_text() const {
        std::ifstream in(folder_ / "livepanel.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str().substr(0, 2000);
    }

private:
    std::vector<std::string> arguments_;
    unsigned short port_;
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int exit_status_ = 0;
};

} // namespace live_process
