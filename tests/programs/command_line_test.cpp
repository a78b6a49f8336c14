// Every program on the command line as a careless user drives it: --help and --version,
// wrong arguments answered with the usage and a non-zero status, bad values named with
// the option, output that cannot be written reported with the reason, and a missing
// alert tone told once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Holds the exit status of the shell command and the full text it wrote to stdout and stderr.
struct Outcome {
    int status;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a stream that was never written gives
// empty text.
std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Files = std::vector<std::pair<std::string, std::string>>; // path, content

// Runs a shell command line in a folder of its own holding only `files`.
Outcome run(const std::string& command, const Files& files = {}) {
    // The folder is named after the process id, so test processes running side by side each get
    // their own. Calls within one process reuse the same folder, hence the remove_all first.
    const fs::path folder = fs::path(testing::TempDir()) / ("programs_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [path, content] : files) {
        // Creating the parent first lets files sit in subfolders, such as Sound/RA_BEEP.WAV.
        fs::create_directories((folder / path).parent_path());
        // Binary mode writes the content byte for byte, so the test's LF-only line ends stay as
        // given.
        std::ofstream(folder / path, std::ios::binary) << content;
    }
    // The braces group the whole command, so a chain such as "fly ... && head -2 t.csv" sends all
    // its output into the two files. The exit status is that of its last command.
    const std::string shell = "cd '" + folder.string() + "' && { " + command + "; } >stdout 2>stderr";
    const int raw = std::system(shell.c_str());
    // A shell that did not exit normally gives status -1, which no case expects.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(folder / "stdout"), read_text(folder / "stderr")};
    fs::remove_all(folder);
    return outcome;
}

const std::string GAUGEHOST = GAUGEHOST_PROGRAM, PANELJOB = PANELJOB_PROGRAM, TONE_TOOL = TONE_TOOL_PROGRAM,
                  ARTWORK = ARTWORK_PROGRAM, GAUGES = GAUGE_DIR;

// Holds the expected status plus text that must appear in stdout and stderr. An empty string
// matches anything, so it means no check on that stream.
struct CommandCase {
    std::string name;
    std::string command;
    int status;
    const char* in_stdout;
    const char* in_stderr;
    Files files = {};
};

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, AnswersAsItShould) {
    const Outcome outcome = run(GetParam().command, GetParam().files);
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr(GetParam().in_stdout));
    EXPECT_THAT(outcome.err, HasSubstr(GetParam().in_stderr));
    // Bad numbers must be reported in the program's own words, not with the text of a std::stod
    // exception.
    EXPECT_THAT(outcome.err, ::testing::Not(HasSubstr("stod"))) << "a bare conversion message";
}

// These are four cases each program must pass. Names carry the program's prefix, so the four
// programs give sixteen distinct test names. Writing --help into /dev/full must fail with status 1
// and the system's reason.
std::vector<CommandCase> every_program(const char* name, const std::string& program) {
    const std::string prefix = name;
    return {{prefix + "_help", program + " --help", 0, "Usage:", ""},
            {prefix + "_version", program + " --version", 0, "1.0.0", ""},
            {prefix + "_unknown_option", program + " --bogus", 2, "", "Usage:"},
            {prefix + "_help_to_a_full_disk", program + " --help >/dev/full", 1, "", "No space left on device"}};
}

INSTANTIATE_TEST_SUITE_P(Programs, Command,
                         ::testing::ValuesIn([] {
                             std::vector<CommandCase> cases;
                             for (auto [name, program] : {std::pair{"gaugehost", GAUGEHOST}, std::pair{"paneljob", PANELJOB},
                                                          std::pair{"tone_tool", TONE_TOOL}, std::pair{"artwork", ARTWORK}}) {
                                 for (CommandCase c : every_program(name, program)) cases.push_back(c);
                             }
                             return cases;
                         }()),
                         [](const auto& info) { return info.param.name; });

