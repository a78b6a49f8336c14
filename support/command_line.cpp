/*
 * Wraps CLI11 so that every program parses and reports the same way. set_up installs the version
 * flag and a failure message that names the root program and adds the usage of the subcommand that
 * failed. The validators reject malformed or out-of-range option values before any program code
 * runs. run collects everything the body writes in memory and writes it to standard output with
 * write_all only after parsing and the body have finished. Because of that order, a failed write
 * can still change the exit status to 1.
 */
#include "command_line.h"

#include "quoted_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace cli {

namespace {

constexpr int FAILURE = 1;
constexpr int WRONG_COMMAND_LINE = 2;

// The usage lines of the (sub)command the error arose in.
std::string usage(const CLI::App* app) {
    // The range is read once from the app that was passed in. So app ends as the last subcommand
    // in that one list, one level down, or stays unchanged when no subcommand was chosen.
    for (const CLI::App* sub : app->get_subcommands()) app = sub;
    // A formatter that is not a CLI::Formatter gives no usage text, only an empty string.
    auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(app->get_formatter());
    // For a subcommand, the parent's name comes first: parent "tool" and subcommand "run" give
    // "tool run".
    const std::string name = app->get_parent() ? app->get_parent()->get_name() + " " + app->get_name() : app->get_name();
    return formatter ? formatter->make_usage(app, name) : std::string();
}

// Writes everything or gives the reason.
std::string write_all(int descriptor, const std::string& text) {
    // write may accept only part of the text, so the loop keeps going; done counts the bytes
    // already written.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
        // A write interrupted by a signal is simply tried again.
        if (wrote < 0 && errno == EINTR) continue;
        // A zero return also ends the loop as a failure, so the loop can never spin without making
        // progress.
        if (wrote <= 0) return std::strerror(errno);
        done += static_cast<std::size_t>(wrote);
    }
    // An empty string means that every byte was written.
    return {};
}

} // namespace

void set_up(CLI::App& app) {
    // A path such as /work/gauges is an argument on every system, never a Windows-style option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", app.get_name() + " " + GAUGE_VERSION);
    // The message names the root program even when the error arose in a subcommand, and the usage
    // shown is that of the failing (sub)command.
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        const CLI::App* root = failed;
        while (root->get_parent() != nullptr) root = root->get_parent();
        return root->get_name() + ": " + error.what() + "\n" + usage(failed) + "Run with --help for more information.\n";
    });
}

std::string whole_number_problem(const std::string& given, long long lowest, long long highest) {
    long long value = 0;
    // from_chars takes a leading '-' but not '+' or spaces, so "+5" and " 5" are reported as not
    // whole numbers.
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), value);
    // "12abc" parses as 12 but stops before the 'a', so the end check rejects it.
    if (given.empty() || error == std::errc::invalid_argument || end != given.data() + given.size()) {
        return "'" + text::escaped(given) + "' is not a whole number";
    }
    // A value too large for long long, such as twenty nines, is reported as out of range, not as
    // "not a number". With bounds 1 to 10, "0" gives "'0' is not from 1 to 10".
    if (error == std::errc::result_out_of_range || value < lowest || value > highest) {
        return "'" + text::escaped(given) + "' is not from " + std::to_string(lowest) + " to " + std::to_string(highest);
    }
    return {};
}

std::string number_problem(const std::string& given) {
    double value = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), value);
    // from_chars accepts "inf" and "nan", and isfinite rejects them. An overflow such as "1e999"
    // fails through the error code.
    if (given.empty() || error != std::errc() || end != given.data() + given.size() || !std::isfinite(value)) {
        return "'" + text::escaped(given) + "' is not a number";
    }
    return {};
}

CLI::Validator whole_number(long long lowest, long long highest) {
    return CLI::Validator(
        [lowest, highest](std::string& given) {
            std::string problem = whole_number_problem(given, lowest, highest);
            // CLI11 reads a leading 0 as octal: hand it the plain decimal.
            if (problem.empty()) given = std::to_string(std::stoll(given));
            return problem;
        },
        "INT " + std::to_string(lowest) + ".." + std::to_string(highest));
}

CLI::Validator number() {
    return CLI::Validator([](std::string& given) { return number_problem(given); }, "NUMBER");
}

int run(CLI::App& app, int argc, char** argv, const std::function<int(std::ostream& out)>& body) {
    std::ostringstream out;
    int status = 0;
    try {
        app.parse(argc, argv);
        status = body(out);
    } catch (const CLI::ParseError& error) {
        // CLI11 writes --help and --version text to out, so it goes through the same buffered
        // write as the body's report, and the call returns 0.
        const int code = app.exit(error, out, std::cerr);
        // Every non-zero CLI11 code becomes 2.
        status = code == 0 ? 0 : WRONG_COMMAND_LINE;
    } catch (const std::exception& error) {
        std::cerr << app.get_name() << ": " << error.what() << "\n";
        status = FAILURE;
    }
    // The buffer is written even after an exception, so output the body produced before throwing
    // still appears.
    const std::string problem = write_all(STDOUT_FILENO, out.str());
    if (!problem.empty()) {
        std::cerr << app.get_name() << ": cannot write the output: " << problem << "\n";
        // A failed write overrides any earlier status, including 0 and 2.
        return FAILURE;
    }
    return status;
}

} // namespace cli
