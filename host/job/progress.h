// How far a long run has come: on a terminal one line redrawn in place (a bar, the frame,
// time elapsed and time remaining); into a file or a pipe a plain line every tenth of
// the way, so logs stay readable.
#pragma once

#include <chrono>
#include <ostream>

namespace job {

class Progress {
public:
    using Clock = std::chrono::steady_clock;

    Progress(std::ostream& out, int total_frames, bool terminal);
    // Reports that `frames` of the total are done.
    void frames_done(int frames, Clock::time_point now = Clock::now());
    // Ends the report with the whole run's time.
    void finish(Clock::time_point now = Clock::now());

private:
    void draw(int frames, double elapsed);

    std::ostream& out_;
    int total_;
    bool terminal_;
    Clock::time_point start_;
    Clock::time_point last_drawn_{};
    int last_tenth_ = 0; // the first plain line comes a tenth of the way in
    int done_ = 0;
};

} // namespace job
