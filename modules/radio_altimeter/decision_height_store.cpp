#include "decision_height_store.h"

#include "windows_services.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr char SETTINGS_PATH[] = ".\\Aircraft\\zeva_dh_val.gcf";
constexpr char REPLACEMENT_PATH[] = ".\\Aircraft\\zeva_dh_val.new";
constexpr char KERNEL_LIBRARY[] = "kernel32.dll";
constexpr char REPLACING_MOVE[] = "MoveFileExA";
constexpr unsigned char SETTINGS_KEY[] = {'D', 'H', '_', '0', '0', '1'};
constexpr int KEY_BYTES = sizeof SETTINGS_KEY;
constexpr int VALUE_BYTES = 4;
// The longest stored value: every byte a translated line feed.
constexpr int LONGEST_STORED_VALUE = 2 * VALUE_BYTES;
constexpr int LONGEST_FILE = KEY_BYTES + LONGEST_STORED_VALUE;
constexpr unsigned char LINE_FEED = 0x0A;
constexpr unsigned char CARRIAGE_RETURN = 0x0D;

// Reads until `capacity` bytes are in or the file ends; -1 on a read error.
int read_up_to(int file, unsigned char* into, int capacity) {
    int length = 0;
    while (length < capacity) {
        const int got = _read(file, into + length, static_cast<unsigned>(capacity - length));
        if (got < 0) return -1;
        if (got == 0) break;
        length += got;
    }
    return length;
}

bool write_all(int file, const unsigned char* bytes, int length) {
    return _write(file, bytes, static_cast<unsigned>(length)) == length;
}

// Decodes the stored value into `decision_height`, each decoded byte replacing the next
// byte of the setting from the least significant upward. Returns how many value bytes the
// file held.
int decode_value(const unsigned char* stored, int length) {
    u32 bits = static_cast<u32>(decision_height);
    int position = KEY_BYTES;
    int value_byte = 0;
    for (; value_byte < VALUE_BYTES && position < length; ++value_byte) {
        u32 byte = stored[position++];
        if (byte == CARRIAGE_RETURN && position < length && stored[position] == LINE_FEED) {
            byte = LINE_FEED;
            ++position;
        }
        const int shift = 8 * value_byte;
        bits = (bits & ~(0xFFu << shift)) | byte << shift;
    }
    decision_height = static_cast<i32>(bits);
    return value_byte;
}

// Reads a settings file whole; its length, or -1 on a read error.
int read_settings(int file, unsigned char (&stored)[LONGEST_FILE]) {
    const int length = read_up_to(file, stored, LONGEST_FILE);
    _close(file);
    return length;
}

bool carries_key(const unsigned char* stored, int length) {
    return length >= KEY_BYTES && std::memcmp(stored, SETTINGS_KEY, KEY_BYTES) == 0;
}

// The replacement a save left beside a settings file it had to remove first: taken only
// when it is complete, since only a complete one was ever the setting.
bool load_waiting_replacement() {
    const int file = _sopen(REPLACEMENT_PATH, _O_RDONLY | _O_BINARY, _SH_DENYNO);
    if (file < 0) return errno == ENOENT;
    unsigned char stored[LONGEST_FILE];
    const int length = read_settings(file, stored);
    if (length < 0) return false;
    if (!carries_key(stored, length)) return true;
    const i32 earlier = decision_height;
    if (decode_value(stored, length) < VALUE_BYTES) decision_height = earlier;
    return true;
}

enum class Replacement { done, refused, waiting };

// Puts the new file in the settings file's place. Windows 95, 98 and ME export
// MoveFileExA only as a stub, so it is looked up at run time (an import of it would be
// one more thing to go wrong there) and, where it cannot replace, the old file is removed
// first: until the move is done the complete new file waits beside it, and a load that
// finds no settings file reads that one.
Replacement replace_settings_file() {
    using ReplacingMove = decltype(&MoveFileExA);
    const HMODULE kernel = GetModuleHandleA(KERNEL_LIBRARY);
    const auto replacing_move = kernel != nullptr ? reinterpret_cast<ReplacingMove>(reinterpret_cast<void (*)()>(
                                                        GetProcAddress(kernel, REPLACING_MOVE)))
                                                  : nullptr;
    if (replacing_move != nullptr) {
        if (replacing_move(REPLACEMENT_PATH, SETTINGS_PATH, MOVEFILE_REPLACE_EXISTING)) return Replacement::done;
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return Replacement::refused;
    }
    if (_unlink(SETTINGS_PATH) != 0 && errno != ENOENT) return Replacement::refused;
    return MoveFileA(REPLACEMENT_PATH, SETTINGS_PATH) ? Replacement::done : Replacement::waiting;
}

} // namespace

bool load_decision_height() {
    const int file = _sopen(SETTINGS_PATH, _O_RDONLY | _O_BINARY, _SH_DENYNO);
    if (file < 0) return errno == ENOENT && load_waiting_replacement();
    unsigned char stored[LONGEST_FILE];
    const int length = read_settings(file, stored);
    if (length < 0) return false;
    if (carries_key(stored, length)) decode_value(stored, length);
    return true;
}

void save_decision_height() {
    unsigned char value[LONGEST_STORED_VALUE];
    int value_length = 0;
    const u32 bits = static_cast<u32>(decision_height);
    for (int value_byte = 0; value_byte < VALUE_BYTES; ++value_byte) {
        const auto byte = static_cast<unsigned char>(bits >> (8 * value_byte));
        if (byte == LINE_FEED) value[value_length++] = CARRIAGE_RETURN;
        value[value_length++] = byte;
    }

    const int file = _sopen(REPLACEMENT_PATH, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO,
                            _S_IREAD | _S_IWRITE);
    if (file < 0) return;
    bool written = write_all(file, SETTINGS_KEY, KEY_BYTES) && write_all(file, value, value_length);
    written = _close(file) == 0 && written;
    // A replacement left waiting is the only copy of the setting: it stays.
    if (!written || replace_settings_file() == Replacement::refused) _unlink(REPLACEMENT_PATH);
}
