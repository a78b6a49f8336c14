// Where an installed program's files lie, found from where the program itself is: a
// program in <prefix>/bin takes the modules in <prefix>/lib/<package>/gauges and the
// panels, scenarios, tone and page in <prefix>/share/<package>. A program run from a
// build folder has no installation, and its options keep their plain defaults.
#pragma once

#include <string>

namespace installed {

// True when the program runs from an installation whose folders are all there.
bool running_installed();

// The installed gauges folder, or `otherwise` when not installed.
std::string gauges_folder_or(const std::string& otherwise);
// A path below the installed data folder ("panels/twin_turboprop.cfg"), or `otherwise`.
std::string data_path_or(const std::string& below_data, const std::string& otherwise);
// A folder of the package's below the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state), for what a program keeps from run to run; empty when the environment
// names no home.
std::string user_state_folder(const std::string& below);

} // namespace installed
