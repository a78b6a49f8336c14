/*
 * Synthesises a two-note chime into a buffer of doubles and returns it as a mono 16-bit PCM RIFF
 * WAVE file in memory. add_note adds each note into a shared buffer, so notes that overlap sum.
 * alert_tone_wave then scales the result by its loudest absolute sample to 70% of full scale and
 * writes the header fields little-endian ahead of the samples.
 */
#include "alert_tone.h"

#include "little_endian.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using little_endian::put16;
using little_endian::put32;

// Writes exactly four characters and no terminator, so `tag` must have at least four.
void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// One struck note: a fundamental with two fading overtones, a 4 ms attack so that it
// starts without a click, and a bell's exponential decay.
void add_note(std::vector<double>& samples, double start_s, double length_s, double frequency) {
    // Both positions truncate to whole samples: a start of 0.32 s gives index 7056 and a length of
    // 0.48 s gives 10584 samples.
    const int first = static_cast<int>(start_s * ALERT_TONE_RATE);
    const int count = static_cast<int>(length_s * ALERT_TONE_RATE);
    // Samples past the end of the buffer are dropped, so a note that would run past 0.8 s is cut
    // short.
    for (int i = 0; i < count && first + i < static_cast<int>(samples.size()); ++i) {
        const double t = static_cast<double>(i) / ALERT_TONE_RATE;
        const double attack = std::min(1.0, t / 0.004);
        // The release falls to zero over the last 20 ms so the note also ends without a click; 10
        // ms before the end it is 0.5.
        const double release = std::min(1.0, (length_s - t) / 0.02);
        const double envelope = attack * release * std::exp(-t * 5.0);
        const double w = 2 * std::numbers::pi * frequency * t;
        // The second harmonic decays faster than the envelope, because of its extra exp(-8t),
        // while the third only follows the envelope.
        samples[first + i] += envelope * (std::sin(w) + 0.35 * std::sin(2 * w) * std::exp(-t * 8) + 0.12 * std::sin(3 * w));
    }
}

} // namespace

std::vector<std::uint8_t> alert_tone_wave() {
    // High then low, a major third apart: the familiar altitude-alert "ding-dong".
    std::vector<double> samples(static_cast<std::size_t>(0.8 * ALERT_TONE_RATE), 0.0);
    add_note(samples, 0.0, 0.38, 1318.5);
    // The low note starts at 0.32 s, before the high one ends at 0.38 s, so the two notes sum for
    // 60 ms.
    add_note(samples, 0.32, 0.48, 1046.5);
    // The 1e-9 floor keeps the division below finite if the buffer were silent.
    const double peak = std::max(1e-9, std::abs(*std::max_element(samples.begin(), samples.end(), [](double a, double b) {
                                     return std::abs(a) < std::abs(b);
                                 })));
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    put_tag(out, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk header and body
    // (8 + 16), and the data chunk header and samples; 17640 samples give 4 + 24 + 8 + 35280 =
    // 35316.
    put32(out, 4 + (8 + 16) + (8 + data_bytes));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, ALERT_TONE_RATE);
    // Byte rate is the sample rate times the two-byte block: 44100.
    put32(out, ALERT_TONE_RATE * 2);
    put16(out, 2);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_bytes);
    for (double s : samples) {
        // Scaling to 0.7 leaves headroom; the clamp keeps rounding inside the symmetric 16-bit
        // range.
        const long value = std::lround(s / peak * 0.7 * 32767);
        // Going through int16_t to uint32_t and masking keeps the two's-complement low 16 bits, so
        // -1 is written as 0xFFFF.
        put16(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::clamp(value, -32767L, 32767L))) & 0xFFFF);
    }
    return out;
}
