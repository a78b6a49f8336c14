/*
 * Reports how many of a fixed number of frames are done. On a terminal it redraws one line, at
 * most once per REDRAW_INTERVAL. Otherwise it prints a plain line each time the count reaches a
 * new tenth. The caller passes counts to frames_done and ends with finish; both take the current
 * time, and the estimates are measured from start_.
 */
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace job {

namespace {

constexpr int BAR_WIDTH = 30;
// A terminal line is redrawn at most this often.
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);

double seconds_between(Progress::Clock::time_point from, Progress::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

Progress::Progress(std::ostream& out, int total_frames, bool terminal)
    : out_(out), total_(std::max(1, total_frames)), terminal_(terminal), start_(Clock::now()) {}

void Progress::frames_done(int frames, Clock::time_point now) {
    done_ = std::clamp(frames, 0, total_);
    if (terminal_) {
        // The last frame is always drawn, however soon after the previous redraw it comes.
        if (done_ < total_ && now - last_drawn_ < REDRAW_INTERVAL) return;
        last_drawn_ = now;
        draw(done_, seconds_between(start_, now));
        return;
    }
    // With a total of 250, 24 done gives tenth 0 (no line) and 25 done gives tenth 1.
    const int tenth = done_ * 10 / total_;
    if (tenth == last_tenth_) return;
    last_tenth_ = tenth;
    draw(done_, seconds_between(start_, now));
}

void Progress::draw(int frames, double elapsed) {
    const double share = static_cast<double>(frames) / total_;
    // Assumes the rest take the average time so far: 10 of 100 frames in 5 s leaves 5 / 10 * 90 =
    // 45 s.
    const double remaining = frames > 0 ? elapsed / frames * (total_ - frames) : 0;
    char figures[128];
    std::snprintf(figures, sizeof figures, "frame %d of %d, %.1f s elapsed, about %.1f s remaining", frames, total_, elapsed,
                  remaining);
    if (!terminal_) {
        out_ << figures << '\n' << std::flush;
        return;
    }
    // Half done fills lround(0.5 * 30) = 15 of the bar's cells.
    const int filled = static_cast<int>(std::lround(share * BAR_WIDTH));
    // Carriage return and erase-to-end redraw the line in place.
    out_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#') << std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '.')
         << "] " << figures << "\x1b[K" << std::flush;
}

void Progress::finish(Clock::time_point now) {
    const double elapsed = seconds_between(start_, now);
    if (terminal_) {
        // A terminal gets the final bar and a newline, so the summary line below starts on a line
        // of its own.
        draw(done_, elapsed);
        out_ << '\n';
    }
    char line[96];
    std::snprintf(line, sizeof line, "%d frames in %.1f s\n", done_, elapsed);
    out_ << line << std::flush;
}

} // namespace job
