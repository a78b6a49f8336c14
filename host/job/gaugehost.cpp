// gaugehost: the panel host on the command line.
//
//   gaugehost list MODULE_FILE...
//       the gauges of each module and their element trees
//   gaugehost run [--gauges DIR] [--set VAR=VALUE]... [--fail KEY]... [--click X,Y]...
//                 [--cycles N] MODULE!GAUGE...
//       places the gauges, sets the variables (by catalogue name or id), runs update
//       cycles (clicks between the first and the second), and prints element states
//   gaugehost fly [--gauges DIR] --panel FILE --scenario FILE --trace FILE
//       flies the scenario over the panel's gauges without drawing and writes the trace,
//       the same as the main job's trace.csv
#include "command_line.h"
#include "installed_files.h"
#include "panel_flight.h"
#include "platform_echo.h"
#include "quoted_text.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The highest --cycles the option's check accepts.
constexpr long long MAX_CYCLES = 1000000;
// Each coordinate of --click must lie within ±1,048,576.
constexpr long long MAX_FACE_POINT = 1 << 20;

// Prints a header line for the placed gauge, then one indented line for each element state, in the
// order of gauge.elements.
void print_gauge(std::ostream& out, host::PlacedGauge& gauge) {
    out << gauge.module->name << "!" << gauge.name() << " (version " << gauge.gauge->header->version << ", " << gauge.face_width
        << "x" << gauge.face_height << ", " << gauge.elements.size() << " elements)\n";
    for (const host::ElementState& state : gauge.elements) out << "  " << host::describe(state) << "\n";
}

// A variable by catalogue name or id.
std::optional<u32> variable_id(const std::string& name) {
    // A catalogue name is tried first; only text that matches no name is read as an id from 0 to
    // host::MAX_VARIABLE_ID.
    if (const SimVarInfo* info = find_simvar(name.c_str())) return info->id;
    // An empty problem means the text is a whole number in range, so stoul below only ever sees
    // such text.
    if (!cli::whole_number_problem(name, 0, host::MAX_VARIABLE_ID).empty()) return std::nullopt;
    return static_cast<u32>(std::stoul(name));
}

// "VAR=VALUE": the problem with it, or an empty string.
std::string setting_problem(const std::string& setting) {
    // Splits at the first '='. The name must be known, and everything after it, even another '=',
    // must read as a number.
    const auto equals = setting.find('=');
    if (equals == std::string::npos) return text::quoted(setting) + " is not VAR=VALUE";
    const std::string name = setting.substr(0, equals);
    if (!variable_id(name)) return "unknown variable " + text::quoted(name);
    return cli::number_problem(setting.substr(equals + 1));
}

// "X,Y": the problem with it, or an empty string.
std::string click_problem(const std::string& point) {
    const auto comma = point.find(',');
    if (comma == std::string::npos) return text::quoted(point) + " is not X,Y";
    // X is checked first. Its problem is reported alone, and Y is checked only when X passes.
    std::string problem = cli::whole_number_problem(point.substr(0, comma), -MAX_FACE_POINT, MAX_FACE_POINT);
    return problem.empty() ? cli::whole_number_problem(point.substr(comma + 1), -MAX_FACE_POINT, MAX_FACE_POINT) : problem;
}

CLI::Validator checked_by(std::string (*problem)(const std::string&), const char* form) {
    // Wraps a problem function as a CLI11 validator: a non-empty returned string is the error
    // message, an empty one lets the value pass, and form describes the expected shape.
    return CLI::Validator([problem](std::string& given) { return problem(given); }, form);
}

// The faults the host recorded, one line each; the exit status: 1 when there are any.
int print_faults(std::ostream& out, const host::PanelHost& panel) {
    job::write_faults(out, panel);
    return panel.faults().empty() ? 0 : 1;
}

int list(std::ostream& out, const std::vector<std::string>& files) {
    host::PanelHost panel;
    for (const std::string& file : files) {
        host::LoadedModule& module = panel.load_module(file);
        // Every gauge of every module is placed on one panel and printed at once, before any
        // update cycle runs.
        for (const auto& gauge : module.records.gauges) print_gauge(out, panel.place(module, gauge.name));
    }
    return 0;
}

struct RunOptions {
    std::string folder = installed::gauges_folder_or("gauges");
    std::vector<std::string> settings, clicks, gauges;
    std::vector<u32> failures;
    int cycles = 1;
};

