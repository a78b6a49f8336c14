// The sound services for the modules: the audio compression manager's metrics and a
// DirectSound device that keeps time by the platform clock and can record what it plays.
// Only secondary buffers holding PCM samples are supplied; volume and pan are kept but do
// not change the recording.
#include "platform_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

using platform::detail::enter;
using platform::detail::now;
using platform::detail::open_counts;

// Answers only the maximum-format-size metric, and only for the manager as a whole with a null
// object; if enter returns false the call fails before anything else is looked at.
PLATFORM_API MMRESULT acmMetrics(HACMOBJ object, UINT metric, LPVOID value) {
    if (!enter("acmMetrics")) return MMSYSERR_ERROR;
    if (metric != ACM_METRIC_MAX_SIZE_FORMAT) return MMSYSERR_NOTSUPPORTED;
    if (object != nullptr || value == nullptr) return MMSYSERR_INVALPARAM;
    // The largest format any installed codec uses: plain PCM with its extra-size field.
    *static_cast<DWORD*>(value) = sizeof(WAVEFORMATEX);
    return MMSYSERR_NOERROR;
}

namespace {

// Upper bound on the cooperative level; SetCooperativeLevel accepts DSSCL_NORMAL through this
// value.
constexpr DWORD DSSCL_LAST_LEVEL = 4;
// Besides the full sizeof(DSBUFFERDESC), a description of this byte size is accepted, so callers
// filling only its first five fields still pass.
constexpr DWORD FIVE_FIELD_DESCRIPTION_SIZE = 20;
// Any flag outside this set makes CreateSoundBuffer answer DSERR_INVALIDPARAM, before the format
// is examined.
constexpr DWORD BUFFER_FLAGS_SUPPLIED =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;
// Lower bound on the sample rate supported_pcm accepts; HIGHEST_RATE is the upper, and the refusal
// message quotes both.
constexpr DWORD LOWEST_RATE = 100;
// Clock times are sums of decimal fractions; this keeps a moment that lands on a sample
// boundary from falling one sample short.
constexpr double CLOCK_ROUNDING_FRAMES = 1e-6;
// Upper bound on the sample rate supported_pcm accepts.
constexpr DWORD HIGHEST_RATE = 200000;

// The derived fields must match: mono 8-bit at 11025 Hz needs nBlockAlign 1 * 8 / 8 = 1 and
// nAvgBytesPerSec 11025 * 1 = 11025; any mismatch, another tag, or a rate out of range refuses the
// format.
bool supported_pcm(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 && format.nSamplesPerSec >= LOWEST_RATE &&
           format.nSamplesPerSec <= HIGHEST_RATE && format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

// Stretches from buffers whose channels, rate or bits differ from the recording's are left out;
// the tag is not compared since only PCM buffers exist.
bool same_format(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample;
}

class SoundBuffer;
// The live buffers: added by the constructor, removed by the final Release, and walked by
// settle_sound and sound_playing; the function-local static is made on first use.
std::set<SoundBuffer*>& sound_buffers() {
    static std::set<SoundBuffer*> live;
    return live;
}

// A static secondary buffer. While it plays, one stretch of its samples sounds from
// `segment_start` (clock time) onward, beginning at `segment_position`.
class SoundBuffer final : public IDirectSoundBuffer {
public:
    // Sample memory is zeroed at the requested size and the count of references starts at 1;
    // cbSize is cleared so GetFormat returns PCM without extra bytes.
    SoundBuffer(const WAVEFORMATEX& format, DWORD flags, DWORD bytes) : format_(format), flags_(flags), samples_(bytes) {
        format_.cbSize = 0;
        sound_buffers().insert(this);
        ++open_counts().sound_buffers;
    }

    // No other interface is given; the out pointer is cleared anyway.
    HRESULT QueryInterface(const GUID&, void** object) override {
        enter("IDirectSoundBuffer::QueryInterface");
        if (object != nullptr) *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    ULONG AddRef() override {
        enter("IDirectSoundBuffer::AddRef");
        return ++references_;
    }
    // When the last reference goes, cut first records any sound still playing by the clock, then
    // the buffer leaves the registry and the open count before it is deleted.
    ULONG Release() override {
        enter("IDirectSoundBuffer::Release");
        if (--references_ > 0) return references_;
        cut();
        sound_buffers().erase(this);
        --open_counts().sound_buffers;
        delete this;
        return 0;
    }
    // DSBCAPS_LOCSOFTWARE is always added to the creation flags; transfer rate and CPU overhead
    // read as zero.
    HRESULT GetCaps(DSBCAPS* caps) override {
        if (!enter("IDirectSoundBuffer::GetCaps")) return DSERR_GENERIC;
        if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = size();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    // After settle, a buffer that has run to its end reads as stopped at 0. Both cursors are the
    // same position: at 44100 Hz stereo 16-bit, 0.01 s after playing from 0 the cursor is 441 * 4
    // = 1764.
    HRESULT GetCurrentPosition(DWORD* play_cursor, DWORD* write_cursor) override {
        if (!enter("IDirectSoundBuffer::GetCurrentPosition")) return DSERR_GENERIC;
        settle();
        const DWORD position = playing_ ? segment_position_ + elapsed_bytes() : position_;
        if (play_cursor != nullptr) *play_cursor = position;
        if (write_cursor != nullptr) *write_cursor = position;
        return DS_OK;
    }
    // A caller may ask only for the size by passing a null format; otherwise the space must hold a
    // whole WAVEFORMATEX.
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* size_written) override {
        if (!enter("IDirectSoundBuffer::GetFormat")) return DSERR_GENERIC;
        if (format != nullptr && size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
        if (format != nullptr) *format = format_;
        if (size_written != nullptr) *size_written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override { return get_control("IDirectSoundBuffer::GetVolume", DSBCAPS_CTRLVOLUME, volume_, volume); }
    HRESULT GetPan(LONG* pan) override { return get_control("IDirectSoundBuffer::GetPan", DSBCAPS_CTRLPAN, pan_, pan); }
    // The rate given back is always the format's own, since SetFrequency refuses every change.
    HRESULT GetFrequency(DWORD* frequency) override {
        if (!enter("IDirectSoundBuffer::GetFrequency")) return DSERR_GENERIC;
        if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) return DSERR_CONTROLUNAVAIL;
        if (frequency == nullptr) return DSERR_INVALIDPARAM;
        *frequency = format_.nSamplesPerSec;
        return DS_OK;
    }
    // settle first, so a buffer whose samples have all sounded by the clock reports 0.
    HRESULT GetStatus(DWORD* status) override {
        if (!enter("IDirectSoundBuffer::GetStatus")) return DSERR_GENERIC;
        if (status == nullptr) return DSERR_INVALIDPARAM;
        settle();
        *status = playing_ ? DSBSTATUS_PLAYING : 0;
        return DS_OK;
    }
    HRESULT Initialize(IDirectSound*, const DSBUFFERDESC*) override {
        enter("IDirectSoundBuffer::Initialize");
        return DSERR_ALREADYINITIALIZED;
    }
    // DSBLOCK_ENTIREBUFFER makes the count the whole size before validation, and a lock already
    // held refuses a new one.
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* first_bytes, void** second, DWORD* second_bytes,
                 DWORD flags) override {
        if (!enter("IDirectSoundBuffer::Lock")) return DSERR_GENERIC;
        if ((flags & DSBLOCK_ENTIREBUFFER) != 0) bytes = size();
        if (first == nullptr || first_bytes == nullptr || (flags & ~DSBLOCK_ENTIREBUFFER) != 0 || offset >= size() ||
            bytes == 0 || bytes > size() || locked_) {
            return DSERR_INVALIDPARAM;
        }
        // The region wraps round the end of the buffer into a second part.
        const DWORD first_part = std::min(bytes, size() - offset);
        const DWORD second_part = bytes - first_part;
        // When the region wraps, both second pointers are needed to return the second part.
        if (second_part > 0 && (second == nullptr || second_bytes == nullptr)) return DSERR_INVALIDPARAM;
        *first = samples_.data() + offset;
        *first_bytes = first_part;
        if (second != nullptr) *second = second_part > 0 ? samples_.data() : nullptr;
        if (second_bytes != nullptr) *second_bytes = second_part;
        // The lock is remembered so Unlock can match the first pointer and bound the sizes it
        // receives.
        locked_ = true;
        locked_first_ = static_cast<BYTE*>(*first);
        locked_first_bytes_ = first_part;
        locked_second_bytes_ = second_part;
        return DS_OK;
    }
    // Looping and any other flag are refused. settle runs first, so a buffer that finished, its
    // position_ reset to 0, starts again from the beginning; one still playing is left as it is.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
        if (!enter("IDirectSoundBuffer::Play")) return DSERR_GENERIC;
        if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
        if ((flags & DSBPLAY_LOOPING) != 0 || flags != 0) return DSERR_UNSUPPORTED;
        settle();
        if (!playing_) start(position_);
        return DS_OK;
    }
    // A playing buffer is cut, recording what sounded until now, and restarted at the new
    // position; a stopped one just stores it for Play.
    HRESULT SetCurrentPosition(DWORD position) override {
        if (!enter("IDirectSoundBuffer::SetCurrentPosition")) return DSERR_GENERIC;
        if (position >= size()) return DSERR_INVALIDPARAM;
        settle();
        if (playing_) {
            cut();
            start(position);
        } else {
            position_ = position;
        }
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override {
        enter("IDirectSoundBuffer::SetFormat");
        return DSERR_INVALIDCALL; // a secondary buffer keeps the format it was made with
    }
    HRESULT SetVolume(LONG volume) override {
        return set_control("IDirectSoundBuffer::SetVolume", DSBCAPS_CTRLVOLUME, DSBVOLUME_MIN, DSBVOLUME_MAX, volume, volume_);
    }
    HRESULT SetPan(LONG pan) override {
        return set_control("IDirectSoundBuffer::SetPan", DSBCAPS_CTRLPAN, DSBPAN_LEFT, DSBPAN_RIGHT, pan, pan_);
    }
    HRESULT SetFrequency(DWORD) override {
        enter("IDirectSoundBuffer::SetFrequency");
        return DSERR_UNSUPPORTED;
    }
    // After cut, position_ is where the sound had got to by the clock, and Play resumes there.
    HRESULT Stop() override {
        if (!enter("IDirectSoundBuffer::Stop")) return DSERR_GENERIC;
        cut();
        return DS_OK;
    }
    // Counts smaller than those locked pass; the second pointer is not checked against the lock.
    HRESULT Unlock(void* first, DWORD first_bytes, void*, DWORD second_bytes) override {
        if (!enter("IDirectSoundBuffer::Unlock")) return DSERR_GENERIC;
        if (!locked_ || first != locked_first_ || first_bytes > locked_first_bytes_ ||
            second_bytes > locked_second_bytes_) {
            return DSERR_INVALIDPARAM;
        }
        locked_ = false;
        return DS_OK;
    }
    HRESULT Restore() override {
        enter("IDirectSoundBuffer::Restore");
        return DS_OK; // the memory of a software buffer is never lost
    }

    // Playback that has run to its end by the clock is finished and recorded.
    void settle() {
        // elapsed_bytes is capped at the bytes left after segment_position_, so equality means the
        // buffer's end has sounded: the rest is recorded and the cursor goes back to 0.
        if (!playing_ || elapsed_bytes() < size() - segment_position_) return;
        record(size());
        playing_ = false;
        position_ = 0;
    }
    // Records what has sounded so far and goes on sounding from here.
    void record_so_far() {
        // If the buffer ran out, settle has recorded it and it now reads as stopped, so there is
        // nothing left to add.
        settle();
        if (!playing_) return;
        const DWORD reached = segment_position_ + elapsed_bytes();
        record(reached);
        // The stretch restarts at this moment and byte, so the next record begins exactly where
        // this one stopped.
        segment_start_ = now();
        segment_position_ = reached;
    }
    bool playing() {
        settle();
        return playing_;
    }

private:
    DWORD size() const { return static_cast<DWORD>(samples_.size()); }
    // Elapsed clock time becomes whole frames: at 44100 Hz with 2-byte frames, 0.25 s gives
    // floor(11025 + 1e-6) = 11025 frames, 22050 bytes, never more than what is left. Zero,
    // negative or NaN time gives 0.
    DWORD elapsed_bytes() const {
        const double seconds = now() - segment_start_;
        const DWORD remaining = size() - segment_position_;
        if (!(seconds > 0.0)) return 0;
        const double frames = std::floor(seconds * format_.nSamplesPerSec + CLOCK_ROUNDING_FRAMES);
        const double bytes = frames * format_.nBlockAlign;
        return bytes >= remaining ? remaining : static_cast<DWORD>(bytes);
    }
    void start(DWORD position) {
        playing_ = true;
        segment_start_ = now();
        segment_position_ = position;
    }
    // Stops the sound where it has got to by the clock.
    void cut() {
        // settle first; a buffer already at its end is recorded there with its cursor back at 0.
        settle();
        if (!playing_) return;
        position_ = segment_position_ + elapsed_bytes();
        record(position_);
        playing_ = false;
    }
    // Hands the recording the clock time the stretch began and the bytes sounded from
    // segment_position_ up to end.
    void record(DWORD end) {
        platform::detail::record_samples(format_, segment_start_, samples_.data() + segment_position_,
                                         end - segment_position_);
    }
    // The capability flag is checked before the pointer, so a buffer lacking the control answers
    // DSERR_CONTROLUNAVAIL even to a null pointer.
    HRESULT get_control(const char* name, DWORD control, LONG value, LONG* out) {
        if (!enter(name)) return DSERR_GENERIC;
        if ((flags_ & control) == 0) return DSERR_CONTROLUNAVAIL;
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = value;
        return DS_OK;
    }
    // A value outside lowest..highest is refused; an accepted one is kept only for the matching
    // getter to return.
    HRESULT set_control(const char* name, DWORD control, LONG lowest, LONG highest, LONG value, LONG& kept) {
        if (!enter(name)) return DSERR_GENERIC;
        if ((flags_ & control) == 0) return DSERR_CONTROLUNAVAIL;
        if (value < lowest || value > highest) return DSERR_INVALIDPARAM;
        kept = value;
        return DS_OK;
    }

    // Begins at 1 for the creator's reference; Release deletes the buffer when it reaches 0.
    ULONG references_ = 1;
    WAVEFORMATEX format_;
    DWORD flags_;
    std::vector<BYTE> samples_;
    // Set by Lock and cleared by Unlock; while set, Lock refuses.
    bool locked_ = false;
    BYTE* locked_first_ = nullptr;
    DWORD locked_first_bytes_ = 0;
    DWORD locked_second_bytes_ = 0;
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = 0;
    // True while a stretch is sounding; settle, cut and reaching the end clear it.
    bool playing_ = false;
    // The cursor used while stopped: where Play starts and what GetCurrentPosition reports.
    DWORD position_ = 0;
    // Clock time the current stretch began, set by start and record_so_far.
    double segment_start_ = 0.0;
    DWORD segment_position_ = 0;
};

// A reference-counted device that can only make SoundBuffers; open devices are counted in
// open_counts.
class SoundDevice final : public IDirectSound {
public:
    SoundDevice() { ++open_counts().sound_devices; }

    HRESULT QueryInterface(const GUID&, void** object) override {
        enter("IDirectSound::QueryInterface");
        if (object != nullptr) *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    ULONG AddRef() override {
        enter("IDirectSound::AddRef");
        return ++references_;
    }
    ULONG Release() override {
        enter("IDirectSound::Release");
        if (--references_ > 0) return references_;
        --open_counts().sound_devices;
        delete this;
        return 0;
    }
    // The out pointer is cleared first so it stays null on every failure; checks go enter,
    // aggregation, description fields, then format.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, LPUNKNOWN outer) override {
        if (buffer != nullptr) *buffer = nullptr;
        if (!enter("IDirectSound::CreateSoundBuffer")) return DSERR_OUTOFMEMORY;
        if (outer != nullptr) return DSERR_NOAGGREGATION;
        if (description == nullptr || buffer == nullptr ||
            (description->dwSize != FIVE_FIELD_DESCRIPTION_SIZE && description->dwSize != sizeof(DSBUFFERDESC)) ||
            (description->dwFlags & ~BUFFER_FLAGS_SUPPLIED) != 0 || description->dwReserved != 0 ||
            description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX ||
            description->lpwfxFormat == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        // An unsupported format is described through refuse before DSERR_BADFORMAT comes back.
        if (!supported_pcm(*description->lpwfxFormat)) {
            const WAVEFORMATEX& format = *description->lpwfxFormat;
            platform::detail::refuse("the sound device cannot play a tone of format " + std::to_string(format.wFormatTag) + ", " +
                                     std::to_string(format.nChannels) + " channels, " + std::to_string(format.wBitsPerSample) +
                                     " bits, " + std::to_string(format.nSamplesPerSec) +
                                     " samples per second (it plays PCM of 8 or 16 bits, 1 or 2 channels, 100 to 200000 samples per second)");
            return DSERR_BADFORMAT;
        }
        *buffer = new SoundBuffer(*description->lpwfxFormat, description->dwFlags, description->dwBufferBytes);
        return DS_OK;
    }
    HRESULT GetCaps(DSCAPS*) override {
        enter("IDirectSound::GetCaps");
        return DSERR_UNSUPPORTED;
    }
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer*, IDirectSoundBuffer** duplicate) override {
        enter("IDirectSound::DuplicateSoundBuffer");
        if (duplicate != nullptr) *duplicate = nullptr;
        return DSERR_UNSUPPORTED;
    }
    // Window and level are checked and nothing is kept.
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        if (!enter("IDirectSound::SetCooperativeLevel")) return DSERR_GENERIC;
        if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_LAST_LEVEL) return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT Compact() override {
        enter("IDirectSound::Compact");
        return DS_OK;
    }
    HRESULT GetSpeakerConfig(DWORD*) override {
        enter("IDirectSound::GetSpeakerConfig");
        return DSERR_UNSUPPORTED;
    }
    HRESULT SetSpeakerConfig(DWORD) override {
        enter("IDirectSound::SetSpeakerConfig");
        return DSERR_UNSUPPORTED;
    }
    HRESULT Initialize(const GUID*) override {
        enter("IDirectSound::Initialize");
        return DSERR_ALREADYINITIALIZED;
    }

private:
    ULONG references_ = 1;
};

// ---- the recording ---------------------------------------------------------------------

// The most sample bytes a WAV file's 32-bit size fields can count: the RIFF size is the
// data, its pad byte and 36 bytes of headers.
constexpr std::uint64_t LONGEST_WAVE_DATA = 0xFFFFFFFFull - 36 - 1;
// The file is written 64 KiB at a time, so the memory used while writing does not grow with the
// track.
constexpr std::size_t WRITE_BLOCK = 1 << 16;

// What the device played, kept as the stretches that sounded: the silence between them
// costs no memory and is written only into the file.
struct Recording {
    // Set by start_recording; record_samples ignores sound while it is false.
    bool running = false;
    std::string path;
    // Clock time that maps to byte offset 0 of the track.
    double start = 0.0;
    // False until the first sound arrives, so the first buffer's format replaces the one
    // start_recording set.
    bool has_format = false;
    WAVEFORMATEX format{};
    struct Stretch {
        // Byte position in the track where the stretch began; stretches may overlap and are mixed
        // when written.
        std::uint64_t offset;
        std::vector<BYTE> samples;
    };
    std::vector<Stretch> sounded;
    std::uint64_t length = 0; // bytes of samples, silence included
    // Once set, no further stretch is kept and stop_recording reports the problem instead of
    // writing a file.
    bool too_long = false;

    // 8-bit PCM is unsigned, so its midpoint 0x80 is silence; 16-bit silence is zero.
    BYTE silence() const { return format.wBitsPerSample == 8 ? 0x80 : 0x00; }
    // The longest data rounded down to whole frames: with 4-byte frames, 4294967258 becomes
    // 4294967256.
    std::uint64_t limit() const { return LONGEST_WAVE_DATA / format.nBlockAlign * format.nBlockAlign; }
    // The byte offset of clock time `seconds`, or false when it lies before the start.
    // A moment past what a WAV file can hold marks the recording too long.
    bool offset_of(double seconds, std::uint64_t& offset) {
        // With start 10.0, seconds 10.5, 22050 Hz and 4-byte frames, floor(11025 + 1e-6) gives
        // 11025 frames and offset 44100; a moment before the start, or NaN, fails the next test.
        const double frames = std::floor((seconds - start) * format.nSamplesPerSec + CLOCK_ROUNDING_FRAMES);
        if (!(frames >= 0.0)) return false;
        if (!(frames * format.nBlockAlign <= static_cast<double>(limit()))) {
            too_long = true;
            return false;
        }
        offset = static_cast<std::uint64_t>(frames) * format.nBlockAlign;
        return true;
    }
    // The length only grows; a size past the limit marks the recording too long and leaves the
    // length as it was.
    void extend_to(std::uint64_t bytes) {
        if (bytes > limit()) too_long = true;
        else length = std::max(length, bytes);
    }
};

Recording& recording() {
    static Recording instance;
    return instance;
}

// 8-bit samples sit around 128, so one 128 is removed from the sum: 100 + 100 - 128 = 72. 16-bit
// samples are signed little-endian pairs whose sum is clamped, so 30000 + 10000 gives 32767.
void mix(const WAVEFORMATEX& format, BYTE* into, const BYTE* samples, std::size_t bytes) {
    if (format.wBitsPerSample == 8) {
        for (std::size_t i = 0; i < bytes; ++i) into[i] = static_cast<BYTE>(std::clamp(into[i] + samples[i] - 128, 0, 255));
        return;
    }
    // An odd last byte of 16-bit data is not touched.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const int a = static_cast<std::int16_t>(into[i] | into[i + 1] << 8);
        const int b = static_cast<std::int16_t>(samples[i] | samples[i + 1] << 8);
        const int sum = std::clamp(a + b, -32768, 32767);
        into[i] = static_cast<BYTE>(sum & 0xFF);
        into[i + 1] = static_cast<BYTE>((sum >> 8) & 0xFF);
    }
}

// Little-endian, low byte first, as the RIFF header needs.
void put_u32(std::vector<BYTE>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}
void put_u16(std::vector<BYTE>& out, std::uint16_t value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}
void put_id(std::vector<BYTE>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A 44-byte plain PCM header; the RIFF size includes the pad byte, so 3 data bytes give 36 + 3 + 1
// = 40.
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

// Writes the file block by block, mixing in what sounded; the reason when it fails.
std::string write_wave_file(const Recording& take) {
    // If the file cannot be opened the reason comes from errno and nothing is written.
    std::FILE* file = std::fopen(take.path.c_str(), "wb");
    if (file == nullptr) return take.path + ": " + std::strerror(errno);
    bool written = true;
    // After the first failed write, written stays false and later writes are skipped.
    auto put = [&](const BYTE* bytes, std::size_t count) { written = written && std::fwrite(bytes, 1, count, file) == count; };
    const std::vector<BYTE> header = wave_header(take);
    put(header.data(), header.size());
    std::vector<BYTE> block;
    for (std::uint64_t at = 0; at < take.length && written; at += block.size()) {
        // Every block starts as silence; the last one is shorter when the length is not a multiple
        // of WRITE_BLOCK.
        block.assign(static_cast<std::size_t>(std::min<std::uint64_t>(WRITE_BLOCK, take.length - at)), take.silence());
        for (const Recording::Stretch& stretch : take.sounded) {
            // Only the overlap of stretch and block is mixed: a stretch at 70000 of 1000 bytes
            // meets the block at 65536 in bytes 70000..71000, taken from its own bytes 0..1000.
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
    // RIFF chunks are even in length; the header's RIFF size already counts this byte.
    if (take.length % 2 != 0) put(&pad, 1);
    std::string problem = written ? std::string() : take.path + ": " + std::strerror(errno);
    // A failure to close is reported only if every write went through.
    if (std::fclose(file) != 0 && problem.empty()) problem = take.path + ": " + std::strerror(errno);
    return problem;
}

} // namespace

// Only the default device, with a null GUID, is opened; the out pointer is cleared before anything
// can fail.
PLATFORM_API HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, LPUNKNOWN outer) {
    if (sound != nullptr) *sound = nullptr;
    if (!enter("DirectSoundCreate")) return DSERR_NODRIVER;
    if (sound == nullptr) return DSERR_INVALIDPARAM;
    if (outer != nullptr) return DSERR_NOAGGREGATION;
    if (device != nullptr) return DSERR_NODRIVER;
    *sound = new SoundDevice;
    return DS_OK;
}

namespace platform {

namespace detail {

// Each live buffer records what it has sounded until now and keeps going; stop_recording calls
// this before writing.
void settle_sound() {
    for (SoundBuffer* buffer : sound_buffers()) buffer->record_so_far();
}

// Nothing is kept unless a recording runs; the first sound fixes the recording's format and sound
// in any other format is dropped.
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
        // Whole frames before the recording's start are cut off: starting 0.5 s early at 22050 Hz
        // with 4-byte frames drops 44100 bytes, and a stretch no longer than that is dropped
        // entirely.
        const double skipped_frames = std::ceil((take.start - start) * format.nSamplesPerSec);
        const double skipped = skipped_frames * format.nBlockAlign;
        if (!(skipped < static_cast<double>(bytes))) return;
        samples += static_cast<std::size_t>(skipped);
        bytes -= static_cast<std::size_t>(skipped);
        offset = 0;
    }
    // The track grows to cover the stretch's end; if that passes the limit the recording is marked
    // too long and the stretch is not kept.
    take.extend_to(offset + bytes);
    if (take.too_long) return;
    take.sounded.push_back({offset, std::vector<BYTE>(samples, samples + bytes)});
}

// Every field is reset, running included, so the stretches are dropped and no file is written.
void discard_recording() { recording() = Recording{}; }

} // namespace detail

// Each playing() settles its buffer first, so one that has run out by the clock does not count.
bool sound_playing() {
    for (SoundBuffer* buffer : sound_buffers()) {
        if (buffer->playing()) return true;
    }
    return false;
}

// Refused while a recording runs; otherwise the recording is reset and starts at the clock's
// present moment.
bool start_recording(const std::string& path) {
    Recording& take = recording();
    if (take.running) return false;
    take = Recording{};
    take.running = true;
    take.path = path;
    take.start = detail::now();
    // Until a buffer plays, silence in a plain format.
    take.format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    return true;
}

// Returns false when no recording runs, or when the file could not be written.
bool stop_recording(RecordingReport* report) {
    Recording& take = recording();
    if (!take.running) return false;
    // This runs while running is still true, so sound playing at the stop reaches the recording.
    detail::settle_sound();
    std::uint64_t end = 0;
    // The track is extended to the stop moment so trailing silence is written: 2 s in the
    // placeholder format makes 44100 * 2 = 88200 bytes.
    if (take.offset_of(detail::now(), end)) take.extend_to(end);
    RecordingReport result;
    result.sound_recorded = !take.sounded.empty();
    // A recording marked too long is not written at all; the message is its only result.
    result.problem = take.too_long ? take.path + ": the sound track is longer than the 4 GiB a WAV file can hold"
                                   : write_wave_file(take);
    // The recording is reset before the result is handed back, so a new one can start even if
    // writing failed.
    take = Recording{};
    const bool written = result.problem.empty();
    if (report != nullptr) *report = std::move(result);
    return written;
}

} // namespace platform
