// What every gauge of the default panel honours, whichever module it comes from: service
// codes it does not handle change nothing, wild simulation values and clicks all over its
// face cause no fault, the panel lights show its lit copies, and nothing it published
// outlives it. The gauges are those the panel file lists, read with the host's reader.
#include "host_fixture.h"
#include "panel_file.h"
#include "platform_echo.h"

#include "simvars.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

#if !defined(_WIN32)
#include "platform_control.h"
#endif

namespace job {
// Names the gauge in the tests' messages.
void PrintTo(const PanelGaugeLine& line, std::ostream* out) { *out << line.module_and_gauge; }
} // namespace job

namespace {

using Steps = std::vector<int>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// ---- what the gauges of the panel are known for ---------------------------------------

// Gauges that publish a cell at install and withdraw it at kill; every other gauge acts
// on the update service alone.
const std::set<std::string> PUBLISHING_GAUGES = {"Brevolin!asi", "Tavonne!mvx3"};

// The cells gauges publish for other gauges to write, with their sizes in words.
const std::map<std::string, int> PUBLISHED_CELLS = {{"cb_exists2", 5}, {"radalt_adi", 1}};

// Which lights value shows a gauge's lit copies.
enum class LightsRule {
    NO_LIT_COPIES, // the lights change nothing shown
    ANY_NON_ZERO,  // NaN counts as on
    EXACTLY_ONE,
};

// The chain steps a gauge shows as stored (before its first update), lit and unlit.
// Empty lists: the views are not pinned, only that the lights switch between two.
struct LitCopies {
    LightsRule rule = LightsRule::NO_LIT_COPIES;
    Steps stored, lit, unlit;
    // False where a part follows a rule of its own (the situation indicator's TO/FROM
    // sprite lights at any non-zero value): lights other than 0 and 1 are then left to
    // the gauge's own tests.
    bool one_rule = true;
};

const std::map<std::string, LitCopies> LIT_COPIES = {
    {"Quistral!magrel", {LightsRule::ANY_NON_ZERO, {0, 1, 2, 3}, {0, 1, 2}, {0, 3}}},
    {"Brevolin!clock", {LightsRule::ANY_NON_ZERO, {0, 2, 4, 6, 8}, {0, 1, 3, 5, 7}, {0, 2, 4, 6, 8}}},
    {"Brevolin!attitude", {LightsRule::ANY_NON_ZERO, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 7}, {0, 4, 5, 6, 7}}},
    {"Brevolin!asi",
     {LightsRule::EXACTLY_ONE, {0, 1, 3, 5, 7, 9, 11, 13, 15, 17}, {0, 1, 2, 4, 6, 8, 16}, {0, 3, 5, 7, 9, 17}}},
    {"Brevolin!alt",
     {LightsRule::ANY_NON_ZERO,
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
      {0, 1, 3, 5, 7, 9, 11, 13},
      {0, 2, 4, 6, 8, 10, 12, 14}}},
    {"Brevolin!vsi", {LightsRule::ANY_NON_ZERO, {0, 1, 2, 3}, {0, 1, 2}, {0, 3}}},
    {"Tavonne!mvx3", {LightsRule::EXACTLY_ONE, {}, {}, {}}},
    {"Ilvarra!pln6", {LightsRule::EXACTLY_ONE, {}, {}, {}, false}},
};

bool lit_by(LightsRule rule, double lights) {
    switch (rule) {
    case LightsRule::NO_LIT_COPIES: return false;
    case LightsRule::ANY_NON_ZERO: return lights != 0.0;
    case LightsRule::EXACTLY_ONE: return lights == 1.0;
    }
    return false;
}

std::vector<job::PanelGaugeLine> panel_gauges() { return job::read_panel_file(DEFAULT_PANEL).gauges; }

// ---- the surroundings of each test -----------------------------------------------------

// An empty folder of its own as the current directory: gauges keep settings and find
// their sounds there. Message boxes are answered at once.
class FreshFolder {
public:
    FreshFolder() {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() / ("gauge-contract-" + std::to_string(random()));
        std::filesystem::create_directories(folder_ / "Aircraft");
        std::filesystem::current_path(folder_);
    }
    ~FreshFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path folder_;
    std::ostringstream told_;
    host::PlatformEcho echo_{told_};
};

