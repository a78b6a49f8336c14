// Panel files, scenarios, the animation writer and the whole job, on the fixture module.
#include "render_fixture.h"

#include "fixture_probe.h"
#include "panel_flight.h"
#include "panel_job.h"
#include "platform_control.h"
#include "png_writer.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Splits on '\n' and drops the newline. A final piece without a newline becomes the last line,
// while a trailing '\n' adds no empty line. A '\r' stays in its line, and blank lines stay as
// empty strings, so line numbers match the text: "a\n\nb" gives "a", "", "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Returns what() of a FileError, or "(no error)" when parse returns normally. Any other exception
// escapes and fails the test.
template <typename Parse>
std::string error_of(Parse parse) {
    try {
        parse();
    } catch (const job::FileError& error) {
        return error.what();
    }
    return "(no error)";
}

// The text covers a "//" comment line, other sections that are skipped, a header written in
// capitals, a '\r' ending, a ';' trailing comment and an unknown key (position).
TEST(PanelFile, ReadsTheMainWindowAndIgnoresTheRest) {
    const job::PanelFile panel = job::parse_panel_file("p.cfg", lines_of("// a panel\n"
                                                                         "[Window Titles]\nWindow00=Main\n"
                                                                         "[Window01]\ngauge00=Other!thing, 1, 2\n"
                                                                         "[WINDOW00]\r\nsize_mm=640, 480\n"
                                                                         "background_color=1,2,3 ; dark\n"
                                                                         "position=0\n"
                                                                         "gauge00=engine!ITT1_Indicator, 20, 30, 150\n"
                                                                         "gauge01=Fixture!alpha,5,6\n"));
    // size_mm is taken as given: 640 and 480 come through unchanged as width and height.
    EXPECT_EQ(panel.width, 640);
    EXPECT_EQ(panel.height, 480);
    // The three components are packed as 0xRRGGBB, so 1,2,3 becomes 0x010203.
    EXPECT_EQ(panel.background, 0x010203u);
    ASSERT_EQ(panel.gauges.size(), 2u);
    EXPECT_EQ(panel.gauges[0].module_and_gauge, "engine!ITT1_Indicator");
    EXPECT_EQ(panel.gauges[0].x, 20);
    EXPECT_EQ(panel.gauges[0].y, 30);
    EXPECT_EQ(panel.gauges[0].width, 150);
    EXPECT_EQ(panel.gauges[0].line, 10);
    // A gauge line without a fourth field reads as width 0.
    EXPECT_EQ(panel.gauges[1].width, 0);
}

struct BadText {
    const char* text;
    const char* message; // what the error says, after "file:line: "
};

class BadPanelFile : public ::testing::TestWithParam<BadText> {};

TEST_P(BadPanelFile, NamesFileLineAndProblem) {
    EXPECT_THAT(error_of([&] { job::parse_panel_file("p.cfg", lines_of(GetParam().text)); }), HasSubstr(GetParam().message));
}

// Overflow (99999999999 does not fit an int), a zero width and a negative position are refused
// like malformed fields. The last two problems concern the whole file, so their messages carry no
// line number.
INSTANTIATE_TEST_SUITE_P(
    Problems, BadPanelFile,
    ::testing::Values(BadText{"[Window00\ngauge00=a!b,1,2", "p.cfg:1: section header \"[Window00\" has no closing bracket"},
                      BadText{"[Window00]\njust words", "p.cfg:2: \"just words\" is neither"},
                      BadText{"gauge00=a!b,1,2", "p.cfg:1: \"gauge00=a!b,1,2\" stands before any [section]"},
                      BadText{"[Window00]\ngauge00=ab,1,2", "p.cfg:2: \"ab\" is not of the form module!gauge"},
                      BadText{"[Window00]\ngauge00=a!b,1", "p.cfg:2: gauge00 takes module!gauge, x, y[, width]"},
                      BadText{"[Window00]\ngauge00=a!b,x,2", "p.cfg:2: the position of a!b"},
                      BadText{"[Window00]\ngauge00=a!b,1,2,0", "p.cfg:2: the width of a!b"},
                      BadText{"[Window00]\ngauge00=a!b,-1,2", "p.cfg:2: the position of a!b"},
                      BadText{"[Window00]\nsize_mm=10", "p.cfg:2: size_mm takes width,height"},
                      BadText{"[Window00]\nsize_mm=99999999999,3", "p.cfg:2: size_mm takes width,height"},
                      BadText{"[Window00]\nbackground_color=1,2,300", "p.cfg:2: background_color takes red,green,blue"},
                      BadText{"[Window00]\ngauge00=a!b,1,2\n[Window00]", "p.cfg:3: a second [Window00] section"},
                      BadText{"[Window01]\ngauge00=a!b,1,2", "p.cfg: has no [Window00] section"},
                      BadText{"[Window00]\nsize_mm=10,10", "p.cfg: places no gauge in [Window00]"}));

