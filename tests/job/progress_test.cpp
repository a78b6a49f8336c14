// The job's progress report: a line redrawn in place on a terminal, plain lines a tenth of
// the way apart anywhere else.
#include "progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using ::testing::HasSubstr;
using Clock = job::Progress::Clock;

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

TEST(Progress, PlainLinesATenthOfTheWayApart) {
    std::ostringstream out;
    job::Progress progress(out, 200, false);
    const Clock::time_point start = Clock::now();
    for (int frame = 1; frame <= 200; ++frame) progress.frames_done(frame, start + std::chrono::milliseconds(frame * 10));
    progress.finish(start + std::chrono::milliseconds(2000));
    const std::string text = out.str();
    EXPECT_EQ(count_of(text, "\n"), 11u); // ten tenths and the closing line
    EXPECT_EQ(count_of(text, "\r"), 0u);
    EXPECT_THAT(text, HasSubstr("frame 100 of 200, "));
    EXPECT_THAT(text, HasSubstr("about 1.0 s remaining")); // halfway after about a second
    EXPECT_THAT(text, HasSubstr("200 frames in "));
}

TEST(Progress, OnATerminalOneLineRedrawnWithABar) {
    std::ostringstream out;
    job::Progress progress(out, 10, true);
    const Clock::time_point start = Clock::now();
    for (int frame = 1; frame <= 10; ++frame) progress.frames_done(frame, start + std::chrono::seconds(frame));
    progress.finish(start + std::chrono::seconds(10));
    const std::string text = out.str();
    EXPECT_GE(count_of(text, "\r["), 10u);
    EXPECT_EQ(count_of(text, "\n"), 2u); // the bar's line ends once, then the closing line
    EXPECT_THAT(text, HasSubstr("[###############...............] frame 5 of 10, 5.0 s elapsed, about 5.0 s remaining"));
    EXPECT_THAT(text, HasSubstr("10 frames in 10.0 s"));
}

TEST(Progress, ATerminalIsNotFloodedByFastFrames) {
    std::ostringstream out;
    job::Progress progress(out, 1000, true);
    const Clock::time_point start = Clock::now();
    for (int frame = 1; frame <= 1000; ++frame) progress.frames_done(frame, start + std::chrono::microseconds(frame * 100));
    EXPECT_LE(count_of(out.str(), "\r"), 3u); // a tenth of a second in all: a redraw or two and the last
}

} // namespace
