// The module as a whole: its gauge list, each gauge's chain and mouse areas as the host
// sees them, and the first gauge's root slot.
#include "brevolin_fixture.h"

#include <cstring>

namespace {

TEST_F(BrevolinTest, ListsItsFiveGaugesInOrderWithOneSetOfLifecycleRoutines) {
    const char* names[] = {"vsi", "asi", "alt", "clock", "attitude"};
    const auto& gauges = module.records.gauges;
    // ASSERT stops here, so a wrong count never indexes names out of range.
    ASSERT_EQ(gauges.size(), std::size(names));
    // Packed records: fields are copied out before they are compared.
    const ModuleRoutine init = module.records.linkage->module_init;
    const ModuleRoutine deinit = module.records.linkage->module_deinit;
    // Both lifecycle entries must be the same routine.
    EXPECT_EQ(init, deinit);
    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const GaugeHeader& header = *gauges[i].header;
        // Copied out like init and deinit before it is compared with nullptr.
        const GaugeCallback callback = header.callback;
        EXPECT_EQ(gauges[i].name, names[i]);
        EXPECT_EQ(header.version, GAUGE_VERSION_700);
        EXPECT_EQ(header.default_size_mm, 38u);
        EXPECT_NE(callback, nullptr);
        // The routines block of every gauge is compared byte for byte with the first gauge's, so
        // all five must share one set; the gauge name is streamed on a mismatch.
        EXPECT_EQ(std::memcmp(&header.routines, &gauges[0].header->routines, sizeof header.routines), 0) << names[i];
    }
}

TEST_F(BrevolinTest, TheFirstRootSlotIsFollowedByTheNextGaugesNameNotANull) {
    ElementHeader** const vsi_slot = module.records.gauges[0].header->root_slot;
    const char* const asi_name = module.records.gauges[1].header->name;
    // One pointer past the vsi root slot; the assertions below require that these bytes are the
    // text "asi" and not a null terminator entry.
    const char* after_slot = reinterpret_cast<const char*>(vsi_slot + 1);
    void* word_after_slot = nullptr;
    // Copying the bytes reads the name's first characters as one pointer-sized word, which must be
    // non-null.
    std::memcpy(&word_after_slot, after_slot, sizeof word_after_slot);
    EXPECT_NE(word_after_slot, nullptr);
    EXPECT_STREQ(after_slot, "asi");
    // Pointer comparison: the asi header's name must start exactly at the byte after the vsi slot.
    EXPECT_EQ(asi_name, after_slot);
    // The host reads the one slot: the gauge places, updates and shows its own face.
    host::PlacedGauge& placed = place("vsi");
    update(placed);
    // The host reads only that one slot: after an update the first chain element is the element
    // the slot points to.
    EXPECT_EQ(at(placed, 0).element, *vsi_slot);
    // Five elements, matching the vsi chain in the layout table below.
    EXPECT_EQ(placed.elements.size(), 5u);
    expect_no_faults();
}

// One element of a chain as declared: kind, bitmap, position, stored image flags and the
// failure records ("key/action" pairs).
struct ChainEntry {
    // Compared with the element's kind; moving and sprite kinds also require the bitmap after this
    // one.
    ElementKind kind;
    u32 bitmap;
    int x, y;
    u32 flags;
    // Expected failure_text output, such as "20/2,3/1"; an empty string means no records.
    const char* failures;
};

struct GaugeLayout {
    const char* gauge;
    int face_width, face_height;
    std::vector<ChainEntry> chain;
};

// Walks the records until a null pointer or a zero key: records {20,2}, {3,1}, {0,...} give
// "20/2,3/1", and a null list or a first key of 0 gives "".
std::string failure_text(const FailureRecord* record) {
    std::string text;
    for (; record != nullptr && record->key != 0; ++record) {
        if (!text.empty()) text += ",";
        text += std::to_string(record->key) + "/" + std::to_string(record->action);
    }
    return text;
}

class BrevolinLayoutTest : public BrevolinTest, public ::testing::WithParamInterface<GaugeLayout> {};

TEST_P(BrevolinLayoutTest, ChainMatchesTheInstrumentsArtworkAndFailures) {
    const GaugeLayout& layout = GetParam();
    host::PlacedGauge& gauge = place(layout.gauge);
    // ASSERT keeps the loop below from indexing past a chain shorter than expected.
    ASSERT_EQ(gauge.elements.size(), layout.chain.size());
    EXPECT_EQ(gauge.face_width, layout.face_width);
    EXPECT_EQ(gauge.face_height, layout.face_height);
    for (std::size_t step = 0; step < layout.chain.size(); ++step) {
        const ChainEntry& expected = layout.chain[step];
        // The loop index is both the position in the expected chain and the host's chain step.
        const ElementHeader& element = *at(gauge, static_cast<int>(step)).element;
        EXPECT_EQ(element.kind, expected.kind) << "step " << step;
        EXPECT_EQ(element.bitmap_id, expected.bitmap) << "step " << step;
        EXPECT_EQ(element.position_x, expected.x) << "step " << step;
        EXPECT_EQ(element.position_y, expected.y) << "step " << step;
        EXPECT_EQ(element.image_flags, expected.flags) << "step " << step;
        EXPECT_EQ(failure_text(element.failures), expected.failures) << "step " << step;
        // String elements use BITMAP_NONE and have no picture to check.
        if (expected.bitmap != BITMAP_NONE) {
            EXPECT_NE(panel.picture(module, expected.bitmap), nullptr) << "step " << step;
        }
        // The host draws strips and textures through the bitmap after them.
        if (expected.kind == ELEMENT_MOVING || expected.kind == ELEMENT_SPRITE) {
            // A moving or sprite element needs a second picture: the alt digit strip at 0x1140
            // also requires 0x1141.
            EXPECT_NE(panel.picture(module, expected.bitmap + 1), nullptr) << "step " << step;
        }
    }
    expect_no_faults();
}