TEST(PanelFile, MissingFileIsNamed) {
    EXPECT_THAT(error_of([] { job::read_panel_file("/nonexistent/panel.cfg"); }), HasSubstr("/nonexistent/panel.cfg: cannot be opened"));
}

// The actions are written as fail, key, click but are expected sorted by time (key at 2, click at
// 3, fail at 5). The set and ramp keys of VAR_AIRSPEED land together in its key list.
TEST(Scenario, ReadsKeysAndActionsInTimeOrder) {
    const job::Scenario scenario = job::parse_scenario("s.txt", lines_of("duration 20  # seconds\n"
                                                                         "frame_rate 4\n"
                                                                         "0 set VAR_AIRSPEED 0\n"
                                                                         "10 ramp VAR_AIRSPEED 100\n"
                                                                         "5 fail 20 on\n"
                                                                         "2 key EVENT_HEADING_BUG_SET 270\n"
                                                                         "3 click Fixture!alpha 15 20\n"));
    EXPECT_EQ(scenario.duration, 20);
    EXPECT_EQ(scenario.frame_rate, 4);
    ASSERT_EQ(scenario.variables.at(VAR_AIRSPEED).size(), 2u);
    ASSERT_EQ(scenario.actions.size(), 3u);
    EXPECT_EQ(scenario.actions[0].kind, job::ScenarioAction::KEY_EVENT);
    EXPECT_EQ(scenario.actions[0].id, EVENT_HEADING_BUG_SET);
    EXPECT_EQ(scenario.actions[0].value, 270u);
    EXPECT_EQ(scenario.actions[1].kind, job::ScenarioAction::CLICK);
    EXPECT_EQ(scenario.actions[1].x, 15);
    EXPECT_EQ(scenario.actions[2].kind, job::ScenarioAction::FAILURE);
    EXPECT_TRUE(scenario.actions[2].on);
}

class BadScenario : public ::testing::TestWithParam<BadText> {};

TEST_P(BadScenario, NamesFileLineAndProblem) {
    EXPECT_THAT(error_of([&] { job::parse_scenario("s.txt", lines_of(GetParam().text)); }), HasSubstr(GetParam().message));
}

// A file without a duration line is refused as a whole. The frame rate tops out at 60. Trailing
// text after a number ("12abc") and negative event values or click counts are refused, and the
// offending token is quoted.
INSTANTIATE_TEST_SUITE_P(
    Problems, BadScenario,
    ::testing::Values(BadText{"0 set VAR_AIRSPEED 1", "s.txt: has no duration line"},
                      BadText{"duration 0", "s.txt:1: the duration must lie in (0, 86400] seconds"},
                      BadText{"duration 5\nframe_rate 100", "s.txt:2: the frame rate must lie in (0, 60]"},
                      BadText{"duration 5\nsoon set VAR_AIRSPEED 1", "s.txt:2: the time (or a duration/frame_rate line) is missing or not a number"},
                      BadText{"duration 5\n-1 set VAR_AIRSPEED 1", "s.txt:2: the time must not be negative"},
                      BadText{"duration 5\n1", "s.txt:2: a time needs a command"},
                      BadText{"duration 5\n1 set VAR_NOTHING 1", "s.txt:2: unknown variable \"VAR_NOTHING\""},
                      BadText{"duration 5\n1 set VAR_AIRSPEED nan", "s.txt:2: the value is missing or not a number"},
                      BadText{"duration 5\n1 set VAR_AIRSPEED", "s.txt:2: expected \"TIME set|ramp VARIABLE VALUE\""},
                      BadText{"duration 5\n1 ramp VAR_AIRSPEED 3", "s.txt:2: the first key of VAR_AIRSPEED must be a set"},
                      BadText{"duration 5\n2 set VAR_AIRSPEED 1\n1 set VAR_AIRSPEED 2", "s.txt:3: keys of VAR_AIRSPEED must come in time order"},
                      BadText{"duration 5\n1 key EVENT_NOTHING 0", "s.txt:2: unknown event \"EVENT_NOTHING\""},
                      BadText{"duration 5\n1 key EVENT_HEADING_BUG_SET -4", "s.txt:2: the event value must be a whole number"},
                      BadText{"duration 5\n1 click a!b 1", "s.txt:2: expected \"TIME click MODULE!GAUGE X Y [TIMES]\""},
                      BadText{"duration 5\n1 click a!b 1 2 0", "s.txt:2: a click repeats 1 to 1000 times"},
                      BadText{"duration 5\n1 click a!b 1 y", "s.txt:2: the click point must be two whole numbers"},
                      BadText{"duration 5\n1 fail 20 maybe", "s.txt:2: a failure is switched \"on\" or \"off\""},
                      BadText{"duration 5\n1 fail x on", "s.txt:2: the failure key must be a whole number from 1, not \"x\""},
                      BadText{"duration 5\n1 fail -3 on", "s.txt:2: the failure key must be a whole number from 1, not \"-3\""},
                      BadText{"duration 5\n1 set VAR_AIRSPEED 12abc", "s.txt:2: the value is missing or not a number: \"12abc\""},
                      BadText{"duration 5\n1 click a!b 1 2 -4", "s.txt:2: a click repeats 1 to 1000 times, not \"-4\""},
                      BadText{"duration 5\n1 jump VAR_AIRSPEED 1", "s.txt:2: unknown command \"jump\""}));

