/*
 * Implements the main job's sinks, each taking frame() for every frame and finish() once after the
 * flight. The video sink converts pictures on the calling thread and hands them to the picture
 * queue, whose thread adds them to the video writer; the sound device records from construction
 * until finish. The poster, PNG frames and animation sinks write pictures as frames arrive. The
 * summary sink gathers figures on every frame and writes its page only in finish(), and the fault
 * log sink writes only then.
 */
#include "job_sinks.h"

#include "platform_control.h"
#include "simvars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace job {

namespace fs = std::filesystem;

namespace {

// Video pictures waiting between the drawing and the encoding thread: enough that neither
// waits for the other's slower frames.
constexpr int QUEUED_PICTURES = 3;

// A side of the animation: the panel's side at the animation's scale, at least a pixel.
int scaled(int side, double scale) { return std::max(1, static_cast<int>(std::lround(side * scale))); }

} // namespace

VideoSink::VideoSink(int panel_width, int panel_height, const VideoSettings& settings, fs::path video_path, fs::path sound_path)
    : settings_(settings), video_path_(std::move(video_path)), sound_path_(std::move(sound_path)),
      video_(panel_width, panel_height, settings_),
      encoder_(video_.picture_bytes(), QUEUED_PICTURES, [this](std::span<const std::uint8_t> picture) { video_.add_frame(picture); }) {
    // Recording starts before any frame and is stopped only in finish().
    if (!platform::start_recording(sound_path_.string())) {
        throw std::runtime_error("the sound device cannot record to " + sound_path_.string());
    }
}

void VideoSink::frame(const FlightFrame& frame) {
    const PanelPicture& picture = picture_of(frame);
    // The drawn areas cover the changes since the cockpit's last frame only.
    const bool follows = frame.update == last_update_ + 1;
    last_update_ = frame.update;
    const std::vector<VideoPicture::Area> areas =
        follows ? drawn_areas_as<VideoPicture::Area>(picture) : std::vector{VideoPicture::Area{0, 0, picture.pixels.width, picture.pixels.height}};
    encoder_.submit([&](std::span<std::uint8_t> converted) { video_.convert(picture.pixels, areas, converted); });
}

void VideoSink::finish(const Cockpit&) {
    // The encoder is drained before the recording stops and the video is written, so every
    // submitted picture goes into the video.
    encoder_.finish();
    platform::RecordingReport recording;
    if (!platform::stop_recording(&recording)) throw std::runtime_error("the sound track is not written: " + recording.problem);
    sound_recorded_ = recording.sound_recorded;
    video_.write(video_path_.string(), sound_path_.string());
}

void PosterSink::frame(const FlightFrame& frame) {
    if (settled_) return;
    const bool powered = frame.cockpit.host().sim().value(VAR_INSTRUMENT_POWER) != 0;
    // Losing power resets the timer. Power from 3 s settles at 13 s or later, unless power drops
    // in between.
    if (!powered) powered_since_ = -1;
    else if (powered_since_ < 0) powered_since_ = frame.time;
    settled_ = powered && frame.time - powered_since_ >= POWERED_SECONDS;
    // The first frame is always written, so a poster exists even when power never lasts
    // POWERED_SECONDS; the settled frame overwrites it, and later frames are ignored.
    if (frame.index == 0 || settled_) write_png(path_.string(), picture_of(frame).pixels);
}

PngFramesSink::PngFramesSink(fs::path folder) : folder_(std::move(folder)) { fs::create_directory(folder_); }

void PngFramesSink::frame(const FlightFrame& frame) {
    char name[32];
    // A zero-padded index, so frame 42 becomes frame_00042.png.
    std::snprintf(name, sizeof name, "frame_%05d.png", frame.index);
    write_png((folder_ / name).string(), picture_of(frame).pixels);
}

AnimationSink::AnimationSink(int panel_width, int panel_height, double scale, double frame_rate, fs::path path)
    : scale_(scale), path_(std::move(path)),
      animation_(scaled(panel_width, scale), scaled(panel_height, scale), frame_rate),
      small_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, scaled(panel_width, scale), scaled(panel_height, scale))) {}

void AnimationSink::frame(const FlightFrame& frame) {
    const render::CairoOwner<cairo_t> cr(cairo_create(small_.get()));
    // The scale shrinks the whole panel into the smaller surface, and the GOOD filter smooths the
    // reduction.
    cairo_scale(cr.get(), scale_, scale_);
    cairo_set_source_surface(cr.get(), picture_of(frame).surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    animation_.add_frame(pixels_of(small_.get()));
}

void AnimationSink::finish(const Cockpit&) { animation_.write(path_.string()); }

SummarySink::SummarySink(const PlacedPanel& placed, RunFacts facts, fs::path path)
    : flight_log_(placed.gauges), facts_(std::move(facts)), path_(std::move(path)) {}

void SummarySink::frame(const FlightFrame& frame) {
    flight_log_.record(frame.time, frame.cockpit.host(), platform::sound_playing());
}

void SummarySink::finish(const Cockpit& cockpit) {
    facts_.faults = cockpit.host().faults();
    flight_log_.write_page(path_.string(), facts_);
}

void FaultLogSink::finish(const Cockpit& cockpit) { write_faults(log_, cockpit.host()); }

} // namespace job