// The trailing space lets each case append its options and gauge directly. FLY names p.cfg and
// s.txt, which a case must supply, normally through FLIGHT.
const std::string RUN = GAUGEHOST + " run --gauges " + GAUGES + " ";
const std::string FLY = GAUGEHOST + " fly --gauges " + GAUGES + " --panel p.cfg --scenario s.txt ";
// The fixture flight of tests/programs: two gauges, five frames.
const Files FLIGHT = {{"p.cfg", "[Window00]\ngauge00=Fixture!alpha, 4, 4\ngauge01=Fixture!legacy, 110, 4, 60\n"},
                      {"s.txt", "duration 2\nframe_rate 2\n0 set VAR_AIRSPEED 0\n2 ramp VAR_AIRSPEED 100\n"}};

// In FLIGHT, a duration of 2 at a frame_rate of 2 gives frames at 0, 0.5, 1, 1.5 and 2 s, the five
// that flies_and_traces expects. In the refused-gauge case, gaugehost's status is saved in s and
// restored by (exit $s) after cat prints t.csv, which must still read "mine".
INSTANTIATE_TEST_SUITE_P(
    Values, Command,
    ::testing::Values(
        CommandCase{"cycles_not_a_number", RUN + "--cycles 3x Fixture!alpha", 2, "", "gaugehost: --cycles: '3x' is not a whole number\nUsage: gaugehost run"},
        CommandCase{"cycles_negative", RUN + "--cycles -2 Fixture!alpha", 2, "", "--cycles: '-2' is not from 0 to"},
        CommandCase{"set_unknown_variable", RUN + "--set VAR_NOTHING=1 Fixture!alpha", 2, "", "--set: unknown variable \"VAR_NOTHING\""},
        CommandCase{"set_trailing_junk", RUN + "--set VAR_AIRSPEED=12abc Fixture!alpha", 2, "", "--set: '12abc' is not a number"},
        CommandCase{"set_without_value", RUN + "--set VAR_AIRSPEED Fixture!alpha", 2, "", "--set: \"VAR_AIRSPEED\" is not VAR=VALUE"},
        CommandCase{"fail_not_a_key", RUN + "--fail pitot Fixture!alpha", 2, "", "--fail: 'pitot' is not a whole number"},
        CommandCase{"fail_zero", RUN + "--fail 0 Fixture!alpha", 2, "", "--fail: '0' is not from 1 to"},
        CommandCase{"click_not_a_point", RUN + "--click 5 Fixture!alpha", 2, "", "--click: \"5\" is not X,Y"},
        CommandCase{"no_gauge", RUN, 2, "", "MODULE!GAUGE is required"},
        CommandCase{"runs", RUN + "--set VAR_AIRSPEED=33 --cycles 2 Fixture!alpha", 0, "text \"00033\" returned 7", ""},
        CommandCase{"output_to_a_full_disk", RUN + "Fixture!alpha >/dev/full", 1, "", "gaugehost: cannot write the output: No space left on device"},
        CommandCase{"module_path_refused", RUN + "/tmp/Fixture!alpha", 1, "", "is not a plain name"},
        CommandCase{"flies_and_traces", FLY + "--trace t.csv && head -2 t.csv", 0,
                    "5 frames of 2 gauges traced into t.csv\nframe,time,gauge,element,step,kind,visible", "", FLIGHT},
        CommandCase{"fly_keeps_an_earlier_trace_when_a_gauge_is_refused",
                    GAUGEHOST + " fly --gauges " + GAUGES + " --panel bad.cfg --scenario s.txt --trace t.csv; s=$?; cat t.csv; (exit $s)", 1,
                    "mine", "gaugehost: bad.cfg:2: module \"Fixture\" has no gauge \"gamma\"", {{"bad.cfg", "[Window00]\ngauge00=Fixture!gamma,0,0\n"}, {"s.txt", "duration 1\n"}, {"t.csv", "mine"}}},
        CommandCase{"fly_without_trace", FLY, 2, "", "--trace is required"},
        CommandCase{"fly_trace_unwritable", FLY + "--trace no/such/folder/t.csv", 1, "", "gaugehost: no/such/folder/t.csv.partial: cannot be written", FLIGHT},
        CommandCase{"animation_scale_junk", PANELJOB + " --panel p --scenario s --animation-scale 0.5x", 2, "", "--animation-scale: '0.5x' is not a number"},
        CommandCase{"panel_missing", PANELJOB + " --panel p --scenario s", 1, "", "paneljob: p: cannot be opened: No such file or directory"},
        CommandCase{"tone_to_a_full_disk", TONE_TOOL + " --out /dev/full", 1, "", "/dev/full: cannot be written: No space left on device"},
        CommandCase{"gauge_off_the_panel", PANELJOB + " --gauges " + GAUGES + " --panel p.cfg --scenario s.txt --out out", 3,
                    "1 frames", "paneljob: not drawn: Fixture!beta lies wholly outside the 200x100 panel",
                    {{"p.cfg", "[Window00]\nsize_mm=200,100\ngauge00=Fixture!alpha,0,0\ngauge01=Fixture!beta,500,500\n"},
                     {"s.txt", "duration 0.1\n"}}}),
    [](const auto& info) { return info.param.name; });