struct ValueCase {
    double time;
    double value;
};

class VariableKeys : public ::testing::TestWithParam<ValueCase> {};

// set 10 at 2, ramp to 30 at 4, set 5 at 6, ramp to 5 at 8 (ramping from 5): even
// movement only towards ramp keys, jumps at set keys, the last value held afterwards.
TEST_P(VariableKeys, ValueFollowsSetsAndRamps) {
    // Worked values: at 3 the value lies halfway from set 10 at 2 to ramp 30 at 4, giving 20. At
    // 5.9 it holds 30, because the next key at 6 is a set, not a ramp. At 7 it lies halfway from 5
    // to 15, giving 10. Before the first key (1.9) it is NaN.
    const std::vector<job::VariableKey> keys = {{2, 10, false, 1}, {4, 30, true, 2}, {6, 5, false, 3}, {8, 15, true, 4}};
    const double value = job::value_at(keys, GetParam().time);
    // NaN never equals itself, so NaN cases need their own check.
    if (std::isnan(GetParam().value)) EXPECT_TRUE(std::isnan(value));
    else EXPECT_DOUBLE_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Times, VariableKeys,
                         ::testing::Values(ValueCase{1.9, std::numeric_limits<double>::quiet_NaN()}, ValueCase{2, 10},
                                           ValueCase{3, 20}, ValueCase{4, 30}, ValueCase{5.9, 30}, ValueCase{6, 5},
                                           ValueCase{7, 10}, ValueCase{8, 15}, ValueCase{100, 15}));

// The default flight's climb passes 3095 ft at 114.5 s exactly: a gauge that truncates
// the altitude to whole feet must read 3095, whatever arithmetic the processor does.
TEST(VariableKeysExactly, ARampPassesAWholeValueExactly) {
    const std::vector<job::VariableKey> climb = {{75, 330, false, 1}, {150, 5580, true, 2}};
    // 330 + (114.5 − 75) / (150 − 75) × (5580 − 330) = 330 + 39.5 × 5250 / 75 = 330 + 2765.
    // EXPECT_EQ, not EXPECT_DOUBLE_EQ, so a result even one ulp below 3095 fails.
    EXPECT_EQ(job::value_at(climb, 114.5), 3095.0);
}

class Player : public RenderTest {};

TEST_F(Player, PerformsActionsOnceAndLeavesEventsAlone) {
    host::PlacedGauge& alpha = panel.place("Fixture!alpha");
    // The fixture module exports its probe record under FIXTURE_PROBE_SYMBOL. The counter is read
    // before the run so that only the scenario's clicks are counted.
    const FixtureProbeRecord& probe = *static_cast<FixtureProbeRecord*>(module->file->symbol(FIXTURE_PROBE_SYMBOL));
    const u32 clicks_before = probe.mouse_calls[2];
    // The click names the gauge in other capitals than the placement (FIXTURE!Alpha against
    // Fixture!alpha) and still has to reach it.
    const job::Scenario scenario = job::parse_scenario("s.txt", lines_of("duration 10\n"
                                                                         "0 set VAR_HEADING_BUG 10\n"
                                                                         "0 set VAR_AIRSPEED 0\n"
                                                                         "4 ramp VAR_AIRSPEED 100\n"
                                                                         "1 key EVENT_HEADING_BUG_SET 270\n"
                                                                         "2 click FIXTURE!Alpha 15 15 3\n"
                                                                         "3 fail 20 on\n"
                                                                         "5 fail 20 off\n"));
    job::ScenarioPlayer player(scenario, panel);
    player.advance_to(0);
    EXPECT_EQ(panel.sim().value(VAR_HEADING_BUG), 10);
    player.advance_to(1);
    // The player must not write the heading-bug key again on later steps, or the event's value
    // would be overwritten.
    EXPECT_EQ(panel.sim().value(VAR_HEADING_BUG), 270); // the event's change stays
    // The airspeed ramps from 0 at 0 s to 100 at 4 s, so at 1 s it reads 100 × 1/4 = 25.
    EXPECT_EQ(panel.sim().value(VAR_AIRSPEED), 25);
    player.advance_to(3);
    // A second advance past the click's time must not repeat it: the count rises by the 3 repeats
    // exactly once.
    player.advance_to(3.5);
    EXPECT_EQ(probe.mouse_calls[2], clicks_before + 3);
    EXPECT_TRUE(panel.sim().failure_active(20));
    player.advance_to(6);
    EXPECT_FALSE(panel.sim().failure_active(20));
    // After the last key at 4 s the airspeed holds 100.
    EXPECT_EQ(panel.sim().value(VAR_AIRSPEED), 100);
    // A gauge update after all the actions must raise no fault in the host.
    panel.update(alpha);
    expect_no_faults();
}

