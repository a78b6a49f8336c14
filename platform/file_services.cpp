// Files for the modules: Windows paths on the host's file system, the descriptor-based
// file functions (binary mode) and the multimedia file functions that read RIFF files.
#include "platform_state.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::detail::enter;
using platform::detail::open_counts;

namespace platform::detail {

namespace {
// Uses lstat, so a symbolic link counts as present even when what it points to is missing.
bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The name in `folder` equal to `component` without regard to case; the first in byte
// order when several are, so the choice does not depend on the directory's order.
std::string match_in_folder(const std::string& folder, const std::string& component) {
    // When the folder cannot be opened, the component comes back unchanged and the caller builds
    // the path from it as given.
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return component;
    std::string best;
    while (const dirent* entry = ::readdir(directory)) {
        // Among names that match without regard to case, the smallest in byte order wins: with
        // "Data" and "DATA" both present, "DATA" is kept because 'A' sorts before 'a'.
        if (::strcasecmp(entry->d_name, component.c_str()) == 0 && (best.empty() || best > entry->d_name)) {
            best = entry->d_name;
        }
    }
    ::closedir(directory);
    // With no match, the component keeps its own spelling, so a path to a file not yet created
    // still comes out whole.
    return best.empty() ? component : best;
}
} // namespace

// Splits the path at both backslashes and slashes and walks it one component at a time from "." or
// "/", taking each component as spelled when that exists and otherwise the folder's
// case-insensitive match. For example, "Gauges\Pln6.dat" with "./gauges/pln6.dat" on disk becomes
// "./gauges/pln6.dat".
std::string host_path(const char* windows_path) {
    std::string path(windows_path);
    const bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    std::string result = absolute ? "" : ".";
    std::size_t start = 0;
    // The `<=` lets the text after the last separator be handled. Doubled, leading or trailing
    // separators give empty components, which are skipped.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        // An absolute path has an empty result until its first component, so the first lookup is
        // made in "/".
        std::string folder = result.empty() ? "/" : result;
        // "." and ".." pass through unchanged, and a component that exists as spelled needs no
        // directory scan.
        if (component != "." && component != ".." && !exists(folder + "/" + component)) {
            component = match_in_folder(folder, component);
        }
        result += "/" + component;
    }
    // An absolute path with no components, such as "\", becomes "/"; an empty relative path
    // becomes ".".
    return result.empty() ? "/" : result;
}

int open_regular_file(const std::string& path, int flags, unsigned mode) {
    // Not blocking: a FIFO would wait for its other end. Windows opens no such thing, nor
    // a folder, and says "access denied".
    const int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode);
    if (descriptor < 0) return -1;
    struct stat info;
    // The type is checked on the opened descriptor rather than on the path, so the test applies to
    // the very object that was opened.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        errno = EACCES;
        return -1;
    }
    return descriptor;
}

} // namespace platform::detail

// ---- descriptor-based file functions -------------------------------------------------

namespace {
// Holds the descriptors that _sopen opened; _read, _write and _close refuse any other with EBADF.
std::set<int>& descriptors() {
    static std::set<int> open;
    return open;
}

bool ours(int descriptor) {
    if (descriptors().count(descriptor) != 0) return true;
    errno = EBADF;
    return false;
}
} // namespace

// Translates the runtime's open flags into POSIX ones. The permission argument is read only with
// _O_CREAT, because only then does the caller pass it.
PLATFORM_API int _sopen(const char* path, int open_flags, int share_flags, ...) {
    int permission = 0;
    if ((open_flags & _O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, share_flags);
        permission = va_arg(arguments, int);
        va_end(arguments);
    }
    // A refused call fails with EACCES before the arguments are even checked.
    if (!enter("_sopen")) {
        errno = EACCES;
        return -1;
    }
    constexpr int known = _O_RDONLY | _O_WRONLY | _O_RDWR | _O_APPEND | _O_CREAT | _O_TRUNC | _O_EXCL | _O_BINARY;
    // Unknown flags, text mode (no _O_BINARY) and an access mode of 3, which sets both the
    // write-only and read-write bits, each give EINVAL.
    if (path == nullptr || (open_flags & ~known) != 0 || (open_flags & _O_BINARY) == 0 || (open_flags & 3) == 3) {
        errno = EINVAL;
        return -1;
    }
    int flags = O_CLOEXEC;
    flags |= (open_flags & 3) == _O_WRONLY ? O_WRONLY : (open_flags & 3) == _O_RDWR ? O_RDWR : O_RDONLY;
    if ((open_flags & _O_APPEND) != 0) flags |= O_APPEND;
    if ((open_flags & _O_CREAT) != 0) flags |= O_CREAT;
    if ((open_flags & _O_TRUNC) != 0) flags |= O_TRUNC;
    if ((open_flags & _O_EXCL) != 0) flags |= O_EXCL;
    // Only _S_IWRITE matters: with it a new file gets 0666, otherwise 0444, and the process umask
    // then applies as usual for open.
    const mode_t mode = (permission & _S_IWRITE) != 0 ? 0666 : 0444;
    // Every sharing mode is honoured as _SH_DENYNO: nothing here locks a file.
    const int descriptor = platform::detail::open_regular_file(platform::detail::host_path(path), flags, mode);
    if (descriptor < 0) return -1;
    // A descriptor is recorded and counted only once the open has succeeded.
    descriptors().insert(descriptor);
    ++open_counts().file_descriptors;
    return descriptor;
}

