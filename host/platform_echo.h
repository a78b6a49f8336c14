// What the platform tells the pilot, on the command line: while an echo lives, every
// message box a module shows is answered at once and written to the log, and so is what
// the platform refuses without the module telling (a tone the sound device cannot play);
// each different report once, however many copies of a gauge meet it. On Windows the
// system shows the boxes: they are read and answered as they come up on this thread.
#pragma once

#include <ostream>
#include <set>
#include <string>

namespace host {

class PlatformEcho {
public:
    explicit PlatformEcho(std::ostream& log);
    ~PlatformEcho();
    PlatformEcho(const PlatformEcho&) = delete;
    PlatformEcho& operator=(const PlatformEcho&) = delete;

private:
    struct Hook;
    void tell(const std::string& line) {
        if (shown_.insert(line).second) log_ << line << "\n";
    }

    std::ostream& log_;
    std::set<std::string> shown_;
};

} // namespace host
