// paneljob: flies a scenario over a panel and writes what the panel showed.
//
//   paneljob --gauges DIR --panel FILE --scenario FILE [--flightgear PROFILE] [--out DIR]
//            [--video-width W] [--video-codec vp9|av1|h264] [--frames] [--animation]
//            [--animation-scale S] [--picture-rate R]
//
// With --flightgear the scenario is a flight FlightGear recorded
// (--generic=file,out,10,FILE,gaugepanel), read through the aircraft's profile.
// Writes into the output folder: flight.webm (the panel's video with the alert sound, a
// picture every gauge update; flight.mp4 with H.264),
// index.html (the summary page: the video, plots over time, faults and settings; it opens
// from the folder), trace.csv and the alert sound track alert.wav; with --frames also
// frames/frame_NNNNN.png, with --animation animation.png (an animated PNG). Gauges find
// their own files relative to the current directory (the radio altimeter reads
// .\Sound\RA_BEEP.WAV and keeps its setting in .\Aircraft\).
#include "command_line.h"
#include "flightgear_profile.h"
#include "installed_files.h"
#include "panel_job.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Exit status of a run that wrote its outputs but could not draw every gauge.
constexpr int SOME_GAUGES_NOT_DRAWN = 3;

// What the run cost: wall time, processor time (both threads) and peak memory.
std::string run_cost(std::chrono::steady_clock::time_point start) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    char text[128];
    std::snprintf(text, sizeof text, "%.1f s, processor %.1f s, peak memory %ld MB", wall, processor, usage.ru_maxrss / 1024);
    return text;
}
} // namespace

int main(int argc, char** argv) {
    CLI::App app("Flies a scenario over a panel and writes a video with the alert sound, a summary page, a trace and the "
                 "alert sound track.",
                 "paneljob");
    cli::set_up(app);
    job::JobOptions options;
    options.gauges_folder = installed::gauges_folder_or(options.gauges_folder);
    app.add_option("--gauges", options.gauges_folder, "the gauges folder")->capture_default_str();
    app.add_option("--panel", options.panel_path, "the panel file")->required();
    app.add_option("--scenario", options.scenario_path, "the flight scenario, or with --flightgear a FlightGear recording")->required();
    std::string profile;
    app.add_option("--flightgear", profile,
                   "the scenario is a recording FlightGear wrote (--generic=file,out,10,FILE,gaugepanel), read through this aircraft "
                   "profile: a file, or the name of an installed one (twin_turboprop, c172p)");
    app.add_option("--out", options.out_folder, "the output folder")->capture_default_str();
    app.add_option("--video-width", options.video_width,
                   "the video's greatest width; a wider panel is scaled down (the encoder's memory grows with the size)")
        ->check(CLI::Range(16, 7680))
        ->capture_default_str();
    std::string codec = job::codec_info(options.video_codec).name;
    std::vector<std::string> codec_names;
    for (const job::VideoCodecInfo& info : job::video_codecs()) codec_names.push_back(info.name);
    app.add_option("--video-codec", codec, "vp9 and av1 write flight.webm, h264 flight.mp4")
        ->check(CLI::IsMember(codec_names))
        ->capture_default_str();
    app.add_flag("--frames", options.write_frames, "also writes the panel's pictures as PNG files into frames/");
    app.add_flag("--animation", options.write_animation, "also writes animation.png, an animated PNG of the flight");
    app.add_option("--animation-scale", options.animation_scale, "the animation's size, a share of the frames' (0, 1]")
        ->check(cli::number())
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    app.add_option("--picture-rate", options.picture_rate,
                   "pictures a second of the PNG frames and the animation (default: the video's, one every gauge update)")
        ->check(cli::number())
        ->check(CLI::Range(0.1, 1000.0));
    options.progress_on_terminal = isatty(STDERR_FILENO) != 0;

    return cli::run(app, argc, argv, [&](std::ostream& out) {
        const auto start = std::chrono::steady_clock::now();
        if (!profile.empty()) options.flightgear_profile = flightgear::profile_path(profile, installed::data_path_or("flightgear/profiles", ""));
        options.video_codec = job::find_codec(codec)->codec;
        const job::JobSummary summary = job::run_job(options, std::cerr);
        out << summary.frames << " frames, " << summary.video_pictures << " video pictures, " << summary.video_bytes / 1000 << " kB of video";
        if (options.write_animation) out << ", " << summary.animation_frames << " animation frames";
        out << ", " << summary.faults << " faults" << (summary.sound_recorded ? ", alert sound recorded" : ", no alert sounded") << "; "
            << run_cost(start) << "\n";
        for (const std::string& gauge : summary.undrawn) std::cerr << "paneljob: not drawn: " << gauge << "\n";
        return summary.undrawn.empty() ? 0 : SOME_GAUGES_NOT_DRAWN;
    });
}
