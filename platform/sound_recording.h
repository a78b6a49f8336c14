// The recording of what the sound device plays: the device's buffers add what they
// sounded to it, the control functions start it and write it out as a WAV file.
#pragma once

#include "platform_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::detail {

// The most sample bytes a WAV file's 32-bit size fields can count: the RIFF size is the
// data, its pad byte and 36 bytes of headers.
constexpr std::uint64_t LONGEST_WAVE_DATA = 0xFFFFFFFFull - 36 - 1;

// What the device played, kept as the stretches that sounded: the silence between them
// costs no memory and is written only into the file.
struct Recording {
    bool running = false;
    std::string path;
    double start = 0.0;
    bool has_format = false;
    WAVEFORMATEX format{};
    struct Stretch {
        std::uint64_t offset;
        std::vector<BYTE> samples;
    };
    std::vector<Stretch> sounded;
    std::uint64_t length = 0; // bytes of samples, silence included
    bool too_long = false;

    BYTE silence() const { return format.wBitsPerSample == 8 ? 0x80 : 0x00; }
    std::uint64_t limit() const { return LONGEST_WAVE_DATA / format.nBlockAlign * format.nBlockAlign; }
    // The byte offset of clock time `seconds`, or false when it lies before the start.
    // A moment past what a WAV file can hold marks the recording too long.
    bool offset_of(double seconds, std::uint64_t& offset) {
        const double frames = std::floor((seconds - start) * format.nSamplesPerSec + CLOCK_ROUNDING_FRAMES);
        if (!(frames >= 0.0)) return false;
        if (!(frames * format.nBlockAlign <= static_cast<double>(limit()))) {
            too_long = true;
            return false;
        }
        offset = static_cast<std::uint64_t>(frames) * format.nBlockAlign;
        return true;
    }
    void extend_to(std::uint64_t bytes) {
        if (bytes > limit()) too_long = true;
        else length = std::max(length, bytes);
    }
};

// The recording under way, or the idle one.
Recording& recording();

// Writes the file block by block, mixing in what sounded; the reason when it fails.
std::string write_wave_file(const Recording& take);

} // namespace platform::detail
