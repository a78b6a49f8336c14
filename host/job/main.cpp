// paneljob: flies a scenario over a panel and writes what the panel showed.
//
//   paneljob --gauges DIR --panel FILE --scenario FILE [--out DIR] [--animation-scale S]
//            [--no-frames]
//
// Writes into the output folder: frames/frame_NNNNN.png, animation.png (an animated PNG)
// with animation.html to open it, trace.csv and the alert sound track alert.wav. Gauges
// find their own files relative to the current directory (the radio altimeter reads
// .\Sound\RA_BEEP.WAV and keeps its setting in .\Aircraft\).
#include "command_line.h"
#include "installed_files.h"
#include "panel_job.h"

#include <iostream>

namespace {
// Exit status of a run that wrote its outputs but could not draw every gauge.
constexpr int SOME_GAUGES_NOT_DRAWN = 3;
} // namespace

int main(int argc, char** argv) {
    CLI::App app("Flies a scenario over a panel and writes frames, an animation, a trace and the alert sound track.",
                 "paneljob");
    cli::set_up(app);
    job::JobOptions options;
    options.gauges_folder = installed::gauges_folder_or(options.gauges_folder);
    app.add_option("--gauges", options.gauges_folder, "the gauges folder")->capture_default_str();
    app.add_option("--panel", options.panel_path, "the panel file")->required();
    app.add_option("--scenario", options.scenario_path, "the flight scenario")->required();
    app.add_option("--out", options.out_folder, "the output folder")->capture_default_str();
    app.add_option("--animation-scale", options.animation_scale, "the animation's size, a share of the frames' (0, 1]")
        ->check(cli::number())
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str();
    app.add_flag("--no-frames", [&options](std::int64_t) { options.write_frames = false; }, "writes no frame pictures");

    return cli::run(app, argc, argv, [&](std::ostream& out) {
        const job::JobSummary summary = job::run_job(options, std::cerr);
        out << summary.frames << " frames, " << summary.animation_frames << " animation frames, " << summary.faults << " faults"
            << (summary.sound_recorded ? ", alert sound recorded" : ", no alert sounded") << "\n";
        for (const std::string& gauge : summary.undrawn) std::cerr << "paneljob: not drawn: " << gauge << "\n";
        return summary.undrawn.empty() ? 0 : SOME_GAUGES_NOT_DRAWN;
    });
}
