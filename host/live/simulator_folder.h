// The folder the gauges run in, laid out as the simulator's own: the radio altimeter reads
// its alert tone from Sound\RA_BEEP.WAV and keeps its decision height in Aircraft\ below
// the current folder.
#pragma once

#include <filesystem>

namespace live {

// Makes the folder with its Sound and Aircraft folders, and copies `tone` in as the alert
// tone when the folder has none yet (a tone of the user's own stays). Throws
// std::runtime_error naming what cannot be made.
void prepare_simulator_folder(const std::filesystem::path& folder, const std::filesystem::path& tone);

} // namespace live
