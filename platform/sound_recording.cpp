// The recording's mixing and its WAV file: what each buffer sounded is kept where it
// began, overlapping stretches are mixed and the silence between them is written only
// into the file.
#include "sound_recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::detail {
namespace {

// Blocks of 64 KiB keep the memory used while writing the same however long the track is.
constexpr std::size_t WRITE_BLOCK = 1 << 16;

// The format tag is not compared; only PCM buffers reach the recording.
bool same_format(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample;
}

// 8-bit samples are unsigned around 128, so one offset is taken off the sum: 200 + 200 - 128 = 272
// clamps to 255. 16-bit samples are signed little-endian pairs added and clamped to the 16-bit
// range.
void mix(const WAVEFORMATEX& format, BYTE* into, const BYTE* samples, std::size_t bytes) {
    if (format.wBitsPerSample == 8) {
        for (std::size_t i = 0; i < bytes; ++i) into[i] = static_cast<BYTE>(std::clamp(into[i] + samples[i] - 128, 0, 255));
        return;
    }
    // A trailing odd byte in 16-bit data is left as it was.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const int a = static_cast<std::int16_t>(into[i] | into[i + 1] << 8);
        const int b = static_cast<std::int16_t>(samples[i] | samples[i + 1] << 8);
        const int sum = std::clamp(a + b, -32768, 32767);
        into[i] = static_cast<BYTE>(sum & 0xFF);
        into[i + 1] = static_cast<BYTE>((sum >> 8) & 0xFF);
    }
}

void put_u32(std::vector<BYTE>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}
void put_u16(std::vector<BYTE>& out, std::uint16_t value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}
void put_id(std::vector<BYTE>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The 44-byte header of a plain PCM WAV file; the RIFF size counts the pad byte, so 1001 data
// bytes give 36 + 1001 + 1 = 1038.
std::vector<BYTE> wave_header(const Recording& take) {
    const auto data_bytes = static_cast<std::uint32_t>(take.length);
    std::vector<BYTE> header;
    header.reserve(44);
    put_id(header, "RIFF");
    put_u32(header, 36 + data_bytes + (data_bytes & 1));
    put_id(header, "WAVE");
    put_id(header, "fmt ");
    put_u32(header, 16);
    put_u16(header, take.format.wFormatTag);
    put_u16(header, take.format.nChannels);
    put_u32(header, take.format.nSamplesPerSec);
    put_u32(header, take.format.nAvgBytesPerSec);
    put_u16(header, take.format.nBlockAlign);
    put_u16(header, take.format.wBitsPerSample);
    put_id(header, "data");
    put_u32(header, data_bytes);
    return header;
}

} // namespace

Recording& recording() {
    static Recording instance;
    return instance;
}

// Each block starts as silence and every stretch overlapping it is mixed in; for the block at
// 65536, a stretch at 60000 of 10000 bytes mixes its bytes 5536 onward into the block's first
// 4464.
std::string write_wave_file(const Recording& take) {
    std::FILE* file = std::fopen(take.path.c_str(), "wb");
    if (file == nullptr) return take.path + ": " + std::strerror(errno);
    bool written = true;
    auto put = [&](const BYTE* bytes, std::size_t count) { written = written && std::fwrite(bytes, 1, count, file) == count; };
    const std::vector<BYTE> header = wave_header(take);
    put(header.data(), header.size());
    std::vector<BYTE> block;
    for (std::uint64_t at = 0; at < take.length && written; at += block.size()) {
        block.assign(static_cast<std::size_t>(std::min<std::uint64_t>(WRITE_BLOCK, take.length - at)), take.silence());
        for (const Recording::Stretch& stretch : take.sounded) {
            const std::uint64_t begin = std::max(at, stretch.offset);
            const std::uint64_t end = std::min(at + block.size(), stretch.offset + stretch.samples.size());
            if (begin < end) {
                mix(take.format, block.data() + (begin - at), stretch.samples.data() + (begin - stretch.offset),
                    static_cast<std::size_t>(end - begin));
            }
        }
        put(block.data(), block.size());
    }
    const BYTE pad = 0;
    // The data chunk is padded to an even length, as the RIFF size in the header already assumes.
    if (take.length % 2 != 0) put(&pad, 1);
    // The first failed write stops the loop; a failure from fclose is reported only if writing
    // went well.
    std::string problem = written ? std::string() : take.path + ": " + std::strerror(errno);
    if (std::fclose(file) != 0 && problem.empty()) problem = take.path + ": " + std::strerror(errno);
    return problem;
}

// The first buffer to sound sets the recording's format, replacing the one start_recording set;
// later sound in another format is dropped, as is sound while no recording runs.
void record_samples(const WAVEFORMATEX& format, double start, const BYTE* samples, std::size_t bytes) {
    Recording& take = recording();
    if (!take.running || bytes == 0) return;
    if (!take.has_format) {
        take.format = format;
        take.format.cbSize = 0;
        take.has_format = true;
    }
    if (!same_format(take.format, format)) return;
    std::uint64_t offset = 0;
    if (!take.offset_of(start, offset)) {
        // Sound that began before the recording: only its part after the start counts.
        if (!(start < take.start)) return;
        // Whole frames before the recording's start are skipped: a stretch that began 0.5 s early
        // at 22050 Hz with 4-byte frames loses 11025 * 4 = 44100 bytes and the rest lands at
        // offset 0.
        const double skipped_frames = std::ceil((take.start - start) * format.nSamplesPerSec);
        const double skipped = skipped_frames * format.nBlockAlign;
        if (!(skipped < static_cast<double>(bytes))) return;
        samples += static_cast<std::size_t>(skipped);
        bytes -= static_cast<std::size_t>(skipped);
        offset = 0;
    }
    // The length covers this stretch's end, unless that passes the limit and marks the recording
    // too long.
    take.extend_to(offset + bytes);
    if (take.too_long) return;
    take.sounded.push_back({offset, std::vector<BYTE>(samples, samples + bytes)});
}

// Resets every field, running included, so the stretches are dropped and no file is written.
void discard_recording() { recording() = Recording{}; }

} // namespace platform::detail
