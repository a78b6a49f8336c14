// The records' support code in isolation: a recording service table stands in for the
// host, and this program plays a two-gauge module.
#include "element_chain.h"
#include "numbers.h"
#include "panel_services.h"
#include "simvars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// ---- a two-gauge module for the lifecycle routines -----------------------------------

StaticElement second_face = {{ELEMENT_STATIC, 0x2000, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0}, {}};

// The first gauge's chain is declared root first, as the modules declare theirs.
extern ElementChain<3> first_chain;
// Root of the first chain; its next list is the chain's slot after element 0, and the extern
// declaration above lets this initializer take that address before first_chain is defined.
StaticElement first_face = {
    {ELEMENT_STATIC, 0x1000, 0, 0, 0, 0, 0, 0, nullptr, nullptr, first_chain.after(0), nullptr, 1, 0, 0}, {}};
// Reached one step from the root; its own flag 0x20 lets the chain cases check that bits other
// than the hidden flag stay.
IconElement second = {
    {ELEMENT_ICON, 0x1200, 0, 0, 0, 0, 0, 0, nullptr, nullptr, first_chain.after(1), nullptr, 0x20, 0, 0},
    {}, {}, 1, {}, nullptr};
// Last link: the cases that walk 3 or more steps from the root change no element, so the walk ends
// after this one.
IconElement third = {
    {ELEMENT_ICON, 0x1300, 0, 0, 0, 0, 0, 0, nullptr, nullptr, first_chain.after(2), nullptr, 0x10, 0, 0},
    {}, {}, 1, {}, nullptr};
// constinit makes the chain's initialization static, so the slots the headers above point at are
// in place before any dynamic initializer runs.
constinit ElementChain<3> first_chain = element_chain(first_face, second, third);

ElementHeader* second_slot[] = {&second_face.header};
// The first gauge takes its root list from the chain; the lifecycle test shows both gauges'
// routines pass this root.
GaugeHeader first_gauge = {
    GAUGE_VERSION_700, "first", first_chain.root_slot(), MODULE_LIFECYCLE, 0, 38, {}, nullptr, nullptr, {}};
GaugeHeader second_gauge = {GAUGE_VERSION_700, "second", second_slot, MODULE_LIFECYCLE, 0, 38, {}, nullptr, nullptr, {}};

// One recorded call: the table slot it came through, the root given and the argument, 0 for
// services that take none.
struct Call {
    int slot;
    ElementHeader* root;
    u32 argument;
};
std::vector<Call> calls;

// Each recorder returns 100 plus its slot, so a return value tells which table entry a routine
// went through: query, wired to slot 24, must return 124.
template <int Slot>
u32 GAUGE_CALL record_root(ElementHeader* root) {
    calls.push_back({Slot, root, 0});
    return 100 + Slot;
}
template <int Slot>
u32 GAUGE_CALL record_root_argument(ElementHeader* root, u32 argument) {
    calls.push_back({Slot, root, argument});
    return 100 + Slot;
}

// Fills only the seven entries the lifecycle routines are checked against; the value-initialized
// table leaves every other entry null.
PanelServices recording_services() {
    PanelServices table{};
    table.query_elements = record_root<24>;
    table.install_elements = record_root_argument<25>;
    table.initialize_elements = record_root<26>;
    table.update_elements = record_root<27>;
    table.generate_elements = record_root_argument<28>;
    table.draw_elements = record_root<29>;
    table.kill_elements = record_root<31>;
    return table;
}
PanelServices services = recording_services();

} // namespace

// Outside the anonymous namespace, so it has external linkage; its gauge list names both gauges
// and ends with a null entry.
LinkageRecord Linkage = {MODULE_ID, module_nothing, module_nothing, {}, {&first_gauge, &second_gauge, nullptr}};

TEST(LifecycleRoutines, PassTheFirstGaugesRootAndTheirArgumentUnchanged) {
    // Pointing the first import entry at the recording table before any routine runs makes every
    // call below land in a recorder.
    ImportTable.entries[0].pointer = &services;
    calls.clear();
    // Reached through the second gauge's header, as the host would for that gauge.
    const LifecycleRoutines& r = second_gauge.routines;
    EXPECT_EQ(r.query(), 124u);
    EXPECT_EQ(r.install(0xDEADBEEF), 125u);
    EXPECT_EQ(r.initialize(), 126u);
    EXPECT_EQ(r.update(), 127u);
    EXPECT_EQ(r.generate(0xFFFFFFFF), 128u);
    EXPECT_EQ(r.draw(), 129u);
    EXPECT_EQ(r.kill(), 131u);
    const std::vector<int> slots = {24, 25, 26, 27, 28, 29, 31};
    ASSERT_EQ(calls.size(), slots.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].slot, slots[i]);
        // Every call gets the first gauge's root, even though the routines were reached through
        // the second gauge's header.
        EXPECT_EQ(calls[i].root, &first_face.header) << "slot " << slots[i];
    }
    EXPECT_EQ(calls[1].argument, 0xDEADBEEFu);
    EXPECT_EQ(calls[4].argument, 0xFFFFFFFFu);
}

TEST(ImportTable, AsksForThePanelServicesAndEnds) {
    EXPECT_EQ(ImportTable.entries[0].id, 0x0Fu);
    EXPECT_EQ(ImportTable.entries[1].id, 0u);
    EXPECT_EQ(ImportTable.entries[1].pointer, nullptr);
}

// ---- chain helpers ---------------------------------------------------------------------

struct ChainCase {
    u32 steps;
    u32 bits;
    bool set;
    u32 face_flags, second_flags, third_flags;
};

