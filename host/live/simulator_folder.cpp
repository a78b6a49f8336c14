/*
 * Creates the Sound and Aircraft folders under `folder`, then copies the alert tone into Sound
 * only when no RA_BEEP.WAV is there yet.
 */
#include "simulator_folder.h"

#include <stdexcept>
#include <system_error>

namespace live {

namespace fs = std::filesystem;

void prepare_simulator_folder(const fs::path& folder, const fs::path& tone) {
    std::error_code error;
    for (const char* below : {"Sound", "Aircraft"}) {
        fs::create_directories(folder / below, error);
        if (error) throw std::runtime_error("the simulator folder " + (folder / below).string() + " cannot be made: " + error.message());
    }
    const fs::path placed = folder / "Sound" / "RA_BEEP.WAV";
    // A tone already in place is kept, and when `tone` is not a regular file nothing is copied and
    // nothing is thrown.
    if (fs::exists(placed, error) || !fs::is_regular_file(tone, error)) return;
    fs::copy_file(tone, placed, error);
    if (error) throw std::runtime_error("the alert tone cannot be copied to " + placed.string() + ": " + error.message());
}

} // namespace live
