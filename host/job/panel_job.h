// The panel job: places a panel's gauges, flies a scenario over them and writes what the
// panel showed: a video with the alert sound, a summary page with plots, a trace of every
// element and the alert sound track; PNG frames and an animated PNG when asked for.
#pragma once

#include "video_writer.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace job {

struct JobOptions {
    std::string gauges_folder = "gauges";
    std::string panel_path;
    std::string scenario_path;
    std::string flightgear_profile;  // set: the scenario is a FlightGear recording read through this profile
    std::string out_folder = ".";
    int video_width = 1280;          // a wider panel is scaled down to this in the video
    VideoCodec video_codec = VideoCodec::VP9;
    bool write_frames = false;       // frames/frame_NNNNN.png
    bool write_animation = false;    // animation.png, an animated PNG
    double picture_rate = 0;         // of the PNG frames and the animation; 0: the video's
    double animation_scale = 0.5;    // the animation is drawn smaller than the frames
    bool progress_on_terminal = false; // the log is a terminal: one progress line redrawn
};

struct JobSummary {
    int frames = 0;                      // the scenario's: the trace's and the plots'
    int video_pictures = 0;              // one per gauge update
    int animation_frames = 0;
    std::size_t video_bytes = 0;
    std::size_t faults = 0;
    bool sound_recorded = false;         // the alert tone sounded into the track
    std::vector<std::string> undrawn;    // gauges the panel could not show, one line each
};

// Runs the whole job as a pipeline: reads the panel and the scenario, builds a drawing
// cockpit, flies it handing frames to the outputs (job_sinks.h) at their rates (the video
// every gauge update, the trace and the plots at the scenario's frame rate), then gives the
// outputs their names. Draws on the calling thread while another encodes the pictures;
// throws job::FileError or std::runtime_error on bad input or when the output folder
// holds what the job did not write. The outputs are written into a
// staging folder and take their real names only when all are complete (OutputFolder).
JobSummary run_job(const JobOptions& options, std::ostream& log);

} // namespace job
