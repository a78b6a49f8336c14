// A panel drawn a part at a time, only where its gauges changed, equals the panel drawn
// whole: the default flight's panel, second by second through the climb, the dusk, the
// failures and the approach. Smoothing a picture inside a small clip may round a channel a
// level or two otherwise; a part missed or drawn in the wrong place differs by far more.
#include "panel_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The largest difference of any channel of any pixel.
int largest_difference(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int height = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
    if (height != cairo_image_surface_get_height(b) || stride != cairo_image_surface_get_stride(b)) return 255;
    const unsigned char *p = cairo_image_surface_get_data(a), *q = cairo_image_surface_get_data(b);
    int largest = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(height) * stride; ++i) largest = std::max(largest, std::abs(p[i] - q[i]));
    return largest;
}

TEST(PanelFrames, DrawingOnlyWhatChangedMatchesDrawingEverything) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string directory = (std::filesystem::temp_directory_path() / "panel-frames-XXXXXX").string();
    ASSERT_NE(::mkdtemp(directory.data()), nullptr);
    std::filesystem::current_path(directory);
    {
        const job::PanelFile file = job::read_panel_file(std::string(SOURCE_DIR) + "/host/panels/twin_turboprop.cfg");
        const job::Scenario scenario = job::read_scenario(std::string(SOURCE_DIR) + "/host/scenarios/default_flight.txt");
        host::PanelHost panel(GAUGE_DIR);
        const job::PlacedPanel placed = job::place_panel(panel, file);
        job::ScenarioPlayer player(scenario, panel);
        render::PictureCache pictures;
        render::PanelRenderer in_parts(panel, pictures, placed.width, placed.height, file.background);
        render::PanelRenderer whole(panel, pictures, placed.width, placed.height, file.background);
        job::lay_out(in_parts, file, placed);
        job::lay_out(whole, file, placed);
        const double step = 1 / host::TICKS_PER_SECOND;
        int compared = 0;
        for (double time = 0; time < 260; time += step) {
            player.advance_to(time);
            panel.step(step);
            if (time < 90 || std::fmod(time, 1.0) >= step) continue; // a frame a second from the climb on
            in_parts.render();
            whole.render(true);
            ASSERT_LE(largest_difference(in_parts.surface(), whole.surface()), 3) << "at " << time << " s";
            ++compared;
        }
        EXPECT_GT(compared, 150);
        EXPECT_TRUE(panel.faults().empty());
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
}

} // namespace