// Stepping through the keys as time goes sets what the keys say at every time: jumps,
// ramps, keys at one time and variables whose first key comes late.
TEST_F(Player, SetsWhatTheKeysSayAtEveryStep) {
    // The text includes two keys at 2 s and two at 9 s, where the later line wins, and a bank
    // variable whose first key comes at 3 s.
    const job::Scenario scenario = job::parse_scenario("s.txt", lines_of("duration 20\n"
                                                                         "0 set VAR_AIRSPEED 0\n"
                                                                         "2 ramp VAR_AIRSPEED 80\n"
                                                                         "2 set VAR_AIRSPEED 90\n"
                                                                         "5 ramp VAR_AIRSPEED 10\n"
                                                                         "5.5 set VAR_AIRSPEED 40\n"
                                                                         "3 set VAR_ATTITUDE_BANK 10\n"
                                                                         "9 ramp VAR_ATTITUDE_BANK -30\n"
                                                                         "9 ramp VAR_ATTITUDE_BANK 5\n"
                                                                         "12 ramp VAR_ATTITUDE_BANK 0\n"));
    job::ScenarioPlayer player(scenario, panel);
    // Steps of 0.37 s fall between keys, so ramps are checked at uneven fractions.
    for (double time = 0; time <= 20; time += 0.37) {
        player.advance_to(time);
        for (const auto& [id, keys] : scenario.variables) {
            const double expected = job::value_at(keys, time);
            // Before a variable's first key value_at gives NaN, and the player leaves that
            // variable alone.
            if (std::isnan(expected)) continue;
            // Exact equality: the player must compute each value the way value_at does.
            EXPECT_EQ(panel.sim().value(id), expected) << "variable " << id << " at " << time << " s";
        }
    }
}

TEST_F(Player, ClickOnAGaugeOffThePanelIsRefusedWithItsLine) {
    panel.place("Fixture!alpha");
    const job::Scenario scenario = job::parse_scenario("s.txt", lines_of("duration 10\n\n4 click Fixture!beta 1 1\n"));
    EXPECT_THAT(error_of([&] { job::ScenarioPlayer(scenario, panel); }),
                HasSubstr("s.txt:3: clicks Fixture!beta, which the panel does not place"));
}

// The chunks of a PNG file: type and contents.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks_of(const std::string& path) {
    // Reads the whole file as bytes.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks;
    auto u32_at = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    // Starts after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence 12 + length per chunk. CRCs are not checked.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = u32_at(at);
        chunks.emplace_back(std::string(bytes.begin() + at + 4, bytes.begin() + at + 8),
                            std::vector<std::uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + length));
        at += 12 + length;
    }
    return chunks;
}

// Reads a big-endian 32-bit value, as PNG stores its numbers.
std::uint32_t word(const std::vector<std::uint8_t>& data, std::size_t at) {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 | data[at + 3];
}

TEST(Animation, KeepsOnlyChangedRectanglesAndLengthensStillFrames) {
    SurfacePtr frame = own(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30));
    cairo_t* cr = cairo_create(frame.get());
    cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);
    cairo_paint(cr);
    // The writer is built for 40 × 30 pixels at 4 pictures a second, so each picture lasts 250 ms.
    job::ApngWriter animation(40, 30, 4);
    animation.add_frame(job::pixels_of(frame.get()));
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 10, 5, 6, 4);
    cairo_fill(cr);
    animation.add_frame(job::pixels_of(frame.get()));
    // A picture equal to the one before adds no frame: it lengthens the previous frame's delay.
    animation.add_frame(job::pixels_of(frame.get())); // unchanged
    cairo_destroy(cr);
    const fs::path path = fs::path(testing::TempDir()) / "animation_test.png";
    animation.write(path.string());

    // Browsers without animation support show the first frame: a plain valid PNG.
    SurfacePtr first = own(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(first.get()), CAIRO_STATUS_SUCCESS);
    // (12, 6) lies inside the red rectangle, yet the default image must show the first frame's
    // fill: 0.2, 0.3, 0.4 × 255 ≈ 0x33, 0x4C, 0x66, within 1 per channel.
    EXPECT_TRUE(near_colour(pixel_at(first.get(), 12, 6), 0x334C66, 1));

    std::vector<std::vector<std::uint8_t>> controls;
    std::uint32_t frames_declared = 0;
    for (const auto& [type, data] : chunks_of(path.string())) {
        if (type == "acTL") frames_declared = word(data, 0);
        if (type == "fcTL") controls.push_back(data);
    }
    // Two frames remain because the third picture merged into the second.
    EXPECT_EQ(frames_declared, 2u);
    ASSERT_EQ(controls.size(), 2u);
    // Frame 2: the 6 x 4 rectangle at (10, 5), shown 2 x 250 ms.
    EXPECT_EQ(word(controls[1], 4), 6u);
    EXPECT_EQ(word(controls[1], 8), 4u);
    EXPECT_EQ(word(controls[1], 12), 10u);
    EXPECT_EQ(word(controls[1], 16), 5u);
    // 500/1000 s is the two 250 ms pictures shown as one.
    EXPECT_EQ(controls[1][20] << 8 | controls[1][21], 500);
    EXPECT_EQ(controls[1][22] << 8 | controls[1][23], 1000);
}

