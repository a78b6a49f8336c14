// Frame cost of the default panel at native size on one core: a full frame (every gauge
// updated and drawn again), a cruise frame in light turbulence, a frame in which nothing
// changed, and a plain copy of the frame's pixels as the floor to compare them with
// (tools/job_figures.sh gives each as a multiple of it). The video's share of a frame,
// converted and encoded as the main job does on its second thread, is measured beside them.
#include "drawn_cockpit.h"
#include "turbulence.h"
#include "video_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// The gauges at their native sizes, packed in rows.
job::PanelLayout native_rows(const job::PanelFile&, const job::PlacedPanel& placed) {
    constexpr int ROW_WIDTH = 2400;
    job::PanelLayout layout;
    int x = 0, y = 0, row_height = 0;
    for (const host::PlacedGauge* gauge : placed.gauges) {
        if (x + gauge->face_width > ROW_WIDTH) {
            x = 0;
            y += row_height;
            row_height = 0;
        }
        layout.spots.push_back({x, y, 0});
        x += gauge->face_width;
        layout.width = std::max(layout.width, x);
        row_height = std::max(row_height, gauge->face_height);
    }
    layout.height = y + row_height;
    return layout;
}

// The default panel's gauges in cruise, drawn whole once.
struct NativePanel {
    job::DrawnCockpit cockpit{GAUGE_DIR, job::read_panel_file(DEFAULT_PANEL), nullptr, native_rows};
    host::PanelHost& panel = cockpit.host();
    render::PanelRenderer& renderer = cockpit.renderer();

    NativePanel() {
        const std::pair<const char*, double> cruise[] = {
            {"VAR_AIRSPEED", 185},         {"VAR_INDICATED_ALTITUDE", 8500}, {"VAR_ATTITUDE_PITCH", 2},
            {"VAR_ATTITUDE_BANK", 12},     {"VAR_GYRO_HEADING", 75},         {"VAR_COMPASS_HEADING", 76},
            {"VAR_NAV1_COURSE", 90},       {"VAR_INSTRUMENT_POWER", 1},      {"VAR_ENG1_TORQUE", 0.82},
            {"VAR_ENG2_TORQUE", 0.8},      {"VAR_ENG1_ITT", 1350},           {"VAR_ENG2_ITT", 1340},
            {"VAR_ENG1_RPM", 1900},        {"VAR_ENG2_RPM", 1900},           {"VAR_ENG1_FUEL_FLOW", 420},
            {"VAR_ENG2_FUEL_FLOW", 415},   {"VAR_BARO_SETTING_MB", 1013.25}, {"VAR_ALTITUDE", 2600},
        };
        for (auto [name, value] : cruise) panel.sim().set(find_simvar(name)->id, value);
        panel.step(1.0);
        renderer.render(true);
    }
};

NativePanel& native_panel() {
    static NativePanel panel;
    return panel;
}

// Frames per second.
void count_frames(benchmark::State& state) {
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void full_frame(benchmark::State& state) {
    NativePanel& p = native_panel();
    for (auto _ : state) {
        p.panel.step(1.0 / host::TICKS_PER_SECOND);
        benchmark::DoNotOptimize(p.renderer.render(true));
    }
    count_frames(state);
    state.counters["pixels"] = double(p.renderer.width()) * p.renderer.height();
}

void unchanged_frame(benchmark::State& state) {
    NativePanel& p = native_panel();
    p.panel.update_all();
    p.renderer.render();
    for (auto _ : state) {
        p.panel.update_all(); // the same variables: every gauge looks as before
        benchmark::DoNotOptimize(p.renderer.render());
    }
    count_frames(state);
}

// Cruise in light turbulence: at every update every needle moves a little, and only the
// parts of the gauges that changed are drawn again.
void cruise_frame(benchmark::State& state) {
    NativePanel& p = native_panel();
    double seconds = 0;
    for (auto _ : state) {
        seconds += 1.0 / host::TICKS_PER_SECOND;
        for (const auto& [name, value] : cruise_at(seconds)) p.panel.sim().set(find_simvar(name)->id, value);
        p.panel.step(1.0 / host::TICKS_PER_SECOND);
        benchmark::DoNotOptimize(p.renderer.render());
    }
    count_frames(state);
}

// The video's side of a cruise frame: what was drawn of the panel's picture scaled and
// converted for the encoder, then encoded.
void video_frame(benchmark::State& state) {
    NativePanel& p = native_panel();
    job::VideoWriter video(p.renderer.width(), p.renderer.height(), {});
    std::vector<std::uint8_t> picture(video.picture_bytes());
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        seconds += 1.0 / host::TICKS_PER_SECOND;
        for (const auto& [name, value] : cruise_at(seconds)) p.panel.sim().set(find_simvar(name)->id, value);
        p.panel.step(1.0 / host::TICKS_PER_SECOND);
        const job::PanelPicture& drawn = job::picture_of(p.cockpit.frame(0, seconds));
        const std::vector<job::VideoPicture::Area> areas = job::drawn_areas_as<job::VideoPicture::Area>(drawn);
        state.ResumeTiming();
        video.convert(drawn.pixels, areas, picture);
        video.add_frame(picture);
    }
    count_frames(state);
    state.counters["video_width"] = video.width();
}

// The floor: the panel's pixels copied plainly.
void plain_copy(benchmark::State& state) {
    NativePanel& p = native_panel();
    cairo_surface_t* surface = p.renderer.surface();
    const std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * p.renderer.height();
    std::vector<unsigned char> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), cairo_image_surface_get_data(surface), bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(full_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(unchanged_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(cruise_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(video_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_copy)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
