// The sound side of the control functions the host and the tests call: whether the
// device is playing, and a recording of it started and stopped at the clock's moments.
#include "sound_recording.h"

#include <utility>

namespace platform {

using detail::Recording;
using detail::recording;

bool sound_playing() { return detail::any_buffer_playing(); }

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

bool stop_recording(RecordingReport* report) {
    Recording& take = recording();
    if (!take.running) return false;
    detail::settle_sound();
    std::uint64_t end = 0;
    if (take.offset_of(detail::now(), end)) take.extend_to(end);
    RecordingReport result;
    result.sound_recorded = !take.sounded.empty();
    result.problem = take.too_long ? take.path + ": the sound track is longer than the 4 GiB a WAV file can hold"
                                   : write_wave_file(take);
    take = Recording{};
    const bool written = result.problem.empty();
    if (report != nullptr) *report = std::move(result);
    return written;
}

} // namespace platform