// At 18 pictures a second no picture lasts a whole number of milliseconds: the delays
// follow the pictures' times from the start, so a long animation lasts as long as the flight.
TEST(Animation, LastsAsLongAsItsPicturesAtAnyRate) {
    SurfacePtr frame = own(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 10));
    constexpr int PICTURES = 1800;
    job::ApngWriter animation(20, 10, 18);
    for (int i = 0; i < PICTURES; ++i) {
        cairo_t* cr = cairo_create(frame.get());
        // i % 7 differs for every pair of neighbours, so no two pictures in a row are equal and
        // none merge.
        cairo_set_source_rgb(cr, (i % 7) / 7.0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        animation.add_frame(job::pixels_of(frame.get()));
    }
    const fs::path path = fs::path(testing::TempDir()) / "animation_rate_test.png";
    animation.write(path.string());
    std::uint64_t total_ms = 0;
    for (const auto& [type, data] : chunks_of(path.string())) {
        // Only numerators are summed, so this expects every delay in thousandths of a second. At
        // 1000/18 ms each, rounding every delay alike to 56 would give 100800 and to 55 would give
        // 99000. Deriving each delay from the pictures' times keeps the sum exact.
        if (type == "fcTL") total_ms += static_cast<std::uint64_t>(data[20] << 8 | data[21]);
    }
    EXPECT_EQ(total_ms, 100000u); // 1800 pictures at 18 a second
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PanelJob : public ::testing::Test {
public:
    // A per-process folder, as in the input tests, so parallel runs do not share outputs.
    fs::path folder = fs::path(testing::TempDir()) / ("panel_job_" + std::to_string(::getpid()));

    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // alpha sits at (4, 4) with its own width, and legacy at (110, 4) with width 60. Tests
        // that need another panel overwrite this file.
        write("panel.cfg", "[Window00]\ngauge00=Fixture!alpha, 4, 4\ngauge01=Fixture!legacy, 110, 4, 60\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes relative to the test folder. The folder must already exist, unlike with write_file
    // below.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    // Every path lies in the test folder, and the scenario is read from flight.txt, which each
    // test writes first.
    job::JobOptions options() {
        job::JobOptions o;
        o.gauges_folder = GAUGE_DIR;
        o.panel_path = (folder / "panel.cfg").string();
        o.scenario_path = (folder / "flight.txt").string();
        o.out_folder = (folder / "out").string();
        return o;
    }
};

TEST_F(PanelJob, WritesVideoPageTraceAndSoundAndNoPicturesUnasked) {
    // 2 s at 2 frames a second gives frames at 0, 0.5, 1, 1.5 and 2: five in all.
    write("flight.txt", "duration 2\nframe_rate 2\n");
    std::ostringstream log;
    job::run_job(options(), log);
    const fs::path out = folder / "out";
    for (const char* name : {"flight.webm", "poster.png", "index.html", "trace.csv", "alert.wav"}) EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
    EXPECT_THAT(read_text(out / "index.html"), HasSubstr(R"("poster":"poster.png")"));
    EXPECT_FALSE(fs::exists(out / "frames"));
    EXPECT_FALSE(fs::exists(out / "animation.png"));
    // Not a terminal: plain progress lines, and the whole run's time at the end.
    EXPECT_THAT(log.str(), HasSubstr("frame 5 of 5,"));
    EXPECT_THAT(log.str(), HasSubstr("5 frames in "));
    // The log is a string stream, not a terminal, so progress must not be redrawn with carriage
    // returns.
    EXPECT_THAT(log.str(), Not(HasSubstr("\r")));
}

TEST_F(PanelJob, WritesFramesAnimationAndTraceWhenAsked) {
    write("flight.txt", "duration 2\nframe_rate 2\n0 set VAR_AIRSPEED 0\n2 ramp VAR_AIRSPEED 100\n1 set VAR_PANEL_LIGHTS 1\n");
    std::ostringstream log;
    job::JobOptions o = options();
    o.write_frames = o.write_animation = true;
    const job::JobSummary summary = job::run_job(o, log);
    EXPECT_EQ(summary.frames, 5);
    // 18 updates a second over 2 s, plus the update at 0, gives 37.
    EXPECT_EQ(summary.video_pictures, 37); // every gauge update, 18 a second, the first at 0
    EXPECT_EQ(summary.animation_frames, 37);
    EXPECT_EQ(summary.faults, 0u);
    EXPECT_GT(summary.video_bytes, 0u);
    const fs::path out = folder / "out";
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "frames"), fs::directory_iterator()), 37);
    EXPECT_TRUE(fs::exists(out / "animation.png"));
    EXPECT_FALSE(summary.sound_recorded); // the fixture sounds no tone: the track is silence
    EXPECT_TRUE(fs::exists(out / "alert.wav"));
    // No temporary ".partial" file may survive a finished run.
    for (const auto& entry : fs::directory_iterator(out)) EXPECT_NE(entry.path().extension(), ".partial") << entry.path();

    std::ifstream trace(out / "trace.csv");
    std::string header, line, last;
    std::getline(trace, header);
    EXPECT_EQ(header.rfind("frame,time,gauge,element", 0), 0u);
    int rows = 0;
    while (std::getline(trace, line)) {
        ++rows;
        last = line;
    }
    // 5 frames × (7 + 3) elements gives 50 rows after the header.
    EXPECT_EQ(rows, 5 * (7 + 3)); // alpha has seven elements, legacy three
    // The last row is frame 4 at 2.000 s.
    EXPECT_THAT(last, HasSubstr("4,2.000,Fixture!legacy,2,2,icon,1"));

    // The frame shows the panel as the trace describes it: 4 + 100 + 16 wide.
    SurfacePtr frame = own(cairo_image_surface_create_from_png((out / "frames" / "frame_00036.png").c_str()));
    // The expected width is legacy's right edge (110 + 60) plus 16.
    EXPECT_EQ(cairo_image_surface_get_width(frame.get()), 110 + 60 + 16);
}

