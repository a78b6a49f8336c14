#include "panel_job.h"

#include "drawn_cockpit.h"
#include "flightgear_recording.h"
#include "job_sinks.h"
#include "output_folder.h"
#include "platform_control.h"
#include "platform_echo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace job {

namespace fs = std::filesystem;

namespace {

// The run's settings as the summary page lists them.
std::vector<std::pair<std::string, std::string>> run_settings(const JobOptions& options, const Scenario& scenario,
                                                              const PlacedPanel& placed, const FlightClock& clock, const VideoSink& video) {
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    auto absolute = [](const std::string& path) { return fs::absolute(path).lexically_normal().string(); };
    std::vector<std::pair<std::string, std::string>> settings = {
        {"panel", absolute(options.panel_path)},
        {options.flightgear_profile.empty() ? "scenario" : "FlightGear recording", absolute(options.scenario_path)},
        {"gauges folder", absolute(options.gauges_folder)},
        {"panel size", std::to_string(placed.width) + " x " + std::to_string(placed.height) + " pixels"},
        {"gauges", std::to_string(placed.gauges.size())},
        {"duration", number(scenario.duration) + " s"},
        {"frames", std::to_string(clock.frame_count()) + " at " + number(scenario.frame_rate) + " a second"},
        {"gauge updates", number(host::TICKS_PER_SECOND) + " a second, " + std::to_string(clock.updates_per_frame()) + " a frame"},
        {"video", std::to_string(video.video().width()) + " x " + std::to_string(video.video().height()) +
                      " WebM, VP9 at constant quality " + std::to_string(video.settings().quality) + ", a full picture every " +
                      std::to_string(video.settings().keyframe_seconds) + " s; sound Opus"},
        {"PNG frames", options.write_frames ? "written" : "not written"},
        {"animated PNG", options.write_animation ? "written at " + number(options.animation_scale) + " of the size" : "not written"},
    };
    if (!options.flightgear_profile.empty()) settings.insert(settings.begin() + 2, {"aircraft profile", absolute(options.flightgear_profile)});
    return settings;
}

// The scenario to fly: a scenario file, or a FlightGear recording read through its profile.
Scenario read_flight(const JobOptions& options) {
    if (options.flightgear_profile.empty()) return read_scenario(options.scenario_path);
    return read_recording(options.scenario_path, flightgear::FlightGearFeed(options.flightgear_profile));
}

std::vector<std::string> outputs_of(const JobOptions& options) {
    std::vector<std::string> outputs = {OutputFolder::TRACE, OutputFolder::VIDEO, OutputFolder::PAGE, OutputFolder::SOUND};
    if (options.write_frames) outputs.push_back(OutputFolder::FRAMES);
    if (options.write_animation) outputs.push_back(OutputFolder::ANIMATION);
    return outputs;
}

} // namespace

JobSummary run_job(const JobOptions& options, std::ostream& log) {
    // The inputs, all read and checked before anything is built.
    const PanelFile panel_file = read_panel_file(options.panel_path);
    const auto scenario = std::make_shared<const Scenario>(read_flight(options));
    if (!(options.animation_scale > 0 && options.animation_scale <= 1)) {
        throw std::invalid_argument("the animation scale must lie in (0, 1]");
    }
    // Claimed before the long work: a folder holding what the job did not write is refused now.
    OutputFolder out(options.out_folder, outputs_of(options));

    // The sound device runs on the scenario's clock; message boxes go to the log.
    platform::reset();
    platform::set_clock(0);
    const host::PlatformEcho platform_echo(log);

    DrawnCockpit cockpit(options.gauges_folder, panel_file, scenario);
    const FlightClock clock(*scenario);
    const PlacedPanel& placed = cockpit.placed();

    // The outputs, in the order each frame reaches them and they finish.
    VideoSettings video_settings;
    video_settings.frame_rate = scenario->frame_rate;
    video_settings.max_width = options.video_width;
    std::optional<PngFramesSink> frames;
    if (options.write_frames) frames.emplace(out.staged(OutputFolder::FRAMES));
    TraceSink trace(out.staged(OutputFolder::TRACE));
    VideoSink video(placed.width, placed.height, video_settings, out.staged(OutputFolder::VIDEO), out.staged(OutputFolder::SOUND));
    std::optional<AnimationSink> animation;
    if (options.write_animation) {
        animation.emplace(placed.width, placed.height, options.animation_scale, scenario->frame_rate, out.staged(OutputFolder::ANIMATION));
    }
    RunFacts facts;
    facts.title = fs::path(scenario->path).filename().string();
    facts.settings = run_settings(options, *scenario, placed, clock, video);
    facts.undrawn = cockpit.renderer().undrawn();
    facts.video = OutputFolder::VIDEO;
    if (animation) facts.animation = OutputFolder::ANIMATION;
    SummarySink page(placed, std::move(facts), out.staged(OutputFolder::PAGE));
    FaultLogSink faults(log);
    ProgressSink progress(log, clock.frame_count(), options.progress_on_terminal);
    std::vector<FlightSink*> sinks = {&video, frames ? &*frames : nullptr, animation ? &*animation : nullptr, &trace, &faults, &page, &progress};
    std::erase(sinks, nullptr); // the outputs not asked for

    JobSummary summary;
    summary.frames = fly(cockpit, clock, sinks);
    // Everything is complete: only now do the files take their real names.
    out.commit();
    summary.video_bytes = video.video().encoded_bytes();
    summary.sound_recorded = video.sound_recorded();
    if (animation) summary.animation_frames = static_cast<int>(animation->frame_count());
    summary.faults = cockpit.host().faults().size();
    summary.undrawn = cockpit.renderer().undrawn();
    return summary;
}

} // namespace job