PLATFORM_API int _read(int descriptor, void* buffer, unsigned int bytes) {
    if (!enter("_read")) {
        errno = EIO;
        return -1;
    }
    if (!ours(descriptor)) return -1;
    // The count is capped at the largest int so the byte count fits the int result; a 3 GB request
    // reads at most 2147483647 bytes.
    if (bytes > static_cast<unsigned>(std::numeric_limits<int>::max())) bytes = std::numeric_limits<int>::max();
    return static_cast<int>(::read(descriptor, buffer, bytes));
}

PLATFORM_API int _write(int descriptor, const void* buffer, unsigned int bytes) {
    if (!enter("_write")) {
        errno = ENOSPC;
        return -1;
    }
    if (!ours(descriptor)) return -1;
    if (bytes > static_cast<unsigned>(std::numeric_limits<int>::max())) bytes = std::numeric_limits<int>::max();
    return static_cast<int>(::write(descriptor, buffer, bytes));
}

// The descriptor is forgotten and closed even when enter refuses the call; the refusal only turns
// the result into -1 with EIO. An unknown descriptor is left untouched.
PLATFORM_API int _close(int descriptor) {
    const bool succeeds = enter("_close");
    if (!ours(descriptor)) return -1;
    descriptors().erase(descriptor);
    --open_counts().file_descriptors;
    const int result = ::close(descriptor);
    if (!succeeds) {
        errno = EIO;
        return -1;
    }
    return result;
}

PLATFORM_API int _unlink(const char* path) {
    if (!enter("_unlink") || path == nullptr) {
        errno = EACCES;
        return -1;
    }
    return ::unlink(platform::detail::host_path(path).c_str());
}