// The PNG frames and the animation follow the video, or a rate of their own: a picture
// every so many gauge updates, the first at 0.
struct PictureRateCase {
    double rate;
    // Updates are numbered 0 to 36. A rate r keeps every 18 / r-th update starting at 0: rate 6
    // keeps every 3rd (0, 3, …, 36: 13), rate 2 every 9th (5), rate 0.5 every 36th (0 and 36: 2).
    int pictures; // over 2 s at 18 updates a second
};
class PictureRate : public PanelJob, public ::testing::WithParamInterface<PictureRateCase> {};

TEST_P(PictureRate, FramesAndAnimationTakeEverySoManyUpdates) {
    write("flight.txt", "duration 2\nframe_rate 2\n0 set VAR_AIRSPEED 0\n2 ramp VAR_AIRSPEED 100\n"); // a needle moving at every update
    std::ostringstream log;
    job::JobOptions o = options();
    o.write_frames = o.write_animation = true;
    o.picture_rate = GetParam().rate;
    const job::JobSummary summary = job::run_job(o, log);
    EXPECT_EQ(summary.video_pictures, 37);
    EXPECT_EQ(summary.animation_frames, GetParam().pictures);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out" / "frames"), fs::directory_iterator()), GetParam().pictures);
}

// Rate 0 follows the video. Rate 100 exceeds the update rate and still yields one picture per
// update, 37.
INSTANTIATE_TEST_SUITE_P(Rates, PictureRate,
                         ::testing::Values(PictureRateCase{0, 37}, PictureRateCase{18, 37}, PictureRateCase{6, 13}, PictureRateCase{2, 5},
                                           PictureRateCase{0.5, 2}, PictureRateCase{100, 37}));

// The video opens on the panel once its instruments have had power for ten seconds, or
// on its first picture when they never have.
struct PosterCase {
    const char* name;
    const char* power; // scenario lines
    const char* poster_is; // the PNG frame it equals
};
class Poster : public PanelJob, public ::testing::WithParamInterface<PosterCase> {};

TEST_P(Poster, IsThePictureOnceTheInstrumentsHadPowerAWhile) {
    // The empty power text leaves the instruments powered from the start, so the default must be
    // powered.
    write("flight.txt", std::string("duration 13\nframe_rate 2\n0 set VAR_AIRSPEED 0\n13 ramp VAR_AIRSPEED 130\n") + GetParam().power);
    std::ostringstream log;
    job::JobOptions o = options();
    o.write_frames = true;
    // At 2 pictures a second, picture n is taken at n / 2 s: frame_00020 is at 10 s and
    // frame_00022 at 11 s.
    o.picture_rate = 2;
    job::run_job(o, log);
    const fs::path out = folder / "out";
    EXPECT_EQ(read_text(out / "poster.png"), read_text(out / "frames" / GetParam().poster_is));
}

