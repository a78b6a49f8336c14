// The modules' message boxes on the command line: while an echo lives, every box a module
// shows is answered at once and written to the log, each different box once (a tone that
// cannot be loaded is told once, however many copies of its gauge try).
#pragma once

#include <ostream>
#include <set>
#include <string>

namespace host {

class MessageBoxEcho {
public:
    explicit MessageBoxEcho(std::ostream& log);
    ~MessageBoxEcho();
    MessageBoxEcho(const MessageBoxEcho&) = delete;
    MessageBoxEcho& operator=(const MessageBoxEcho&) = delete;

private:
    std::ostream& log_;
    std::set<std::string> shown_;
};

} // namespace host