int run(std::ostream& out, const RunOptions& options) {
    // Variables and failures are set before any gauge is placed, so each gauge's first update
    // already sees them.
    host::PanelHost panel(options.folder);
    for (const std::string& setting : options.settings) {
        const auto equals = setting.find('=');
        // The settings were checked while parsing, so the '=' is present, the name resolves and
        // stod gets a valid number.
        panel.sim().set(*variable_id(setting.substr(0, equals)), std::stod(setting.substr(equals + 1)));
    }
    for (u32 key : options.failures) panel.sim().set_failure(key, true);
    for (const std::string& name : options.gauges) panel.place(name);
    for (int cycle = 0; cycle < options.cycles; ++cycle) {
        // Each cycle advances the panel by one tick of 1/host::TICKS_PER_SECOND seconds.
        panel.step(1.0 / host::TICKS_PER_SECOND);
        // Clicks are applied only after the first cycle's step, so they fall between the first and
        // second updates; with --cycles 0 no click is made.
        if (cycle != 0) continue;
        for (const std::string& point : options.clicks) {
            const auto comma = point.find(',');
            // Each click goes to every placed gauge at the same face point, in the order the
            // clicks were given.
            for (const auto& gauge : panel.placed()) panel.click(*gauge, std::stoi(point.substr(0, comma)), std::stoi(point.substr(comma + 1)));
        }
    }
    for (const auto& gauge : panel.placed()) print_gauge(out, *gauge);
    // The states are printed after the last cycle; the exit status is 1 if the host recorded any
    // fault.
    return print_faults(out, panel);
}

struct FlyOptions {
    std::string folder = installed::gauges_folder_or("gauges");
    std::string panel_path, scenario_path, trace_path;
};

int fly(std::ostream& out, const FlyOptions& options) {
    // The cockpit receives the scenario as a shared pointer, and the clock is built from the same
    // object.
    const auto scenario = std::make_shared<const job::Scenario>(job::read_scenario(options.scenario_path));
    job::Cockpit cockpit(options.folder, job::read_panel_file(options.panel_path), scenario);
    job::TraceSink trace(options.trace_path);
    const job::FlightClock clock(*scenario);
    // The trace is the only sink, paired with the clock's updates per frame.
    job::fly(cockpit, clock, {{&trace, clock.updates_per_frame()}});
    const std::size_t gauges = cockpit.placed().gauges.size();
    // For example, "120 frames of 1 gauge traced into t.csv"; the noun is singular only for
    // exactly one gauge.
    out << clock.frame_count() << " frames of " << gauges << (gauges == 1 ? " gauge" : " gauges") << " traced into " << options.trace_path << "\n";
    return print_faults(out, cockpit.host());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("The panel host: lists gauge modules, runs their gauges and flies scenarios over panels.", "gaugehost");
    cli::set_up(app);
    // Exactly one of list, run or fly must be given.
    app.require_subcommand(1);

    std::vector<std::string> files;
    CLI::App* list_command = app.add_subcommand("list", "the gauges of each module and their element trees");
    list_command->add_option("MODULE_FILE", files, "module files")->required();

    RunOptions options;
    CLI::App* run_command = app.add_subcommand("run", "places gauges, runs update cycles and prints element states");
    run_command->add_option("--gauges", options.folder, "the gauges folder")->capture_default_str();
    run_command->add_option("--set", options.settings, "sets a variable (catalogue name or id)")->check(checked_by(setting_problem, "VAR=VALUE"));
    // Failure keys are whole numbers from 1 to 0xFFFFFFFF.
    run_command->add_option("--fail", options.failures, "switches a failure condition on")->check(cli::whole_number(1, 0xFFFFFFFFll));
    run_command->add_option("--click", options.clicks, "clicks a face point after the first cycle")->check(checked_by(click_problem, "X,Y"));
    // --cycles 0 places the gauges and prints their states without running an update.
    run_command->add_option("--cycles", options.cycles, "update cycles to run")->check(cli::whole_number(0, MAX_CYCLES))->capture_default_str();
    run_command->add_option("MODULE!GAUGE", options.gauges, "gauges to place")->required();

    FlyOptions flight;
    CLI::App* fly_command = app.add_subcommand("fly", "flies a scenario over a panel without drawing and writes the trace");
    fly_command->add_option("--gauges", flight.folder, "the gauges folder")->capture_default_str();
    fly_command->add_option("--panel", flight.panel_path, "the panel file")->required();
    fly_command->add_option("--scenario", flight.scenario_path, "the flight scenario")->required();
    fly_command->add_option("--trace", flight.trace_path, "the trace to write (CSV), as the main job's trace.csv")->required();

    return cli::run(app, argc, argv, [&](std::ostream& out) {
        // The platform echo lives for the whole command and writes to standard error.
        const host::PlatformEcho platform_echo(std::cerr);
        if (list_command->parsed()) return list(out, files);
        // Exactly one subcommand was parsed, so a command that is neither list nor fly is run.
        return fly_command->parsed() ? fly(out, flight) : run(out, options);
    });
}
