/*
 * Finds the installation from the folder of the running executable. folders() works out the gauges
 * and data folders once per process and keeps them only when both are existing directories;
 * otherwise it keeps two empty paths. Each public lookup falls back to the caller's default when
 * that check failed. user_state_folder depends only on the environment.
 */
#include "installed_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace installed {

namespace {

std::filesystem::path program_folder() {
#if defined(_WIN32)
    // 32768 wide characters holds the longest extended path. A result that fills the whole buffer
    // is treated as cut short.
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return {};
    return std::filesystem::path(path.data(), path.data() + length).parent_path();
#else
    std::error_code error;
    // When /proc/self/exe cannot be read, the program counts as not installed.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
#endif
}

struct Folders {
    std::filesystem::path gauges, data;
};

const Folders& folders() {
    // The lambda runs only on the first call; later calls return the same result for the rest of
    // the process.
    static const Folders found = [] {
        const std::filesystem::path bin = program_folder();
        if (bin.empty()) return Folders{};
        // lexically_normal folds the ".." steps, so "<prefix>/bin/../share/x" becomes
        // "<prefix>/share/x".
        Folders candidate{(bin / GAUGE_INSTALLED_GAUGES).lexically_normal(), (bin / GAUGE_INSTALLED_DATA).lexically_normal()};
        std::error_code error;
        // Errors are absorbed into error, so an unreadable folder counts as missing. Both folders
        // must exist, or neither is used.
        if (!std::filesystem::is_directory(candidate.gauges, error) || !std::filesystem::is_directory(candidate.data, error)) {
            return Folders{};
        }
        return candidate;
    }();
    return found;
}

} // namespace

// The gauges path is empty exactly when the installation was not found.
bool running_installed() { return !folders().gauges.empty(); }

std::string gauges_folder_or(const std::string& otherwise) {
    return running_installed() ? folders().gauges.string() : otherwise;
}

std::string data_path_or(const std::string& below_data, const std::string& otherwise) {
    return running_installed() ? (folders().data / below_data).string() : otherwise;
}

std::string user_state_folder(const std::string& below) {
    std::filesystem::path state;
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory specification requires.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        state = std::filesystem::path(home) / ".local" / "state";
    } else {
        return {};
    }
    // For example, HOME=/home/u with below "logs" gives /home/u/.local/state/<package>/logs.
    return (state / GAUGE_PACKAGE_NAME / below).string();
}

} // namespace installed
