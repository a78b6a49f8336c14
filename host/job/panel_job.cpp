#include "panel_job.h"

#include "flight_summary.h"
#include "flightgear_recording.h"
#include "output_folder.h"
#include "picture_queue.h"
#include "platform_control.h"
#include "platform_echo.h"
#include "png_writer.h"
#include "progress.h"
#include "video_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace job {

namespace fs = std::filesystem;

void lay_out(render::PanelRenderer& renderer, const PanelFile& file, const PlacedPanel& placed) {
    for (std::size_t i = 0; i < file.gauges.size(); ++i) {
        renderer.add(*placed.gauges[i], file.gauges[i].x, file.gauges[i].y, file.gauges[i].width);
    }
}

namespace {

// Video pictures waiting between the drawing and the encoding thread: enough that neither
// waits for the other's slower frames.
constexpr int QUEUED_PICTURES = 3;

// The run's settings as the summary page lists them.
std::vector<std::pair<std::string, std::string>> run_settings(const JobOptions& options, const Scenario& scenario,
                                                              const PlacedPanel& placed, int frame_count, int updates_per_frame,
                                                              const VideoSettings& video, int video_width, int video_height) {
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
        {"frames", std::to_string(frame_count) + " at " + number(scenario.frame_rate) + " a second"},
        {"gauge updates", number(host::TICKS_PER_SECOND) + " a second, " + std::to_string(updates_per_frame) + " a frame"},
        {"video", std::to_string(video_width) + " x " + std::to_string(video_height) + " WebM, VP9 at constant quality " +
                      std::to_string(video.quality) + ", a full picture every " + std::to_string(video.keyframe_seconds) +
                      " s; sound Opus"},
        {"PNG frames", options.write_frames ? "written" : "not written"},
        {"animated PNG", options.write_animation ? "written at " + number(options.animation_scale) + " of the size" : "not written"},
    };
    if (!options.flightgear_profile.empty()) settings.insert(settings.begin() + 2, {"aircraft profile", absolute(options.flightgear_profile)});
    return settings;
}

} // namespace

JobSummary run_job(const JobOptions& options, std::ostream& log) {
    const PanelFile panel_file = read_panel_file(options.panel_path);
    const Scenario scenario = options.flightgear_profile.empty()
                                  ? read_scenario(options.scenario_path)
                                  : read_recording(options.scenario_path, flightgear::FlightGearFeed(options.flightgear_profile));
    if (!(options.animation_scale > 0 && options.animation_scale <= 1)) {
        throw std::invalid_argument("the animation scale must lie in (0, 1]");
    }
    std::vector<std::string> outputs = {OutputFolder::TRACE, OutputFolder::VIDEO, OutputFolder::PAGE, OutputFolder::SOUND};
    if (options.write_frames) outputs.push_back(OutputFolder::FRAMES);
    if (options.write_animation) outputs.push_back(OutputFolder::ANIMATION);
    // Claimed before the long work: a folder holding what the job did not write is refused now.
    OutputFolder out(options.out_folder, outputs);

    // The sound device runs on the scenario's clock; message boxes go to the log.
    platform::reset();
    platform::set_clock(0);
    const host::PlatformEcho platform_echo(log);

    PanelFlight flight(options.gauges_folder, panel_file, scenario);
    const PlacedPanel& placed = flight.placed();
    render::PictureCache pictures;
    render::PanelRenderer renderer(flight.panel(), pictures, placed.width, placed.height, panel_file.background);
    lay_out(renderer, panel_file, placed);

    const fs::path frames_folder = out.staged(OutputFolder::FRAMES);
    if (options.write_frames) fs::create_directory(frames_folder);
    TraceSink trace(out.staged(OutputFolder::TRACE));

    VideoSettings video_settings;
    video_settings.frame_rate = scenario.frame_rate;
    video_settings.max_width = options.video_width;
    VideoWriter video(placed.width, placed.height, video_settings);
    // The animation is drawn smaller: each frame is shrunk into `small` first.
    std::optional<ApngWriter> animation;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> small(nullptr, cairo_surface_destroy);
    if (options.write_animation) {
        const int animation_width = std::max(1, static_cast<int>(std::lround(placed.width * options.animation_scale)));
        const int animation_height = std::max(1, static_cast<int>(std::lround(placed.height * options.animation_scale)));
        animation.emplace(animation_width, animation_height, scenario.frame_rate);
        small.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, animation_width, animation_height));
    }

    // The video's pictures are scaled and converted here and encoded on another thread.
    PictureQueue encoder(video.picture_bytes(), QUEUED_PICTURES, [&video](std::span<const std::uint8_t> picture) { video.add_frame(picture); });

    const fs::path sound_path = out.staged(OutputFolder::SOUND);
    if (!platform::start_recording(sound_path.string())) {
        throw std::runtime_error("the sound device cannot record to " + sound_path.string());
    }
    FlightLog flight_log(placed.gauges);
    Progress progress(log, flight.frame_count(), options.progress_on_terminal);
    JobSummary summary;
    while (flight.next_frame()) {
        renderer.render();
        const PixelView drawn = pixels_of(renderer.surface());
        std::vector<VideoPicture::Area> areas;
        for (const render::PanelArea& area : renderer.drawn_areas()) areas.push_back({area.x, area.y, area.width, area.height});
        encoder.submit([&](std::span<std::uint8_t> picture) { video.convert(drawn, areas, picture); });
        if (options.write_frames) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%05d.png", flight.frame());
            write_png((frames_folder / name).string(), drawn);
        }
        if (animation) {
            cairo_t* cr = cairo_create(small.get());
            cairo_scale(cr, options.animation_scale, options.animation_scale);
            cairo_set_source_surface(cr, renderer.surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_destroy(cr);
            animation->add_frame(pixels_of(small.get()));
        }
        trace.frame(flight);
        flight_log.record(flight.time(), flight.panel(), platform::sound_playing());
        ++summary.frames;
        progress.frames_done(summary.frames);
    }
    encoder.finish();
    platform::RecordingReport recording;
    if (!platform::stop_recording(&recording)) throw std::runtime_error("the sound track is not written: " + recording.problem);
    summary.sound_recorded = recording.sound_recorded;
    trace.finish(flight);
    video.write(out.staged(OutputFolder::VIDEO).string(), sound_path.string());
    summary.video_bytes = video.encoded_bytes();
    if (animation) {
        animation->write(out.staged(OutputFolder::ANIMATION).string());
        summary.animation_frames = static_cast<int>(animation->frame_count());
    }

    const host::PanelHost& panel = flight.panel();
    for (const host::Fault& fault : panel.faults()) log << "fault: " << fault.module << "!" << fault.gauge << ": " << fault.what << "\n";
    summary.faults = panel.faults().size();
    summary.undrawn = renderer.undrawn();
    RunFacts facts;
    facts.title = fs::path(scenario.path).filename().string();
    facts.settings = run_settings(options, scenario, placed, flight.frame_count(), flight.updates_per_frame(), video_settings, video.width(),
                                  video.height());
    facts.faults = panel.faults();
    facts.undrawn = summary.undrawn;
    facts.video = OutputFolder::VIDEO;
    if (animation) facts.animation = OutputFolder::ANIMATION;
    flight_log.write_page(out.staged(OutputFolder::PAGE).string(), facts);
    progress.finish();
    // Everything is complete: only now do the files take their real names.
    out.commit();
    return summary;
}

} // namespace job