INSTANTIATE_TEST_SUITE_P(Flights, Poster,
                         ::testing::Values(PosterCase{"powered_from_the_start", "", "frame_00020.png"}, // at 10 s
                                           PosterCase{"powered_at_one_second", "0 set VAR_INSTRUMENT_POWER 0\n1 set VAR_INSTRUMENT_POWER 1\n",
                                                      "frame_00022.png"}, // at 11 s
                                           PosterCase{"power_lost_on_the_way",
                                                      "0 set VAR_INSTRUMENT_POWER 1\n5 set VAR_INSTRUMENT_POWER 0\n"
                                                      "6 set VAR_INSTRUMENT_POWER 1\n",
                                                      "frame_00000.png"}, // 7 s of power at the end
                                           PosterCase{"never_powered", "0 set VAR_INSTRUMENT_POWER 0\n", "frame_00000.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flight without drawing (gaugehost fly) updates the gauges on the job's schedule: its
// trace is the job's, byte for byte.
TEST_F(PanelJob, TheFlightWithoutDrawingTracesWhatTheJobTraces) {
    write("flight.txt", "duration 3\nframe_rate 3\n0 set VAR_AIRSPEED 0\n3 ramp VAR_AIRSPEED 160\n1 set VAR_PANEL_LIGHTS 1\n"
                        "1.5 click Fixture!alpha 15 15\n2 fail 3 on\n");
    std::ostringstream log;
    job::run_job(options(), log);
    // Clears the platform state that run_job left, so the second flight starts the way the job
    // did.
    platform::reset();
    {
        const auto scenario = std::make_shared<const job::Scenario>(job::read_scenario(options().scenario_path));
        job::Cockpit cockpit(GAUGE_DIR, job::read_panel_file(options().panel_path), scenario);
        job::TraceSink trace(folder / "flown.csv");
        const job::FlightClock clock(*scenario);
        // 3 s at 3 frames a second gives frames at 0, 1/3, …, 3: ten.
        ASSERT_EQ(clock.frame_count(), 10);
        // The trace sink takes a frame every updates_per_frame updates. Flying from the update at
        // 0 to the last frame needs 9 × updates_per_frame + 1 updates.
        EXPECT_EQ(job::fly(cockpit, clock, {{&trace, clock.updates_per_frame()}}), 9 * clock.updates_per_frame() + 1); // updates flown
        EXPECT_THAT(cockpit.host().faults(), ::testing::IsEmpty());
    }
    EXPECT_EQ(read_text(folder / "flown.csv"), read_text(folder / "out" / "trace.csv"));
}

// A trace takes its name only when finished: a flight that stops on the way leaves the
// earlier trace as it was and no part of the new one.
TEST_F(PanelJob, AnUnfinishedTraceLeavesTheEarlierOne) {
    write("flight.txt", "duration 1\n");
    write("trace.csv", "earlier");
    {
        const auto scenario = std::make_shared<const job::Scenario>(job::read_scenario(options().scenario_path));
        job::Cockpit cockpit(GAUGE_DIR, job::read_panel_file(options().panel_path), scenario);
        job::TraceSink trace(folder / "trace.csv");
        // Only one step and one frame are traced. The sink is then destroyed without the flight
        // finishing.
        cockpit.step(0);
        trace.frame(cockpit.frame(0, 0));
    }
    EXPECT_EQ(read_text(folder / "trace.csv"), "earlier");
    // The unfinished trace must not stay behind under its temporary name either.
    EXPECT_FALSE(fs::exists(folder / "trace.csv.partial"));
}

TEST_F(PanelJob, BadScenarioLeavesNothingThatLooksComplete) {
    // The error surfaces while reading the scenario. No output that looks finished may exist
    // afterwards.
    write("flight.txt", "duration 2\n1 set VAR_NOTHING 1\n");
    std::ostringstream log;
    EXPECT_THROW(job::run_job(options(), log), job::FileError);
    EXPECT_FALSE(fs::exists(folder / "out" / "trace.csv"));
    EXPECT_FALSE(fs::exists(folder / "out" / "animation.png"));
}

TEST_F(PanelJob, UnknownGaugeIsReportedWithItsPanelLine) {
    write("panel.cfg", "[Window00]\n\ngauge00=Fixture!gamma, 4, 4\n");
    write("flight.txt", "duration 1\n");
    std::ostringstream log;
    std::string message;
    try {
        job::run_job(options(), log);
    } catch (const job::FileError& error) {
        message = error.what();
    }
    EXPECT_THAT(message, HasSubstr("panel.cfg:3: module \"Fixture\" has no gauge \"gamma\""));
}

// What stands in the output folder before a run, the run's options, and what the folder
// must hold afterwards.
struct OutputCase {
    const char* name;
    std::function<void(PanelJob&)> before;
    bool write_frames;
    // An empty string means the run must succeed; otherwise the text must appear in the
    // exception's message.
    const char* refusal; // empty: the run succeeds
    std::function<void(const fs::path& out)> after;
};

class OutputFolderCase : public PanelJob, public ::testing::WithParamInterface<OutputCase> {};

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The job replaces only what it wrote itself and leaves all of a run's outputs or none.
TEST_P(OutputFolderCase, ReplacesOnlyWhatTheJobWrote) {
    write("flight.txt", "duration 1\nframe_rate 2\n");
    GetParam().before(*this);
    job::JobOptions o = options();
    o.write_frames = GetParam().write_frames;
    std::ostringstream log;
    std::string refusal;
    try {
        job::run_job(o, log);
    } catch (const std::exception& error) {
        refusal = error.what();
    }
    if (*GetParam().refusal == '\0') EXPECT_EQ(refusal, "");
    else EXPECT_THAT(refusal, HasSubstr(GetParam().refusal));
    const fs::path out = folder / "out";
    GetParam().after(out);
    // No working entry starting with ".paneljob-" may stay in the output folder, whether the run
    // succeeded or was refused.
    for (const auto& entry : fs::directory_iterator(out)) EXPECT_FALSE(entry.path().filename().string().starts_with(".paneljob-")) << entry.path();
}

// A longer run with frames.
const auto earlier_run = [](PanelJob& test) {
    // Uses write_file rather than test.write because it also creates missing folders. The run is 2
    // s long, which gives 37 pictures.
    write_file(test.folder / "flight.txt", "duration 2\nframe_rate 2\n");
    std::ostringstream log;
    job::JobOptions o = test.options();
    o.write_frames = true;
    job::run_job(o, log);
    // The run under test then flies for 1 s only, so frames left over from the earlier run show up
    // by their numbers.
    write_file(test.folder / "flight.txt", "duration 1\nframe_rate 2\n");
};

INSTANTIATE_TEST_SUITE_P(
    Folders, OutputFolderCase,
    ::testing::Values(
        OutputCase{"replaces_its_own_run", earlier_run, true, "",
                   [](const fs::path& out) {
                       // A picture every gauge update: 19 for a second, 37 for the earlier two.
                       EXPECT_TRUE(fs::exists(out / "frames" / "frame_00018.png"));
                       // Pictures 0 to 18 come from the 1 s run. Picture 19 existed only in the
                       // earlier run and must be gone.
                       EXPECT_FALSE(fs::exists(out / "frames" / "frame_00019.png")); // of the longer earlier run
                   }},
        OutputCase{"keeps_a_users_trace", [](PanelJob& t) { write_file(t.folder / "out" / "trace.csv", "mine"); }, true,
                   "out/trace.csv",
                   [](const fs::path& out) {
                       EXPECT_EQ(read_text(out / "trace.csv"), "mine");
                       EXPECT_FALSE(fs::exists(out / "animation.png"));
                       EXPECT_FALSE(fs::exists(out / "frames"));
                   }},
        OutputCase{"keeps_a_users_file_among_its_frames",
                   [](PanelJob& t) {
                       earlier_run(t);
                       // A foreign file inside frames makes the whole frames folder the user's,
                       // and the run refuses it.
                       write_file(t.folder / "out" / "frames" / "holiday.jpg", "mine");
                   },
                   true, "out/frames",
                   [](const fs::path& out) {
                       EXPECT_EQ(read_text(out / "frames" / "holiday.jpg"), "mine");
                       // The earlier run's frames stay whole: frame_00004 exists only there, not
                       // in a run refused before writing.
                       EXPECT_TRUE(fs::exists(out / "frames" / "frame_00004.png")); // the earlier run, whole
                   }},
        OutputCase{"drops_its_old_frames_on_a_run_without", earlier_run, false, "",
                   [](const fs::path& out) {
                       EXPECT_FALSE(fs::exists(out / "frames"));
                       // Without write_frames the frames the job wrote earlier are removed, while
                       // the other outputs are written anew.
                       EXPECT_TRUE(fs::exists(out / "trace.csv"));
                   }},
        OutputCase{"leaves_a_users_frames_on_a_run_without",
                   [](PanelJob& t) { write_file(t.folder / "out" / "frames" / "frame_00000.png", "mine"); }, false, "",
                   [](const fs::path& out) { EXPECT_EQ(read_text(out / "frames" / "frame_00000.png"), "mine"); }},
        OutputCase{"retires_an_earlier_versions_animation_page",
                   [](PanelJob& t) {
                       // The record's first line identifies it, and the lines after it list
                       // earlier outputs. An output named there that the job no longer writes is
                       // removed.
                       write_file(t.folder / "out" / ".paneljob", "paneljob outputs\nanimation.html\n");
                       write_file(t.folder / "out" / "animation.html", "<html>");
                   },
                   false, "",
                   [](const fs::path& out) {
                       EXPECT_FALSE(fs::exists(out / "animation.html"));
                       EXPECT_TRUE(fs::exists(out / "index.html"));
                   }},
        OutputCase{"refuses_a_foreign_manifest", [](PanelJob& t) { fs::create_directories(t.folder / "out" / ".paneljob"); }, true,
                   "is not paneljob's record", [](const fs::path& out) { EXPECT_TRUE(fs::is_directory(out / ".paneljob")); }},
        OutputCase{"keeps_everything_when_a_run_fails",
                   [](PanelJob& t) {
                       earlier_run(t);
                       // The panel now names a gauge the module lacks, so the run fails after the
                       // earlier run's outputs are already in the folder.
                       t.write("panel.cfg", "[Window00]\ngauge00=Fixture!gamma, 4, 4\n");
                   },
                   false, "has no gauge",
                   [](const fs::path& out) {
                       // The failed run keeps the earlier outputs, so the folder holds one whole
                       // run.
                       EXPECT_TRUE(fs::exists(out / "frames" / "frame_00004.png"));
                       EXPECT_TRUE(fs::exists(out / "trace.csv"));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
