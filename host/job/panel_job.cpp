#include "panel_job.h"

#include "drawn_cockpit.h"
#include "flightgear_recording.h"
#include "job_sinks.h"
#include "output_folder.h"
#include "platform_control.h"
#include "platform_echo.h"

#include <algorithm>
#include <cmath>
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
                                                              const PlacedPanel& placed, const FlightClock& clock, const VideoSink& video,
                                                              int picture_updates) {
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    auto absolute = [](const std::string& path) { return fs::absolute(path).lexically_normal().string(); };
    const VideoCodecInfo& codec = codec_info(video.settings().codec);
    const std::string pictures = "at " + number(clock.update_rate() / picture_updates) + " a second";
    std::vector<std::pair<std::string, std::string>> settings = {
        {"panel", absolute(options.panel_path)},
        {options.flightgear_profile.empty() ? "scenario" : "FlightGear recording", absolute(options.scenario_path)},
        {"gauges folder", absolute(options.gauges_folder)},
        {"panel size", std::to_string(placed.width) + " x " + std::to_string(placed.height) + " pixels"},
        {"gauges", std::to_string(placed.gauges.size())},
        {"duration", number(scenario.duration) + " s"},
        {"frames", std::to_string(clock.frame_count()) + " at " + number(scenario.frame_rate) + " a second (trace and plots)"},
        {"gauge updates", number(host::TICKS_PER_SECOND) + " a second, " + std::to_string(clock.updates_per_frame()) + " a frame"},
        {"video", std::to_string(video.video().width()) + " x " + std::to_string(video.video().height()) + " " + codec.shown +
                      " at constant quality " + std::to_string(video.settings().quality) + ", " +
                      number(video.settings().frame_rate) + " pictures a second, a full picture every " +
                      std::to_string(video.settings().keyframe_seconds) + " s; sound Opus"},
        {"PNG frames", options.write_frames ? "written " + pictures : "not written"},
        {"animated PNG", options.write_animation ? "written " + pictures + ", at " + number(options.animation_scale) + " of the size" : "not written"},
    };
    if (!options.flightgear_profile.empty()) settings.insert(settings.begin() + 2, {"aircraft profile", absolute(options.flightgear_profile)});
    return settings;
}

// The scenario to fly: a scenario file, or a FlightGear recording read through its profile.
Scenario read_flight(const JobOptions& options) {
    if (options.flightgear_profile.empty()) return read_scenario(options.scenario_path);
    return read_recording(options.scenario_path, flightgear::FlightGearFeed(options.flightgear_profile));
}

// The video's file: WebM or MP4, as its codec goes.
std::string video_name(VideoCodec codec) {
    return std::string_view(codec_info(codec).container) == "mp4" ? OutputFolder::VIDEO_MP4 : OutputFolder::VIDEO_WEBM;
}

std::vector<std::string> outputs_of(const JobOptions& options) {
    std::vector<std::string> outputs = {OutputFolder::TRACE, video_name(options.video_codec), OutputFolder::POSTER, OutputFolder::PAGE,
                                        OutputFolder::SOUND};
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
    if (!(options.picture_rate >= 0 && options.picture_rate <= 1000)) throw std::invalid_argument("the picture rate must lie in [0, 1000]");
    // Claimed before the long work: a folder holding what the job did not write is refused now.
    OutputFolder out(options.out_folder, outputs_of(options));

    // The sound device runs on the scenario's clock; message boxes go to the log.
    platform::reset();
    platform::set_clock(0);
    const host::PlatformEcho platform_echo(log);

    DrawnCockpit cockpit(options.gauges_folder, panel_file, scenario);
    const FlightClock clock(*scenario);
    const PlacedPanel& placed = cockpit.placed();

    // The outputs, in the order a frame reaches them and they finish, at their rates: the
    // video a picture every gauge update, the PNG frames and the animation at the video's
    // rate or their own, the trace and the plots at the scenario's frames.
    const int every_update = 1, every_frame = clock.updates_per_frame();
    const int picture_updates =
        options.picture_rate > 0 ? std::max(1, static_cast<int>(std::lround(clock.update_rate() / options.picture_rate))) : every_update;
    VideoSettings video_settings;
    video_settings.frame_rate = clock.update_rate();
    video_settings.max_width = options.video_width;
    video_settings.codec = options.video_codec;
    std::optional<PngFramesSink> frames;
    if (options.write_frames) frames.emplace(out.staged(OutputFolder::FRAMES));
    TraceSink trace(out.staged(OutputFolder::TRACE));
    const std::string video_file = video_name(options.video_codec);
    VideoSink video(placed.width, placed.height, video_settings, out.staged(video_file), out.staged(OutputFolder::SOUND));
    PosterSink poster(out.staged(OutputFolder::POSTER));
    std::optional<AnimationSink> animation;
    if (options.write_animation) {
        animation.emplace(placed.width, placed.height, options.animation_scale, clock.update_rate() / picture_updates,
                          out.staged(OutputFolder::ANIMATION));
    }
    RunFacts facts;
    facts.title = fs::path(scenario->path).filename().string();
    facts.settings = run_settings(options, *scenario, placed, clock, video, picture_updates);
    facts.undrawn = cockpit.renderer().undrawn();
    facts.video = video_file;
    facts.poster = OutputFolder::POSTER;
    if (animation) facts.animation = OutputFolder::ANIMATION;
    SummarySink page(placed, std::move(facts), out.staged(OutputFolder::PAGE));
    FaultLogSink faults(log);
    ProgressSink progress(log, clock.frame_count(), options.progress_on_terminal);
    std::vector<SinkRate> sinks = {{&video, every_update}, {&poster, every_frame}, {frames ? &*frames : nullptr, picture_updates},
                                   {animation ? &*animation : nullptr, picture_updates}, {&trace, every_frame}, {&faults, every_frame},
                                   {&page, every_frame}, {&progress, every_frame}};
    std::erase_if(sinks, [](const SinkRate& rate) { return rate.sink == nullptr; }); // the outputs not asked for

    JobSummary summary;
    summary.video_pictures = fly(cockpit, clock, sinks);
    summary.frames = clock.frame_count();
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