// A PCM tone of 24-bit samples: the file is valid, the sound device cannot play it.
std::string tone_of_24_bits() {
    // Builds a 44-byte wave file in memory from "RIFF", its size, and the fmt and data chunks.
    std::string wave = "RIFF";
    // Appends the value in little-endian order, low byte first, for the given byte count.
    auto put = [&wave](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave += static_cast<char>(value >> (8 * i));
    };
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk with
    // its header, 8 for the data header and 6 data bytes, 42 in all.
    put(4 + 24 + 8 + 6, 4);
    wave += "WAVEfmt ";
    put(16, 4);
    // Sets format 1 (PCM), one channel, and 8000 samples a second.
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    // The byte rate of 8000 × 3 and block align of 3 agree with 24-bit samples, so only the sample
    // size makes the tone unplayable.
    put(24000, 4);
    put(3, 2);
    put(24, 2);
    wave += "data";
    // Six bytes are two 3-byte samples.
    put(6, 4);
    return wave + std::string(6, '\x10');
}

struct ToneCase {
    const char* name;
    Files files;
    const char* told;
};

class ToneProblem : public ::testing::TestWithParam<ToneCase> {};

// Told on the command line once, however many copies of the radio altimeter meet it.
TEST_P(ToneProblem, IsToldOnceOnTheCommandLine) {
    // The same gauge is placed twice, so both copies meet the same tone problem.
    const Outcome outcome = run(RUN + "Zorvane!ZEVA_TRX_410 Zorvane!ZEVA_TRX_410", GetParam().files);
    const auto first = outcome.err.find(GetParam().told);
    ASSERT_NE(first, std::string::npos) << outcome.err;
    // Searching again from just past the first hit must find nothing, so the message appears
    // exactly once.
    EXPECT_EQ(outcome.err.find(GetParam().told, first + 1), std::string::npos) << outcome.err;
}

// The "missing" case supplies no files, so there is no Sound/RA_BEEP.WAV, and "not_a_wave" gives a
// 4-byte file holding only "RIFF".
INSTANTIATE_TEST_SUITE_P(Tones, ToneProblem,
                         ::testing::Values(ToneCase{"missing", {}, "message box \"Soundlib-Fehler\": \"Sound-File ungueltig\\x0A\""},
                                           ToneCase{"not_a_wave", {{"Sound/RA_BEEP.WAV", "RIFF"}}, "Sound-File ungueltig"},
                                           ToneCase{"not_playable", {{"Sound/RA_BEEP.WAV", tone_of_24_bits()}},
                                                    "the sound device cannot play a tone of format 1, 1 channels, 24 bits"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