// What the gauge shows and holds, element by element.
struct ElementSnapshot {
    u32 image_flags;
    bool visible;
    double value;
    std::string text;
    bool operator==(const ElementSnapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ElementSnapshot& e) {
    return out << "{flags " << e.image_flags << (e.visible ? ", shown" : ", hidden") << ", value " << e.value << ", \""
               << e.text << "\"}";
}

// The folder comes first so that it outlives the panel: the gauges' kill routines may
// still write there.
class GaugeContractTest : public FreshFolder, public HostTest, public ::testing::WithParamInterface<job::PanelGaugeLine> {
protected:
    const std::string& name() const { return GetParam().module_and_gauge; }

    static std::vector<ElementSnapshot> snapshot(const host::PlacedGauge& gauge) {
        std::vector<ElementSnapshot> elements;
        for (const host::ElementState& state : gauge.elements) {
            elements.push_back({state.element->image_flags, state.visible, state.value, state.text.data()});
        }
        return elements;
    }

    // Every panel gauge, as the panel file places them; the gauge under test among them.
    host::PlacedGauge& place_the_panel() {
        host::PlacedGauge* tested = nullptr;
        for (const job::PanelGaugeLine& line : panel_gauges()) {
            host::PlacedGauge& placed = panel.place(line.module_and_gauge);
            if (line.line == GetParam().line) tested = &placed;
        }
        return *tested;
    }

    // Fills every word of every published cell, as gauges elsewhere on the panel may.
    void write_published_cells(u32 word) {
        for (const auto& [cell_name, words] : PUBLISHED_CELLS) {
            auto* cell = static_cast<u32*>(panel.sim().named(cell_name));
            if (cell != nullptr) std::fill(cell, cell + words, word);
        }
    }

