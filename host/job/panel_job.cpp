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
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace job {

namespace fs = std::filesystem;

PlacedPanel place_panel(host::PanelHost& panel, const PanelFile& file) {
    PlacedPanel placed;
    placed.width = file.width;
    placed.height = file.height;
    int right = 0, bottom = 0;
    for (const PanelGaugeLine& line : file.gauges) {
        host::PlacedGauge* gauge = nullptr;
        try {
            gauge = &panel.place(line.module_and_gauge);
        } catch (const std::exception& error) {
            throw FileError(file.path, line.line, error.what());
        }
        if (gauge->face_width <= 0 || gauge->face_height <= 0) {
            throw FileError(file.path, line.line, line.module_and_gauge + " has no face bitmap to draw");
        }
        const render::DrawnSize size = render::drawn_size(*gauge, render::scale_for_width(*gauge, line.width));
        right = std::max(right, line.x + size.width);
        bottom = std::max(bottom, line.y + size.height);
        placed.gauges.push_back(gauge);
    }
    // Without a size the panel takes the gauges' extent and a margin.
    constexpr int MARGIN = 16;
    if (placed.width == 0) placed.width = right + MARGIN;
    if (placed.height == 0) placed.height = bottom + MARGIN;
    return placed;
}

void lay_out(render::PanelRenderer& renderer, const PanelFile& file, const PlacedPanel& placed) {
    for (std::size_t i = 0; i < file.gauges.size(); ++i) {
        renderer.add(*placed.gauges[i], file.gauges[i].x, file.gauges[i].y, file.gauges[i].width);
    }
}

void write_trace_header(std::ostream& out) {
    out << "frame,time,gauge,element,step,kind,visible,failure,value,angle,picture,x,y,rotation,text\n";
}

namespace {

// A readout's text as one CSV field: quoted, inner quotes doubled, control bytes as '?'.
std::string csv_text(const char* text) {
    std::string field = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"') field += "\"\"";
        else field += static_cast<unsigned char>(*c) < 0x20 ? '?' : *c;
    }
    return field + "\"";
}

} // namespace

void write_trace_frame(std::ostream& out, int frame, double time, const std::vector<host::PlacedGauge*>& gauges) {
    char line[512];
    for (const host::PlacedGauge* gauge : gauges) {
        const std::string name = gauge->module->name + "!" + gauge->name();
        for (std::size_t index = 0; index < gauge->elements.size(); ++index) {
            const host::ElementState& state = gauge->elements[index];
            const ElementKind kind = state.element->kind;
            const bool moves = kind == ELEMENT_SLIDER || kind == ELEMENT_MOVING || kind == ELEMENT_SPRITE;
            std::snprintf(line, sizeof line, "%d,%.3f,%s,%zu,%d,%s,%d,%u,%.6g,%.3f,0x%X,%.4f,%.4f,%.3f,", frame, time,
                          name.c_str(), index, state.step, host::kind_name(kind), state.visible ? 1 : 0,
                          static_cast<unsigned>(state.failure), state.value,
                          kind == ELEMENT_NEEDLE ? state.needle_shown_angle : 0.0,
                          kind == ELEMENT_ICON ? state.picture_bitmap : 0u, moves ? state.axis_output[host::AXIS_X] : 0.0,
                          moves ? state.axis_output[host::AXIS_Y] : 0.0, moves ? state.axis_output[host::AXIS_ROTATION] : 0.0);
            out << line << (kind == ELEMENT_STRING ? csv_text(state.text.data()) : std::string()) << '\n';
        }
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

    host::PanelHost panel(options.gauges_folder);
    const PlacedPanel placed = place_panel(panel, panel_file);
    ScenarioPlayer player(scenario, panel);
    render::PictureCache pictures;
    render::PanelRenderer renderer(panel, pictures, placed.width, placed.height, panel_file.background);
    lay_out(renderer, panel_file, placed);

    const fs::path frames_folder = out.staged(OutputFolder::FRAMES), trace_path = out.staged(OutputFolder::TRACE);
    if (options.write_frames) fs::create_directory(frames_folder);
    std::ofstream trace(trace_path, std::ios::trunc);
    if (!trace) throw std::runtime_error(trace_path.string() + ": cannot be written: " + std::strerror(errno));
    write_trace_header(trace);

    // The gauges update at the host's tick rate; a frame is drawn every few updates.
    const int updates_per_frame = std::max(1, static_cast<int>(std::lround(host::TICKS_PER_SECOND / scenario.frame_rate)));
    const double update_seconds = 1.0 / (scenario.frame_rate * updates_per_frame);
    const int frame_count = static_cast<int>(std::floor(scenario.duration * scenario.frame_rate)) + 1;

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
    FlightLog flight(placed.gauges);
    Progress progress(log, frame_count, options.progress_on_terminal);
    JobSummary summary;
    double time = 0;
    player.advance_to(0);
    panel.step(0);
    for (int frame = 0; frame < frame_count; ++frame) {
        if (frame > 0) {
            for (int update = 0; update < updates_per_frame; ++update) {
                time = (static_cast<double>(frame - 1) * updates_per_frame + update + 1) * update_seconds;
                player.advance_to(time);
                platform::set_clock(time);
                panel.step(update_seconds);
            }
        }
        renderer.render();
        const PixelView drawn = pixels_of(renderer.surface());
        encoder.submit([&](std::span<std::uint8_t> picture) { video.convert(drawn, picture); });
        if (options.write_frames) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%05d.png", frame);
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
        write_trace_frame(trace, frame, time, placed.gauges);
        flight.record(time, panel, platform::sound_playing());
        ++summary.frames;
        progress.frames_done(summary.frames);
    }
    encoder.finish();
    platform::RecordingReport recording;
    if (!platform::stop_recording(&recording)) throw std::runtime_error("the sound track is not written: " + recording.problem);
    summary.sound_recorded = recording.sound_recorded;
    trace.close();
    if (!trace) throw std::runtime_error(trace_path.string() + ": cannot be written: " + std::strerror(errno));
    video.write(out.staged(OutputFolder::VIDEO).string(), sound_path.string());
    summary.video_bytes = video.encoded_bytes();
    if (animation) {
        animation->write(out.staged(OutputFolder::ANIMATION).string());
        summary.animation_frames = static_cast<int>(animation->frame_count());
    }

    for (const host::Fault& fault : panel.faults()) log << "fault: " << fault.module << "!" << fault.gauge << ": " << fault.what << "\n";
    summary.faults = panel.faults().size();
    summary.undrawn = renderer.undrawn();
    RunFacts facts;
    facts.title = fs::path(scenario.path).filename().string();
    facts.settings = run_settings(options, scenario, placed, frame_count, updates_per_frame, video_settings, video.width(), video.height());
    facts.faults = panel.faults();
    facts.undrawn = summary.undrawn;
    facts.video = OutputFolder::VIDEO;
    if (animation) facts.animation = OutputFolder::ANIMATION;
    flight.write_page(out.staged(OutputFolder::PAGE).string(), facts);
    progress.finish();
    // Everything is complete: only now do the files take their real names.
    out.commit();
    return summary;
}

} // namespace job
