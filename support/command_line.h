// Every program's command line, read with CLI11: --help and --version, a wrong argument
// reported with the program's usage, option values checked and named in the message
// ("--cycles: '3x' is not a whole number"), and standard output written only at the end
// so that a failure to write it (a full disk) gives a non-zero status and the reason.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <ostream>
#include <string>

namespace cli {

// A program's parser with --help and --version.
void set_up(CLI::App& app);

// A whole number from `lowest` to `highest`, decimal, nothing after it.
CLI::Validator whole_number(long long lowest, long long highest);
// A finite number, nothing after it.
CLI::Validator number();
// The same checks for a value inside an option's own syntax ("--set VAR=VALUE"): the
// problem, or an empty string when `text` is one.
std::string whole_number_problem(const std::string& text, long long lowest, long long highest);
std::string number_problem(const std::string& text);

// Parses the command line and runs `body`, which writes its report to the stream it is
// given. Returns the exit status: 0, 1 when the body throws (its message is printed
// after the program's name), 2 for a wrong command line (with the usage), and 1 when
// standard output cannot be written.
int run(CLI::App& app, int argc, char** argv, const std::function<int(std::ostream& out)>& body);

} // namespace cli