class ChainHelpers : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainHelpers, ChangeOnlyTheElementReachedAndOnlyTheGivenBits) {
    const ChainCase& c = GetParam();
    // The elements are shared globals that earlier cases change, so each case starts from the same
    // flags.
    first_face.header.image_flags = 0x1;
    second.header.image_flags = 0x20;
    third.header.image_flags = 0x10 | IMAGE_FLAG_HIDDEN;
    (c.set ? set_chain_flags : clear_chain_flags)(&first_face.header, c.steps, c.bits);
    EXPECT_EQ(first_face.header.image_flags, c.face_flags);
    EXPECT_EQ(second.header.image_flags, c.second_flags);
    EXPECT_EQ(third.header.image_flags, c.third_flags);
}

// Steps count from the root: 1 reaches second, so setting the hidden bit gives it 0x20 |
// IMAGE_FLAG_HIDDEN; 3 and 0xFFFFFFFF walk past third and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, ChainHelpers,
    ::testing::Values(
        ChainCase{0, IMAGE_FLAG_HIDDEN, true, 0x1 | IMAGE_FLAG_HIDDEN, 0x20, 0x10 | IMAGE_FLAG_HIDDEN}, // step 0: the root
        ChainCase{1, IMAGE_FLAG_HIDDEN, true, 0x1, 0x20 | IMAGE_FLAG_HIDDEN, 0x10 | IMAGE_FLAG_HIDDEN},
        ChainCase{2, IMAGE_FLAG_HIDDEN, true, 0x1, 0x20, 0x10 | IMAGE_FLAG_HIDDEN},   // already set
        ChainCase{2, IMAGE_FLAG_HIDDEN, false, 0x1, 0x20, 0x10},                      // cleared, 0x10 kept
        ChainCase{1, IMAGE_FLAG_HIDDEN, false, 0x1, 0x20, 0x10 | IMAGE_FLAG_HIDDEN},  // already clear
        ChainCase{3, IMAGE_FLAG_HIDDEN, true, 0x1, 0x20, 0x10 | IMAGE_FLAG_HIDDEN},   // past the end
        ChainCase{3, IMAGE_FLAG_HIDDEN, false, 0x1, 0x20, 0x10 | IMAGE_FLAG_HIDDEN},
        ChainCase{0xFFFFFFFF, IMAGE_FLAG_HIDDEN, false, 0x1, 0x20, 0x10 | IMAGE_FLAG_HIDDEN}));

TEST(ChainHelpersWalk, StopsAtAnEmptyNextList) {
    // A next list whose only entry is null: one step from lone finds no element, so its flags stay
    // 0.
    ElementHeader* empty[] = {nullptr};
    IconElement lone = {{ELEMENT_ICON, 1, 0, 0, 0, 0, 0, 0, nullptr, nullptr, empty, nullptr, 0, 0, 0}, {}, {}, 1, {}, nullptr};
    set_chain_flags(&lone.header, 1, IMAGE_FLAG_HIDDEN);
    EXPECT_EQ(lone.header.image_flags, 0u);
}

// ---- truncation --------------------------------------------------------------------------

TEST(Truncation, TowardZeroAndDefinedForEveryDouble) {
    // Truncation drops the fraction toward zero; anything outside the i32 range, an infinity or
    // NaN gives INT32_MIN, so 2147483647.9 gives 2147483647 but 2147483648.0 gives INT32_MIN.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.9, 0}, {-0.5, 0}, {2147483647.0, 2147483647}, {2147483647.9, 2147483647},
        {-2147483648.0, INT32_MIN}, {-2147483648.9, INT32_MIN}, {2147483648.0, INT32_MIN}, {1e300, INT32_MIN},
        {-1e300, INT32_MIN}, {inf, INT32_MIN}, {-inf, INT32_MIN}, {std::nan(""), INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_to_i32(c.in), c.out) << c.in;
    // The unsigned reading of -1.0 is all ones, the bits of -1; -0.5 truncates to 0 first.
    EXPECT_EQ(truncate_to_u32(-1.0), 0xFFFFFFFFu);
    EXPECT_EQ(truncate_to_u32(-0.5), 0u);
}

TEST(ModuleVarReading, IntegerVariablesAreTheFirstFourBytes) {
    ModuleVar var{};
    var.value = 1.0; // a double 1.0 has zero low bytes
    EXPECT_EQ(module_var_i32(var), 0);
    // The integer 1 copied over the double puts 1 in the first four bytes on a little-endian
    // target, and the reading returns it.
    std::int64_t bits = 1;
    std::memcpy(&var.value, &bits, sizeof bits);
    EXPECT_EQ(module_var_i32(var), 1);
}

// ---- catalogue -------------------------------------------------------------------------

TEST(Catalogue, NamesIdsAndReadings) {
    ASSERT_NE(find_simvar(VAR_NAV1_TO_FROM), nullptr);
    EXPECT_EQ(find_simvar(VAR_NAV1_TO_FROM)->reading, SimVarReading::I32);
    EXPECT_EQ(find_simvar("VAR_ENG2_RPM")->id, 708u);
    for (u32 id : {278u, 279u, 285u, 288u, 43u}) EXPECT_EQ(find_simvar(id)->reading, SimVarReading::I32) << id;
    std::size_t integers = 0;
    for (const SimVarInfo& info : simvar_catalogue()) integers += info.reading == SimVarReading::I32;
    // Five integer entries in all, and the five ids listed above are each I32, so VAR_NAV1_TO_FROM
    // is one of them.
    EXPECT_EQ(integers, 5u);
    EXPECT_EQ(simvar_catalogue().size(), 41u);
    EXPECT_EQ(event_catalogue().size(), 9u);
    EXPECT_EQ(find_event("EVENT_HEADING_BUG_SET")->id, 0x101FAu);
    EXPECT_EQ(find_simvar(9999), nullptr);
}