    // Clicks the middle of the face and all over it, a point every CLICK_SPACING pixels.
    void click_everywhere(host::PlacedGauge& gauge) {
        constexpr int CLICK_SPACING = 16;
        panel.click(gauge, gauge.face_width / 2, gauge.face_height / 2);
        for (int y = CLICK_SPACING / 2; y < gauge.face_height; y += CLICK_SPACING) {
            for (int x = CLICK_SPACING / 2; x < gauge.face_width; x += CLICK_SPACING) panel.click(gauge, x, y);
        }
    }
};

// Every service code but install, update and kill is ignored: nothing shown or held
// changes, nothing is published, though an update would now switch the lit copies. Gauges
// that publish nothing ignore install and kill too.
TEST_P(GaugeContractTest, ServiceCodesItDoesNotHandleChangeNothing) {
    host::PlacedGauge& gauge = panel.place(name());
    panel.sim().set(VAR_PANEL_LIGHTS, 1.0);
    panel.update(gauge);
    panel.sim().set(VAR_PANEL_LIGHTS, 0.0);
    const std::vector<ElementSnapshot> before = snapshot(gauge);
    const std::size_t published = panel.sim().named_count();
    std::set<u32> handled = {SERVICE_UPDATE};
    if (PUBLISHING_GAUGES.contains(name())) handled.insert({SERVICE_INSTALL, SERVICE_KILL});
    std::vector<u32> codes = {0xFFFFFFFFu};
    for (u32 code = 0; code < 64; ++code) codes.push_back(code);
    for (u32 code : codes) {
        if (handled.contains(code)) continue;
        panel.call_gauge_callback(gauge, code, 0);
        EXPECT_EQ(snapshot(gauge), before) << "service " << code;
        EXPECT_EQ(panel.sim().named_count(), published) << "service " << code;
    }
    expect_no_faults();
}

// Values no instrument should see, in every variable, as the host converts them and as
// raw fields; every word of the published cells at 0, 2 and 3 (the failure modes a switch
// word selects) and all ones; clicks all over the face. The gauge keeps running among the
// others of the panel, the host records no fault and every readout stays a terminated
// text within its buffer.
TEST_P(GaugeContractTest, WildSimulationValuesAndClicksCauseNoFault) {
    host::PlacedGauge& gauge = place_the_panel();
    ASSERT_GT(gauge.face_width, 0); // or no click would land
    const double wild[] = {NaN,      INF,    -INF,         1e300,        -1e300,       -0.0,
                           4.9e-324, 1e-300, 2147483648.0, 4294967296.0, -2147483649.0};
    for (u32 word : {0u, 2u, 3u, 0xFFFFFFFFu}) {
        write_published_cells(word);
        for (double value : wild) {
            for (bool raw : {false, true}) {
                for (u32 id = 0; id <= host::MAX_VARIABLE_ID; ++id) {
                    if (raw) panel.sim().set_raw(id, value);
                    else panel.sim().set(id, value);
                }
                click_everywhere(gauge);
                panel.update(gauge);
                panel.update(gauge);
                for (const host::ElementState& state : gauge.elements) {
                    EXPECT_LT(strnlen(state.text.data(), state.text.size()), state.text.size())
                        << "cell word " << word << ", value " << value << (raw ? " as a raw field" : "");
                }
            }
        }
    }
    expect_no_faults();
}

// What a page shows under the pointer (its regions) is what a click and the help do at
// every point of the face, once the gauge is running.
TEST_P(GaugeContractTest, MouseRegionsTellWhatEveryPointMeets) {
    host::PlacedGauge& gauge = place_the_panel();
    panel.update(gauge);
    expect_regions_tell_every_point(gauge);
}

// The lit copies show exactly while the lights count as on, by the gauge's rule, and the
// unlit ones again as soon as they are off; a value is lit or unlit, never a third view.
TEST_P(GaugeContractTest, PanelLightsShowTheLitCopies) {
    const auto known = LIT_COPIES.find(name());
    const LitCopies copies = known != LIT_COPIES.end() ? known->second : LitCopies{};
    host::PlacedGauge& gauge = panel.place(name());
    if (!copies.stored.empty()) {
        EXPECT_EQ(unhidden_steps(gauge), copies.stored);
    }
    panel.sim().set(VAR_PANEL_LIGHTS, 1.0);
    panel.update(gauge);
    const Steps lit = shown_steps(gauge);
    panel.sim().set(VAR_PANEL_LIGHTS, 0.0);
    panel.update(gauge);
    const Steps unlit = shown_steps(gauge);
    if (copies.rule == LightsRule::NO_LIT_COPIES) {
        EXPECT_EQ(lit, unlit);
    } else {
        EXPECT_NE(lit, unlit);
    }
    if (!copies.lit.empty()) {
        EXPECT_EQ(lit, copies.lit);
    }
    if (!copies.unlit.empty()) {
        EXPECT_EQ(unlit, copies.unlit);
    }
    for (double lights : {0.0, 1.0, 0.0, 2.0, -1.0, 0.5, -0.0, -3.0, 0.25, -0.5, NaN, 1e300, 0.0}) {
        if (!copies.one_rule && lights != 0.0 && lights != 1.0) continue;
        panel.sim().set(VAR_PANEL_LIGHTS, lights);
        panel.update(gauge);
        EXPECT_EQ(shown_steps(gauge), lit_by(copies.rule, lights) ? lit : unlit) << "lights " << lights;
    }
    expect_no_faults();
}

// Taken off the panel the gauge leaves no named cell behind, nor does its module once
// unloaded; nothing it opened of the platform stays open.
TEST_P(GaugeContractTest, NothingStaysPublishedAfterRemovalAndUnload) {
    host::PlacedGauge& gauge = panel.place(name());
    host::LoadedModule& module = *gauge.module;
    for (double lights : {0.0, 1.0}) {
        panel.sim().set(VAR_PANEL_LIGHTS, lights);
        panel.update(gauge);
    }
    panel.remove(gauge);
    EXPECT_EQ(panel.sim().named_count(), 0u);
    panel.unload_module(module);
    EXPECT_EQ(panel.sim().named_count(), 0u);
#if !defined(_WIN32)
    EXPECT_EQ(platform::open_objects().total(), 0u);
#endif
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(DefaultPanel, GaugeContractTest, ::testing::ValuesIn(panel_gauges()),
                         [](const ::testing::TestParamInfo<job::PanelGaugeLine>& info) {
                             std::string test_name = info.param.module_and_gauge;
                             std::replace(test_name.begin(), test_name.end(), '!', '_');
                             return test_name;
                         });

} // namespace
