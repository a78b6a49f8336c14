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

struct Outcome {
    int status;
    std::string out, err;
};

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command line in an empty folder of its own.
Outcome run(const std::string& command) {
    const fs::path folder = fs::path(testing::TempDir()) / ("programs_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string shell = "cd '" + folder.string() + "' && { " + command + "; } >stdout 2>stderr";
    const int raw = std::system(shell.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(folder / "stdout"), read_text(folder / "stderr")};
    fs::remove_all(folder);
    return outcome;
}

const std::string GAUGEHOST = GAUGEHOST_PROGRAM, PANELJOB = PANELJOB_PROGRAM, TONE_TOOL = TONE_TOOL_PROGRAM,
                  ARTWORK = ARTWORK_PROGRAM, GAUGES = GAUGE_DIR;

struct CommandCase {
    std::string name;
    std::string command;
    int status;
    const char* in_stdout;
    const char* in_stderr;
};

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, AnswersAsItShould) {
    const Outcome outcome = run(GetParam().command);
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr(GetParam().in_stdout));
    EXPECT_THAT(outcome.err, HasSubstr(GetParam().in_stderr));
    EXPECT_THAT(outcome.err, ::testing::Not(HasSubstr("stod"))) << "a bare conversion message";
}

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

const std::string RUN = GAUGEHOST + " run --gauges " + GAUGES + " ";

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
        CommandCase{"animation_scale_junk", PANELJOB + " --panel p --scenario s --animation-scale 0.5x", 2, "", "--animation-scale: '0.5x' is not a number"},
        CommandCase{"panel_missing", PANELJOB + " --panel p --scenario s", 1, "", "paneljob: p: cannot be opened: No such file or directory"},
        CommandCase{"tone_to_a_full_disk", TONE_TOOL + " --out /dev/full", 1, "", "/dev/full: cannot be written: No space left on device"}),
    [](const auto& info) { return info.param.name; });

TEST(MessageBoxes, AMissingToneIsToldOnceOnTheCommandLine) {
    const Outcome outcome = run(RUN + "Zorvane!ZEVA_TRX_410 Zorvane!ZEVA_TRX_410");
    const std::string told = "Sound-File ungueltig";
    const auto first = outcome.err.find(told);
    ASSERT_NE(first, std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find(told, first + 1), std::string::npos) << outcome.err;
}

} // namespace
