/*
 * Reads a whole regular file on POSIX through one descriptor. It opens without blocking, then uses
 * fstat on that same descriptor to check the file's kind and size. It reads until end of file, and
 * any failure throws InputError carrying the problem and errno's text.
 */
#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

std::string with_reason(const char* problem) { return std::string(problem) + ": " + std::strerror(errno); }

// Called only for modes that are not regular files; any kind other than a folder, FIFO or socket
// is reported as a device.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is a device, not a file";
}

// Closes the descriptor on every way out of read_input_file, throws included.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() { ::close(descriptor_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace

std::string read_input_file(const std::string& path, std::size_t limit) {
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) throw InputError(with_reason("cannot be opened"));
    const Descriptor file(descriptor);
    struct stat info;
    if (::fstat(file.get(), &info) != 0) throw InputError(with_reason("cannot be read"));
    if (!S_ISREG(info.st_mode)) throw InputError(kind_of(info.st_mode));
    const std::string too_large = "is larger than " + std::to_string(limit) + " bytes";
    if (static_cast<unsigned long long>(info.st_size) > limit) throw InputError(too_large);
    // Starting at the size fstat reported lets an unchanged file be read in one pass.
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t length = 0;
    // The file may grow while it is read: one byte past the limit tells.
    for (;;) {
        if (length == content.size()) {
            if (content.size() > limit) throw InputError(too_large);
            // Example with a limit of 1000: a file reported at 100 bytes fills the buffer, which
            // then grows to min(1001, 4096) = 1001. If the file keeps growing and the reads fill
            // all 1001 bytes, the next pass throws.
            content.resize(std::min(limit + 1, std::max<std::size_t>(content.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.get(), content.data() + length, content.size() - length);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw InputError(with_reason("cannot be read"));
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    // The file may also have shrunk since fstat, so only the bytes actually read are kept.
    content.resize(length);
    return content;
}

} // namespace host
