// What the platform library's services share: the call journal with its failures on
// demand, the counts of open objects, the clock and Windows path resolution.
#pragma once

#include "platform_control.h"
#include "service_names.h"

#include <string>

namespace platform::detail {

// Journals a call to the service; false when this call is to fail.
bool enter(Service service);

OpenObjects& open_counts();

double now();

// Clock times are sums of decimal fractions; adding this many frames keeps a moment that
// lands on a sample boundary from falling one sample short.
inline constexpr double CLOCK_ROUNDING_FRAMES = 1e-6;

// The host path for a Windows path: components split at backslashes and slashes, a
// relative path taken from the current directory, each existing component matched
// without regard to case (an exact match first). Components that do not exist are kept
// as written, so the result can name a file about to be created.
std::string host_path(const char* windows_path);

// Opens a regular file without blocking; anything else (a folder, a FIFO, a device)
// fails with EACCES, as Windows refuses to open it.
int open_regular_file(const std::string& path, int flags, unsigned mode);

// What GetLastError answers on this thread; set by the file services that report so.
void set_last_error(DWORD error);
// Sets the last error from errno after a failed host file call.
void set_last_error_from_errno();

// Whether MoveFileExA replaces files or plays the stub of Windows 95, 98 and ME.
bool replacing_move();

// Tells the refusal handler, if any.
void refuse(const std::string& refusal);

// Settles every sound buffer by the clock: playback that has ended by now is finished
// and handed to the recording. Called before the recording is written.
void settle_sound();

// Whether any sound buffer is playing by the clock now.
bool any_buffer_playing();

// Mixes `bytes` of PCM samples in `format` that began to sound at clock time `start` into
// the running recording, if any.
void record_samples(const WAVEFORMATEX& format, double start, const BYTE* samples, std::size_t bytes);

// Ends a running recording without writing it.
void discard_recording();

} // namespace platform::detail
