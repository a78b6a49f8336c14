// The main job's outputs, each a sink of the flight (panel_flight.h): it takes every frame
// and completes once the flight is over. A new output is a new sink handed to fly(); the
// flight's loop does not change. The trace is TraceSink, shared with `gaugehost fly`.
//
// Each sink writes only its own files (into the paths it is given, the job's staging
// folder) or its own log lines; the ones that show the panel take the frame's picture and
// throw std::logic_error for a frame without one (picture_of).
#pragma once

#include "drawn_cockpit.h"
#include "flight_summary.h"
#include "panel_flight.h"
#include "picture_queue.h"
#include "progress.h"
#include "video_writer.h"

#include <filesystem>
#include <ostream>

namespace job {

// The video with the alert sound. Each frame's picture is scaled and converted where it
// was drawn again (all of it after a frame the video did not take), on the caller's
// thread, and encoded on a thread of its own; from
// construction on, the platform library's sound device records what it plays into the
// sound track's file. Finishing waits for the last picture, ends the recording and writes
// the video with that track.
// Reads: the frames' pictures, the sound device. Writes: the video and sound track files.
class VideoSink : public FlightSink {
public:
    // Throws std::runtime_error when the encoder refuses the size or the sound device
    // cannot record to `sound_path`.
    VideoSink(int panel_width, int panel_height, const VideoSettings& settings, std::filesystem::path video_path,
              std::filesystem::path sound_path);
    void frame(const FlightFrame& frame) override;
    void finish(const Cockpit& cockpit) override;

    const VideoSettings& settings() const { return settings_; }
    const VideoWriter& video() const { return video_; }
    bool sound_recorded() const { return sound_recorded_; } // the alert tone sounded into the track

private:
    const VideoSettings settings_;
    const std::filesystem::path video_path_, sound_path_;
    VideoWriter video_;
    PictureQueue encoder_; // its thread writes into video_: declared after it, so it stops first
    int last_update_ = -1; // the update of the last frame taken
    bool sound_recorded_ = false;
};

// The video's opening picture, so that the summary page does not open on the dark panel
// of a flight that starts with its instruments off: the first picture after the
// instruments have had power for a while (the gyros erect, the needles on their values),
// or the first picture of a flight that never powers them that long.
// Reads: the frames' pictures, the host's instrument power. Writes: the picture's file.
class PosterSink : public FlightSink {
public:
    explicit PosterSink(std::filesystem::path path) : path_(std::move(path)) {}
    void frame(const FlightFrame& frame) override;
    void finish(const Cockpit&) override {} // a picture is written whole each time

    static constexpr double POWERED_SECONDS = 10;

private:
    const std::filesystem::path path_;
    double powered_since_ = -1; // negative while the instruments have no power
    bool settled_ = false;      // the picture after POWERED_SECONDS is written
};

// Every frame as a PNG picture, frame_NNNNN.png in a folder it creates.
// Reads: the frames' pictures. Writes: the folder and its pictures.
class PngFramesSink : public FlightSink {
public:
    explicit PngFramesSink(std::filesystem::path folder);
    void frame(const FlightFrame& frame) override;
    void finish(const Cockpit&) override {} // each picture is complete when written

private:
    const std::filesystem::path folder_;
};

// The animated PNG, drawn at a share of the panel's size.
// Reads: the frames' pictures. Writes: the animation's file when finished.
class AnimationSink : public FlightSink {
public:
    AnimationSink(int panel_width, int panel_height, double scale, double frame_rate, std::filesystem::path path);
    void frame(const FlightFrame& frame) override;
    void finish(const Cockpit& cockpit) override;
    std::size_t frame_count() const { return animation_.frame_count(); }

private:
    const double scale_;
    const std::filesystem::path path_;
    ApngWriter animation_;
    render::CairoOwner<cairo_surface_t> small_; // each frame is shrunk into this first
};

// The summary page: each frame's figures for the plots (the host's variables, what the
// plotted gauges show, the failures, whether the alert sounds), written with the run's
// facts and the faults the host recorded once the flight is over.
// Reads: the host, the sound device. Writes: the page's file when finished.
class SummarySink : public FlightSink {
public:
    // `facts` are complete but for the faults.
    SummarySink(const PlacedPanel& placed, RunFacts facts, std::filesystem::path path);
    void frame(const FlightFrame& frame) override;
    void finish(const Cockpit& cockpit) override;

private:
    FlightLog flight_log_;
    RunFacts facts_;
    const std::filesystem::path path_;
};

// The faults the host recorded, into the log once the flight is over (write_faults).
class FaultLogSink : public FlightSink {
public:
    explicit FaultLogSink(std::ostream& log) : log_(log) {}
    void frame(const FlightFrame&) override {}
    void finish(const Cockpit& cockpit) override;

private:
    std::ostream& log_;
};

// How far the flight has come, into the log (progress.h); its last line once it is over.
class ProgressSink : public FlightSink {
public:
    ProgressSink(std::ostream& log, int frame_count, bool terminal) : progress_(log, frame_count, terminal) {}
    void frame(const FlightFrame& frame) override { progress_.frames_done(frame.index + 1); }
    void finish(const Cockpit&) override { progress_.finish(); }

private:
    Progress progress_;
};

} // namespace job
