// Writes the radio altimeter's alert tone file.
//
//   tone_tool --out Sound/RA_BEEP.WAV
#include "alert_tone.h"
#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

int main(int argc, char** argv) {
    CLI::App app("Writes the radio altimeter's alert tone as a PCM WAVE file.", "tone_tool");
    cli::set_up(app);
    std::string path;
    app.add_option("--out", path, "the file to write")->required();
    return cli::run(app, argc, argv, [&](std::ostream&) {
        const std::vector<std::uint8_t> wave = alert_tone_wave();
        // trunc replaces any existing file at the path rather than appending.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
        out.close();
        // The stream state is checked after close, so a failure to open, write or flush all end
        // here. The error is raised as an exception.
        if (!out) throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno));
        return 0;
    });
}
