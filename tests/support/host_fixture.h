// A panel host over the built gauges folder, for tests that drive modules as the
// simulator would.
#pragma once

#include "panel_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class HostTest : public ::testing::Test {
protected:
    host::PanelHost panel{GAUGE_DIR};

    static std::string module_path(const std::string& name) { return std::string(GAUGE_DIR) + "/" + name + host::MODULE_FILE_SUFFIX; }

    // Element state at a chain step; fails the test when there is none.
    static host::ElementState& at(host::PlacedGauge& gauge, int step) {
        host::ElementState* state = gauge.at_step(step);
        if (state == nullptr) throw std::out_of_range("no element at step " + std::to_string(step));
        return *state;
    }

    // The chain steps shown after the last draw, in chain order.
    static std::vector<int> shown_steps(host::PlacedGauge& gauge) {
        std::vector<int> shown;
        for (const host::ElementState& state : gauge.elements) {
            if (state.step >= 0 && state.visible) shown.push_back(state.step);
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // The chain steps the stored flags leave visible, in chain order: what the host shows
    // before the first draw.
    static std::vector<int> unhidden_steps(host::PlacedGauge& gauge) {
        std::vector<int> steps;
        for (const host::ElementState& state : gauge.elements) {
            if (state.step >= 0 && (state.element->image_flags & IMAGE_FLAG_HIDDEN) == 0) steps.push_back(state.step);
        }
        std::sort(steps.begin(), steps.end());
        return steps;
    }

    // Every face point lies in the region that says what the pointer meets there, or in
    // none where it meets nothing; regions do not overlap.
    void expect_regions_tell_every_point(host::PlacedGauge& gauge) {
        const std::vector<host::MouseRegion> regions = host::mouse_regions(gauge);
        for (int y = 0; y < gauge.face_height; ++y) {
            for (int x = 0; x < gauge.face_width; ++x) {
                const host::MouseRegion* found = nullptr;
                for (const host::MouseRegion& region : regions) {
                    if (x < region.x || y < region.y || x >= region.x + region.width || y >= region.y + region.height) continue;
                    ASSERT_EQ(found, nullptr) << gauge.name() << ": regions overlap at " << x << ", " << y;
                    found = &region;
                }
                const MouseRect* clicked = host::area_clicked_at(gauge, x, y);
                const u32 help = panel.help_at(gauge, x, y);
                ASSERT_EQ(found != nullptr, clicked != nullptr || help != 0) << gauge.name() << " at " << x << ", " << y;
                if (found == nullptr) continue;
                ASSERT_EQ(found->clicked, clicked) << gauge.name() << " at " << x << ", " << y;
                ASSERT_EQ(found->help_id, help) << gauge.name() << " at " << x << ", " << y;
                ASSERT_EQ(found->cursor, clicked != nullptr ? clicked->cursor : CURSOR_NONE);
            }
        }
    }

    void expect_no_faults() {
        for (const host::Fault& fault : panel.faults()) ADD_FAILURE() << fault.module << "!" << fault.gauge << ": " << fault.what;
    }
};