PLATFORM_API BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    // Only replacing moves are supplied: a rename replaces its target in one step.
    if (!enter("MoveFileExA") || from == nullptr || to == nullptr || flags != MOVEFILE_REPLACE_EXISTING) {
        platform::detail::set_last_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // When replacing moves are not on offer, the call fails with ERROR_CALL_NOT_IMPLEMENTED before
    // any path is resolved.
    if (!platform::detail::replacing_move()) {
        platform::detail::set_last_error(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    const std::string source = platform::detail::host_path(from);
    const std::string target = platform::detail::host_path(to);
    if (::rename(source.c_str(), target.c_str()) == 0) return TRUE;
    // The errno from rename becomes the thread's last error.
    platform::detail::set_last_error_from_errno();
    return FALSE;
}

PLATFORM_API BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    if (!enter("MoveFileA") || from == nullptr || to == nullptr) {
        platform::detail::set_last_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::string source = platform::detail::host_path(from);
    const std::string target = platform::detail::host_path(to);
    // Windows never moves over an existing file here.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    platform::detail::set_last_error_from_errno();
    return FALSE;
}

namespace {
// Only the object's address matters: it serves as the handle for kernel32, and GetProcAddress
// compares against it.
struct KernelLibrary {
    int unused;
};
KernelLibrary the_kernel_library{};
HMODULE kernel_library() { return reinterpret_cast<HMODULE>(&the_kernel_library); }
} // namespace

PLATFORM_API HMODULE GetModuleHandleA(LPCSTR name) {
    // Accepts only the kernel32 module, with or without ".dll", in any case.
    if (!enter("GetModuleHandleA") || name == nullptr ||
        (::strcasecmp(name, "kernel32.dll") != 0 && ::strcasecmp(name, "kernel32") != 0)) {
        platform::detail::set_last_error(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return kernel_library();
}

PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // Resolves a single name, MoveFileExA, matched with case, and only from the handle
    // GetModuleHandleA gave out.
    if (!enter("GetProcAddress") || module != kernel_library() || name == nullptr ||
        std::strcmp(name, "MoveFileExA") != 0) {
        platform::detail::set_last_error(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(&MoveFileExA);
}

// ---- multimedia file I/O --------------------------------------------------------------

namespace {

// One open multimedia file with a read-ahead window on it. The window holds `valid` bytes from
// file offset `buffer_offset`, and `next` is the read point within it, so 0 <= next <= valid <=
// buffer.size() and position() is the logical file position.
struct MultimediaFile {
    int descriptor = -1;
    bool buffered = false;
    std::vector<char> buffer;
    long long buffer_offset = 0; // file offset of buffer[0]
    long long valid = 0;         // bytes of the buffer read from the file
    long long next = 0;          // the next unread byte in the buffer

    long long position() const { return buffer_offset + next; }
    // Refills the buffer from the file at `offset`; false on a read error.
    bool fill(long long offset) {
        buffer_offset = offset;
        next = 0;
        valid = 0;
        const ssize_t got = ::pread(descriptor, buffer.data(), buffer.size(), offset);
        if (got < 0) return false;
        valid = got;
        return true;
    }
    // Inside the loaded window, end included, only `next` moves and the bytes are kept; otherwise
    // the window is emptied at the new offset and refilled by the next read. With buffer_offset
    // 4096 and valid 1000, move_to(5096) sets next to 1000, while move_to(6000) empties it.
    void move_to(long long offset) {
        if (offset >= buffer_offset && offset <= buffer_offset + valid) {
            next = offset - buffer_offset;
        } else {
            buffer_offset = offset;
            valid = 0;
            next = 0;
        }
    }
    // Reads up to `bytes`; -1 on a read error.
    long long read(char* out, long long bytes) {
        long long total = 0;
        while (total < bytes) {
            if (next == valid) {
                if (!fill(position())) return -1;
                if (valid == 0) break;
            }
            const long long part = std::min(bytes - total, valid - next);
            std::memcpy(out + total, buffer.data() + next, static_cast<std::size_t>(part));
            next += part;
            total += part;
        }
        return total;
    }
    bool read_exact(void* out, long long bytes) { return read(static_cast<char*>(out), bytes) == bytes; }
    // A pointer the caller handed back, as an offset into the valid part of the buffer.
    bool offset_in_buffer(const char* pointer, long long& offset) const {
        // The pointer may equal the end of the valid data, which means everything has been
        // consumed.
        if (pointer < buffer.data() || pointer > buffer.data() + valid) return false;
        offset = pointer - buffer.data();
        return true;
    }
};

// Handles are these objects' addresses, and each call checks them against this set, so closed or
// foreign handles are refused.
std::set<MultimediaFile*>& multimedia_files() {
    static std::set<MultimediaFile*> open;
    return open;
}

MultimediaFile* multimedia_file(HMMIO handle) {
    auto* file = reinterpret_cast<MultimediaFile*>(handle);
    return multimedia_files().count(file) != 0 ? file : nullptr;
}

constexpr FOURCC fourcc(const char (&id)[5]) {
    // The first character goes into the lowest byte.
    return static_cast<FOURCC>(static_cast<BYTE>(id[0])) | static_cast<FOURCC>(static_cast<BYTE>(id[1])) << 8 |
           static_cast<FOURCC>(static_cast<BYTE>(id[2])) << 16 | static_cast<FOURCC>(static_cast<BYTE>(id[3])) << 24;
}
constexpr FOURCC RIFF_ID = fourcc("RIFF");
constexpr FOURCC LIST_ID = fourcc("LIST");
// Offsets above this cannot be reported through the LONG results and DWORD offsets, so they are
// refused.
constexpr long long LARGEST_OFFSET = std::numeric_limits<LONG>::max();

// Reads the chunk header at the file's position into `chunk`; false when the file ends.
bool read_chunk_header(MultimediaFile& file, MMCKINFO& chunk) {
    // dwDataOffset is the header's start plus 8. A RIFF or LIST chunk also has its form type read,
    // so a RIFF header at 0 leaves the position at 12 with dwDataOffset 8.
    const long long start = file.position();
    DWORD header[2];
    if (!file.read_exact(header, sizeof header)) return false;
    chunk.ckid = header[0];
    chunk.cksize = header[1];
    chunk.fccType = 0;
    chunk.dwFlags = 0;
    if (start + 8 > LARGEST_OFFSET) return false;
    chunk.dwDataOffset = static_cast<DWORD>(start + 8);
    if (chunk.ckid == RIFF_ID || chunk.ckid == LIST_ID) return file.read_exact(&chunk.fccType, 4);
    return true;
}

} // namespace

PLATFORM_API HMMIO mmioOpenA(LPSTR path, MMIOINFO* info, DWORD flags) {
    // wErrorRet is cleared first, and every refusal stores its own error code there.
    if (info != nullptr) info->wErrorRet = MMSYSERR_NOERROR;
    const auto refuse = [info](UINT error) -> HMMIO {
        if (info != nullptr) info->wErrorRet = error;
        return nullptr;
    };
    if (!enter("mmioOpenA")) return refuse(MMSYSERR_ERROR);
    // Only reading is supplied, buffered or not.
    if (path == nullptr || (flags & ~MMIO_ALLOCBUF) != MMIO_READ) return refuse(MMSYSERR_INVALPARAM);
    const int descriptor = platform::detail::open_regular_file(platform::detail::host_path(path), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0) return refuse(MMSYSERR_ERROR);
    auto* file = new MultimediaFile;
    file->descriptor = descriptor;
    file->buffered = (flags & MMIO_ALLOCBUF) != 0;
    // Unbuffered files get the same internal window; `buffered` only decides what the info calls
    // show or accept.
    file->buffer.resize(MMIO_DEFAULTBUFFER);
    multimedia_files().insert(file);
    ++open_counts().multimedia_files;
    return reinterpret_cast<HMMIO>(file);
}

PLATFORM_API MMRESULT mmioClose(HMMIO handle, UINT) {
    // As with _close, the file is closed and freed even when enter refuses the call, which is then
    // reported as MMIOERR_CANNOTCLOSE.
    const bool succeeds = enter("mmioClose");
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    multimedia_files().erase(file);
    --open_counts().multimedia_files;
    ::close(file->descriptor);
    delete file;
    return succeeds ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

PLATFORM_API LONG mmioRead(HMMIO handle, HPSTR buffer, LONG bytes) {
    if (!enter("mmioRead")) return -1;
    MultimediaFile* file = multimedia_file(handle);
    // Because bytes is a LONG, the total read always fits the LONG result.
    if (file == nullptr || bytes < 0 || (buffer == nullptr && bytes > 0)) return -1;
    return static_cast<LONG>(file->read(buffer, bytes));
}

PLATFORM_API LONG mmioSeek(HMMIO handle, LONG offset, int origin) {
    if (!enter("mmioSeek")) return -1;
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return -1;
    long long base = 0;
    // With SEEK_END the base is the file size from fstat. A target outside 0..LARGEST_OFFSET
    // returns -1 and leaves the position as it was: from position 100, SEEK_CUR by -200 fails.
    if (origin == SEEK_CUR) {
        base = file->position();
    } else if (origin == SEEK_END) {
        struct stat info;
        if (::fstat(file->descriptor, &info) != 0) return -1;
        base = info.st_size;
    } else if (origin != SEEK_SET) {
        return -1;
    }
    const long long target = base + offset;
    if (target < 0 || target > LARGEST_OFFSET) return -1;
    file->move_to(target);
    return static_cast<LONG>(target);
}

PLATFORM_API MMRESULT mmioDescend(HMMIO handle, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
    if (!enter("mmioDescend")) return MMIOERR_CHUNKNOTFOUND;
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (chunk == nullptr || (flags != 0 && flags != MMIO_FINDCHUNK)) return MMSYSERR_INVALPARAM;
    // With flags 0 the call reads the header at the current position, whatever its id.
    if (flags == 0) return read_chunk_header(*file, *chunk) ? MMSYSERR_NOERROR : MMIOERR_CHUNKNOTFOUND;

    const FOURCC wanted = chunk->ckid;
    // Without a parent, the scan runs until a header can no longer be read.
    const long long end = parent != nullptr ? static_cast<long long>(parent->dwDataOffset) + parent->cksize
                                            : std::numeric_limits<long long>::max();
    for (;;) {
        // A header takes 8 bytes, so the scan stops once the next one would not fit inside the
        // parent's data.
        if (file->position() + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found;
        if (!read_chunk_header(*file, found)) return MMIOERR_CHUNKNOTFOUND;
        if (found.ckid == wanted) {
            *chunk = found;
            return MMSYSERR_NOERROR;
        }
        // The data is skipped along with its pad byte when the size is odd: dwDataOffset 20 with
        // cksize 5 gives 26.
        const long long after = static_cast<long long>(found.dwDataOffset) + found.cksize + (found.cksize & 1);
        if (after > LARGEST_OFFSET) return MMIOERR_CHUNKNOTFOUND;
        file->move_to(after);
    }
}

PLATFORM_API MMRESULT mmioAscend(HMMIO handle, MMCKINFO* chunk, UINT) {
    if (!enter("mmioAscend")) return MMIOERR_CANNOTSEEK;
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (chunk == nullptr) return MMSYSERR_INVALPARAM;
    // Moves past the chunk's data and pad byte. Chunk sizes are never written, since files open
    // only for reading.
    const long long after = static_cast<long long>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    if (after > LARGEST_OFFSET) return MMIOERR_CANNOTSEEK;
    file->move_to(after);
    return MMSYSERR_NOERROR;
}

namespace {
// The buffer's state as the caller sees it.
void describe_buffer(MultimediaFile& file, HMMIO handle, MMIOINFO& info) {
    info = MMIOINFO{};
    // An unbuffered file reports only its flags and handle, with every buffer pointer left null.
    info.dwFlags = file.buffered ? MMIO_ALLOCBUF : 0;
    info.hmmio = handle;
    if (!file.buffered) return;
    char* start = file.buffer.data();
    info.cchBuffer = static_cast<LONG>(file.buffer.size());
    info.pchBuffer = start;
    info.pchNext = start + file.next;
    info.pchEndRead = start + file.valid;
    info.pchEndWrite = start + file.buffer.size();
    info.lBufOffset = static_cast<LONG>(file.buffer_offset);
    // The disk offset is where the loaded data ends, which is where the next refill reads from.
    info.lDiskOffset = static_cast<LONG>(file.buffer_offset + file.valid);
}
} // namespace

PLATFORM_API MMRESULT mmioGetInfo(HMMIO handle, MMIOINFO* info, UINT) {
    if (!enter("mmioGetInfo")) return MMSYSERR_INVALHANDLE;
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (info == nullptr) return MMSYSERR_INVALPARAM;
    describe_buffer(*file, handle, *info);
    return MMSYSERR_NOERROR;
}

PLATFORM_API MMRESULT mmioSetInfo(HMMIO handle, const MMIOINFO* info, UINT) {
    if (!enter("mmioSetInfo")) return MMSYSERR_INVALHANDLE;
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (info == nullptr) return MMSYSERR_INVALPARAM;
    // For a buffered file only pchNext is taken back, as the caller's new read point; the other
    // fields are ignored.
    if (!file->buffered) return MMSYSERR_NOERROR;
    long long next = 0;
    if (!file->offset_in_buffer(info->pchNext, next)) return MMSYSERR_INVALPARAM;
    file->next = next;
    return MMSYSERR_NOERROR;
}

PLATFORM_API MMRESULT mmioAdvance(HMMIO handle, MMIOINFO* info, UINT flags) {
    if (!enter("mmioAdvance")) return MMIOERR_CANNOTREAD;
    MultimediaFile* file = multimedia_file(handle);
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    if (info == nullptr || flags != MMIO_READ) return MMSYSERR_INVALPARAM;
    if (!file->buffered) return MMIOERR_UNBUFFERED;
    long long next = 0;
    if (!file->offset_in_buffer(info->pchNext, next)) return MMSYSERR_INVALPARAM;
    // Refills from the point the caller has reached, e.g. pchNext eight kilobytes into a window at
    // 0 reads from 8192, and then describes the new window. At end of file, pchEndRead equals
    // pchBuffer.
    const bool filled = file->fill(file->buffer_offset + next);
    describe_buffer(*file, handle, *info);
    return filled ? MMSYSERR_NOERROR : MMIOERR_CANNOTREAD;
}
