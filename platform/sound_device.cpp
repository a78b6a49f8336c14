// DirectSound for the modules: the device, its static secondary buffers and the audio
// compression manager's metrics. Buffers keep time by the platform clock and hand what
// they sound to the recording. Only secondary buffers holding PCM samples are supplied;
// volume and pan are kept but do not change the recording.
#include "platform_state.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using platform::detail::CLOCK_ROUNDING_FRAMES;
using platform::detail::enter;
using platform::detail::now;
using platform::detail::open_counts;

// Only the maximum-format-size metric is answered, and only for the manager as a whole, so the
// object must be null; when enter returns false the call fails before any argument is checked.
PLATFORM_API MMRESULT acmMetrics(HACMOBJ object, UINT metric, LPVOID value) {
    if (!enter("acmMetrics")) return MMSYSERR_ERROR;
    if (metric != ACM_METRIC_MAX_SIZE_FORMAT) return MMSYSERR_NOTSUPPORTED;
    if (object != nullptr || value == nullptr) return MMSYSERR_INVALPARAM;
    // The largest format any installed codec uses: plain PCM with its extra-size field.
    *static_cast<DWORD*>(value) = sizeof(WAVEFORMATEX);
    return MMSYSERR_NOERROR;
}

namespace {

// The highest cooperative level SetCooperativeLevel accepts; any level from DSSCL_NORMAL up to
// this one passes and the rest are refused.
constexpr DWORD DSSCL_LAST_LEVEL = 4;
// A description of this size is accepted besides the full sizeof(DSBUFFERDESC), so callers that
// fill only the first five fields still get a buffer.
constexpr DWORD FIVE_FIELD_DESCRIPTION_SIZE = 20;
// A description carrying any flag outside this set is refused with DSERR_INVALIDPARAM before its
// format is looked at.
constexpr DWORD BUFFER_FLAGS_SUPPLIED =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;
// With HIGHEST_RATE, bounds the sample rate supported_pcm allows; the refusal message in
// CreateSoundBuffer quotes the same range.
constexpr DWORD LOWEST_RATE = 100;
constexpr DWORD HIGHEST_RATE = 200000;

// Besides tag, channels and bits, the derived fields must agree: for stereo 16-bit at 22050 Hz,
// nBlockAlign must be 2 * 16 / 8 = 4 and nAvgBytesPerSec 22050 * 4 = 88200, or the format is
// refused.
bool supported_pcm(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 && format.nSamplesPerSec >= LOWEST_RATE &&
           format.nSamplesPerSec <= HIGHEST_RATE && format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

class SoundBuffer;
// Every live SoundBuffer: the constructor adds it, the last Release removes it, and settle_sound
// and any_buffer_playing walk it; the function-local static exists from its first use on.
std::set<SoundBuffer*>& sound_buffers() {
    static std::set<SoundBuffer*> live;
    return live;
}

// A static secondary buffer. While it plays, one stretch of its samples sounds from
// `segment_start` (clock time) onward, beginning at `segment_position`.
class SoundBuffer final : public IDirectSoundBuffer {
public:
    // The samples start zeroed at the requested size and the reference count at 1 for the creator;
    // cbSize is cleared so GetFormat hands back plain PCM with no extra bytes.
    SoundBuffer(const WAVEFORMATEX& format, DWORD flags, DWORD bytes) : format_(format), flags_(flags), samples_(bytes) {
        format_.cbSize = 0;
        sound_buffers().insert(this);
        ++open_counts().sound_buffers;
    }

    // No further interface is offered; the out pointer is still nulled so a caller never reads a
    // stale value.
    HRESULT QueryInterface(const GUID&, void** object) override {
        enter("IDirectSoundBuffer::QueryInterface");
        if (object != nullptr) *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    ULONG AddRef() override {
        enter("IDirectSoundBuffer::AddRef");
        return ++references_;
    }
    // On the last reference, cut runs first so sound still playing by the clock reaches the
    // recording before the samples are freed, then the buffer leaves the registry and the open
    // count.
    ULONG Release() override {
        enter("IDirectSoundBuffer::Release");
        if (--references_ > 0) return references_;
        cut();
        sound_buffers().erase(this);
        --open_counts().sound_buffers;
        delete this;
        return 0;
    }
    // DSBCAPS_LOCSOFTWARE is reported whether or not the creator asked for it; the transfer rate
    // and overhead are reported as zero.
    HRESULT GetCaps(DSBCAPS* caps) override {
        if (!enter("IDirectSoundBuffer::GetCaps")) return DSERR_GENERIC;
        if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = size();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }
    // settle runs first, so a buffer that has run to its end by the clock reads as stopped at 0;
    // play and write cursors are always the same. At 22050 Hz mono 16-bit, 0.1 s after playing
    // from 1000 the cursor is 1000 + 2205 * 2 = 5410.
    HRESULT GetCurrentPosition(DWORD* play_cursor, DWORD* write_cursor) override {
        if (!enter("IDirectSoundBuffer::GetCurrentPosition")) return DSERR_GENERIC;
        settle();
        const DWORD position = playing_ ? segment_position_ + elapsed_bytes() : position_;
        if (play_cursor != nullptr) *play_cursor = position;
        if (write_cursor != nullptr) *write_cursor = position;
        return DS_OK;
    }
    // size_written can be asked for alone with a null format; a non-null format needs room for a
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
    // The rate reported is the format's own, since SetFrequency never changes it.
    HRESULT GetFrequency(DWORD* frequency) override {
        if (!enter("IDirectSoundBuffer::GetFrequency")) return DSERR_GENERIC;
        if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) return DSERR_CONTROLUNAVAIL;
        if (frequency == nullptr) return DSERR_INVALIDPARAM;
        *frequency = format_.nSamplesPerSec;
        return DS_OK;
    }
    // settle first, so a buffer that has sounded its last sample by the clock reports 0 rather
    // than DSBSTATUS_PLAYING.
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
    // DSBLOCK_ENTIREBUFFER replaces the byte count with the whole size before checking, and only
    // one lock may be held at a time.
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
        // A wrapping region needs both second pointers to hand back its second part.
        if (second_part > 0 && (second == nullptr || second_bytes == nullptr)) return DSERR_INVALIDPARAM;
        *first = samples_.data() + offset;
        *first_bytes = first_part;
        if (second != nullptr) *second = second_part > 0 ? samples_.data() : nullptr;
        if (second_bytes != nullptr) *second_bytes = second_part;
        // What was handed out is kept so that Unlock can check the pointer and sizes it is given.
        locked_ = true;
        locked_first_ = static_cast<BYTE*>(*first);
        locked_first_bytes_ = first_part;
        locked_second_bytes_ = second_part;
        return DS_OK;
    }
    // Only one-shot playback is offered. settle first, so a buffer that has finished, with
    // position_ reset to 0, plays again from the start; a buffer still playing carries on
    // untouched.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
        if (!enter("IDirectSoundBuffer::Play")) return DSERR_GENERIC;
        if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
        if ((flags & DSBPLAY_LOOPING) != 0 || flags != 0) return DSERR_UNSUPPORTED;
        settle();
        if (!playing_) start(position_);
        return DS_OK;
    }
    // While playing, cut records what sounded up to now before a new stretch starts at the given
    // position; while stopped the position is only stored for the next Play.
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
    // cut leaves position_ where the sound got to, so a later Play resumes from there rather than
    // from the start.
    HRESULT Stop() override {
        if (!enter("IDirectSoundBuffer::Stop")) return DSERR_GENERIC;
        cut();
        return DS_OK;
    }
    // Smaller byte counts than were locked are accepted; the second pointer is not compared.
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
        // elapsed_bytes never exceeds the bytes left after segment_position_, so reaching that
        // count means the rest of the buffer has sounded; it is recorded whole and the cursor goes
        // back to 0.
        if (!playing_ || elapsed_bytes() < size() - segment_position_) return;
        record(size());
        playing_ = false;
        position_ = 0;
    }
    // Records what has sounded so far and goes on sounding from here.
    void record_so_far() {
        // A buffer that ran out is recorded by settle itself and then reads as stopped, so nothing
        // is recorded twice.
        settle();
        if (!playing_) return;
        const DWORD reached = segment_position_ + elapsed_bytes();
        record(reached);
        // The next stretch begins now at the reached byte, so the next record starts where this
        // one ended.
        segment_start_ = now();
        segment_position_ = reached;
    }
    bool playing() {
        settle();
        return playing_;
    }