// One-letter aliases keep the element kinds in the layout tables narrow.
constexpr auto S = ELEMENT_STATIC, N = ELEMENT_NEEDLE, T = ELEMENT_STRING, I = ELEMENT_ICON, M = ELEMENT_MOVING,
               P = ELEMENT_SPRITE;

// The asi chain has 18 entries: face and overlay, then eight lit and unlit needle pairs (needle,
// three bug pairs in each of two bitmaps, and the maximum-speed pointer). The name generator
// labels each instance by its gauge.
INSTANTIATE_TEST_SUITE_P(
    Gauges, BrevolinLayoutTest,
    ::testing::Values(
        GaugeLayout{"vsi", 322, 322,
                    {{S, 0x1000, 0, 0, 0x3, "20/2"}, {I, 0x1010, 26, 28, 0x4003, "20/2"},
                     {N, 0x1020, 161, 161, 0x4083, "20/2"}, {N, 0x1020, 161, 161, 0x83, "20/2"},
                     {I, 0x1030, 26, 28, 0x40000003, ""}}},
        GaugeLayout{"asi", 322, 322,
                    {{S, 0x1040, 0, 0, 0x3, ""}, {I, 0x1050, 25, 27, 0x4003, ""},
                     {N, 0x1060, 161, 162, 0x40004003, "20/2"}, {N, 0x1060, 161, 162, 0x3, "20/2"},
                     {N, 0x1070, 161, 162, 0x40004003, ""}, {N, 0x1070, 161, 162, 0x3, ""},
                     {N, 0x1070, 161, 162, 0x40004003, ""}, {N, 0x1070, 161, 162, 0x3, ""},
                     {N, 0x1070, 161, 162, 0x40004003, ""}, {N, 0x1070, 161, 162, 0x3, ""},
                     {N, 0x1080, 161, 162, 0x40004003, ""}, {N, 0x1080, 161, 162, 0x3, ""},
                     {N, 0x1080, 161, 162, 0x40004003, ""}, {N, 0x1080, 161, 162, 0x3, ""},
                     {N, 0x1080, 161, 162, 0x40004003, ""}, {N, 0x1080, 161, 162, 0x3, ""},
                     {N, 0x1090, 161, 162, 0x40004083, ""}, {N, 0x1090, 161, 162, 0x83, ""}}},
        GaugeLayout{"alt", 280, 280,
                    {{S, 0x1100, 0, 0, 0x3, ""}, {I, 0x1120, 32, 30, 0x4003, ""}, {I, 0x1120, 32, 30, 0x3, ""},
                     {M, 0x1140, 102, 76, 0x4003, "20/2,3/1"}, {M, 0x1140, 102, 76, 0x3, "20/2,3/1"},
                     {M, 0x1130, 119, 76, 0x4003, "20/2,3/1"}, {M, 0x1130, 119, 76, 0x3, "20/2,3/1"},
                     {M, 0x1150, 144, 70, 0x4003, "20/2,3/1"}, {M, 0x1150, 144, 70, 0x3, "20/2,3/1"},
                     {T, BITMAP_NONE, 84, 169, 0x4002, ""}, {T, BITMAP_NONE, 84, 169, 0x2, ""},
                     {T, BITMAP_NONE, 158, 169, 0x4002, ""}, {T, BITMAP_NONE, 158, 169, 0x2, ""},
                     {N, 0x1110, 139, 138, 0x4083, "20/2,3/1"}, {N, 0x1110, 139, 138, 0x83, "20/2,3/1"}}},
        GaugeLayout{"clock", 311, 311,
                    {{S, 0x1160, 0, 0, 0x1, ""}, {I, 0x1200, 0, 0, 0x40004003, ""}, {I, 0x1200, 0, 0, 0x3, ""},
                     {N, 0x1170, 154, 153, 0x40004083, "20/2"}, {N, 0x1170, 154, 153, 0x83, "20/2"},
                     {N, 0x1180, 154, 153, 0x40004083, "20/2"}, {N, 0x1180, 154, 153, 0x83, "20/2"},
                     {N, 0x1190, 154, 153, 0x40004083, "20/2"}, {N, 0x1190, 154, 153, 0x83, "20/2"}}},
        GaugeLayout{"attitude", 280, 280,
                    {{S, 0x1210, 0, 0, 0x3, ""}, {P, 0x1240, 49, 49, 0x4003, "4/1,8/1"},
                     {P, 0x1250, 49, 49, 0x4003, "4/1,8/1"}, {I, 0x1230, 49, 49, 0x4003, ""},
                     {P, 0x1240, 49, 49, 0x3, "4/1,8/1"}, {P, 0x1250, 49, 49, 0x3, "4/1,8/1"},
                     {I, 0x1230, 49, 49, 0x3, ""}, {N, 0x1220, 236, 239, 0x83, ""}}}),
    [](const ::testing::TestParamInfo<GaugeLayout>& info) { return std::string(info.param.gauge); });

} // namespace
