// A panel drawn a part at a time, only where its gauges changed, equals the panel drawn
// whole: the default flight's panel, second by second through the climb, the dusk, the
// failures and the approach. Smoothing a picture inside a small clip may round a channel a
// level or two otherwise; a part missed or drawn in the wrong place differs by far more.
#include "drawn_cockpit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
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
        const auto scenario = std::make_shared<const job::Scenario>(
            job::read_scenario(std::string(SOURCE_DIR) + "/host/scenarios/default_flight.txt"));
        // The cockpit's renderer draws in parts; a second one over the same gauges and
        // pictures draws everything every time.
        job::DrawnCockpit cockpit(GAUGE_DIR, file, scenario);
        render::PanelRenderer whole(cockpit.host(), cockpit.pictures(), cockpit.layout().width, cockpit.layout().height, file.background);
        job::lay_out(whole, cockpit.layout(), cockpit.placed());
        const double step = 1 / host::TICKS_PER_SECOND;
        int compared = 0;
        for (double time = 0; time < 260; time += step) {
            cockpit.feed_to(time);
            cockpit.step(step);
            if (time < 90 || std::fmod(time, 1.0) >= step) continue; // a frame a second from the climb on
            const job::PanelPicture& in_parts = job::picture_of(cockpit.frame(compared, time));
            whole.render(true);
            ASSERT_LE(largest_difference(in_parts.surface, whole.surface()), 3) << "at " << time << " s";
            ++compared;
        }
        EXPECT_GT(compared, 150);
        EXPECT_TRUE(cockpit.host().faults().empty());
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
}

} // namespace