private:
    DWORD size() const { return static_cast<DWORD>(samples_.size()); }
    // Turns the time since segment_start_ into whole frames: at 22050 Hz with 4-byte frames, 0.5 s
    // gives floor(11025 + 1e-6) = 11025 frames, 44100 bytes, capped at what is left. A time that
    // is not positive, NaN included, gives 0.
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
        // settle first; a buffer that already ran out is recorded there and left with position_ 0.
        settle();
        if (!playing_) return;
        position_ = segment_position_ + elapsed_bytes();
        record(position_);
        playing_ = false;
    }
    // The recording is told the clock time of the stretch's first byte and how many bytes sounded
    // from segment_position_ up to end.
    void record(DWORD end) {
        platform::detail::record_samples(format_, segment_start_, samples_.data() + segment_position_,
                                         end - segment_position_);
    }
    // The capability flag is checked before the pointer, so a buffer made without the control
    // answers DSERR_CONTROLUNAVAIL even to a null pointer.
    HRESULT get_control(platform::detail::Service name, DWORD control, LONG value, LONG* out) {
        if (!enter(name)) return DSERR_GENERIC;
        if ((flags_ & control) == 0) return DSERR_CONTROLUNAVAIL;
        if (out == nullptr) return DSERR_INVALIDPARAM;
        *out = value;
        return DS_OK;
    }
    // Values outside lowest..highest are refused; an accepted value is only stored for the
    // matching getter.
    HRESULT set_control(platform::detail::Service name, DWORD control, LONG lowest, LONG highest, LONG value, LONG& kept) {
        if (!enter(name)) return DSERR_GENERIC;
        if ((flags_ & control) == 0) return DSERR_CONTROLUNAVAIL;
        if (value < lowest || value > highest) return DSERR_INVALIDPARAM;
        kept = value;
        return DS_OK;
    }

    // Starts at 1 for the reference the creator receives; reaching 0 in Release deletes the
    // buffer.
    ULONG references_ = 1;
    WAVEFORMATEX format_;
    DWORD flags_;
    std::vector<BYTE> samples_;
    // Set by Lock and cleared by Unlock; a second Lock fails while it is set.
    bool locked_ = false;
    BYTE* locked_first_ = nullptr;
    DWORD locked_first_bytes_ = 0;
    DWORD locked_second_bytes_ = 0;
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = 0;
    // Whether a stretch is sounding; it is only turned off by settle, cut or the end of the
    // samples.
    bool playing_ = false;
    // The cursor while stopped: where Play starts and what GetCurrentPosition reports.
    DWORD position_ = 0;
    // Clock time at which the current stretch began sounding, reset by start and record_so_far.
    double segment_start_ = 0.0;
    DWORD segment_position_ = 0;
};

// A reference-counted device whose only working service is making SoundBuffers; open devices are
// counted in open_counts.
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
    // The out pointer is nulled first so every failure leaves it null; checks run in the order
    // enter, aggregation, description fields, then format.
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
        // An unsupported format is described through refuse before DSERR_BADFORMAT is returned.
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
    // The window and level are only validated; nothing is stored.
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

} // namespace

// Only the default device, a null GUID, can be opened; the out pointer is nulled before anything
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

namespace platform::detail {

// Each live buffer records what it has sounded up to now and goes on from there; stop_recording
// calls this before the file is written.
void settle_sound() {
    for (SoundBuffer* buffer : sound_buffers()) buffer->record_so_far();
}

// playing() settles each buffer first, so one that has run out by the clock no longer counts.
bool any_buffer_playing() {
    for (SoundBuffer* buffer : sound_buffers()) {
        if (buffer->playing()) return true;
    }
    return false;
}

} // namespace platform::detail
