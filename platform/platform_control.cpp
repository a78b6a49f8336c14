// The platform library's shared state: call journal, failures on demand, clock, active
// window, message boxes and global memory blocks.
#include "platform_state.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

// Only the address of the_panel_window matters: panel_window() turns it into the handle, so it
// stays the same for the library's whole run.
struct HostWindow {
    int unused;
};
HostWindow the_panel_window{};

struct State {
    std::vector<std::string> calls;
    std::array<unsigned, detail::SERVICE_COUNT> failing{}; // by service: calls left until it fails, 0 for none
    std::vector<MessageRecord> messages;
    std::function<int(const MessageRecord&)> message_handler;
    std::function<void(const std::string&)> refusal_handler;
    HWND active_window = panel_window();
    bool manual_clock = true;
    double manual_seconds = 0.0;
    OpenObjects open;
    std::set<void*> global_blocks;
    bool replacing_move = true;
};

// Each thread keeps its own value, so one thread's failed file call does not change what
// GetLastError answers on another.
thread_local DWORD last_error = 0;

// The State is built on the first call, so its members' initializers, including panel_window(),
// run only when a service or control function first needs them.
State& state() {
    static State instance;
    return instance;
}

// Taken at static initialization; the system clock counts seconds from this moment.
const auto library_start = std::chrono::steady_clock::now();

} // namespace

namespace detail {

bool enter(Service service) {
    State& s = state();
    // The call goes into the journal before the failure check, so a call made to fail still
    // appears in calls().
    s.calls.emplace_back(service.name());
    unsigned& calls_left = s.failing[service.index()];
    if (calls_left == 0) return true;
    // Example: after fail_call("GlobalAlloc", 2) the counter is 2. The first call leaves 1 and
    // succeeds. The second leaves 0 and fails. Later calls see 0 and succeed until fail_call is
    // used again.
    return --calls_left > 0;
}

OpenObjects& open_counts() { return state().open; }

void refuse(const std::string& refusal) {
    if (state().refusal_handler) state().refusal_handler(refusal);
}

void set_last_error(DWORD error) { last_error = error; }

// Any errno other than ENOENT and EEXIST is reported as ERROR_ACCESS_DENIED.
void set_last_error_from_errno() {
    switch (errno) {
    case ENOENT: set_last_error(ERROR_FILE_NOT_FOUND); break;
    case EEXIST: set_last_error(ERROR_ALREADY_EXISTS); break;
    default: set_last_error(ERROR_ACCESS_DENIED); break;
    }
}

bool replacing_move() { return state().replacing_move; }

double now() {
    const State& s = state();
    // The manual clock never advances by itself; it holds whatever set_clock last gave it.
    if (s.manual_clock) return s.manual_seconds;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - library_start).count();
}

} // namespace detail

// Only the recording is discarded before the state is cleared. The open counts and global_blocks
// are left alone, so GlobalFree still recognises blocks allocated before the reset.
void reset() {
    detail::discard_recording();
    State& s = state();
    s.calls.clear();
    s.failing = {};
    s.messages.clear();
    s.message_handler = nullptr;
    s.refusal_handler = nullptr;
    s.active_window = panel_window();
    s.manual_clock = true;
    s.manual_seconds = 0.0;
    s.replacing_move = true;
}

void set_replacing_move(bool supported) { state().replacing_move = supported; }

void set_clock(double seconds) {
    State& s = state();
    s.manual_clock = true;
    s.manual_seconds = seconds;
}

void use_system_clock() { state().manual_clock = false; }
double clock_seconds() { return detail::now(); }

void fail_call(const std::string& name, unsigned occurrence) {
    const std::optional<std::size_t> service = detail::find_service(name);
    if (!service) throw std::invalid_argument("the platform has no service named \"" + name + "\"");
    // The name is checked before this, so an unknown name throws even with occurrence 0; an
    // occurrence of 0 leaves any pending failure in place.
    if (occurrence == 0) return;
    state().failing[*service] = occurrence;
}

std::vector<std::string> calls() { return state().calls; }
void clear_calls() { state().calls.clear(); }

HWND panel_window() { return reinterpret_cast<HWND>(&the_panel_window); }
void set_active_window(HWND window) { state().active_window = window; }

std::vector<MessageRecord> messages() { return state().messages; }
void clear_messages() { state().messages.clear(); }
void set_message_handler(std::function<int(const MessageRecord&)> handler) {
    state().message_handler = std::move(handler);
}
void set_refusal_handler(std::function<void(const std::string&)> handler) { state().refusal_handler = std::move(handler); }

OpenObjects open_objects() { return state().open; }

} // namespace platform

using platform::detail::enter;

PLATFORM_API DWORD GetLastError() { return platform::last_error; }

PLATFORM_API HWND GetActiveWindow() {
    if (!enter("GetActiveWindow")) return nullptr;
    return platform::state().active_window;
}

PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!enter("MessageBoxA")) return 0;
    auto& s = platform::state();
    // A null text becomes an empty string and a null caption becomes "Error".
    platform::MessageRecord record{owner, text != nullptr ? text : "", caption != nullptr ? caption : "Error", type};
    s.messages.push_back(record);
    return s.message_handler ? s.message_handler(record) : IDOK;
}

PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (!enter("GlobalAlloc")) return nullptr;
    // Any flag bit outside GPTR makes the call fail with nullptr.
    if ((flags & ~GPTR) != 0) return nullptr; // only fixed blocks are supplied
    // A zero-byte request still gets a block of its own, as fixed blocks do.
    void* block = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(bytes != 0 ? bytes : 1, 1)
                                               : std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) return nullptr;
    // The block is remembered so that GlobalFree frees only pointers that this function handed
    // out.
    platform::state().global_blocks.insert(block);
    ++platform::state().open.global_blocks;
    return block;
}

PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block) {
    // enter runs before the null check, so even GlobalFree(nullptr) is journaled and uses up a
    // pending failure.
    const bool succeeds = enter("GlobalFree");
    auto& s = platform::state();
    if (block == nullptr) return nullptr;
    // An unknown pointer is returned unchanged, is not freed and does not change the open count.
    if (s.global_blocks.erase(block) == 0) return block; // not a block of ours
    std::free(block);
    --s.open.global_blocks;
    // By this point the block is freed either way; an injected failure changes only the result,
    // which is then the block instead of nullptr.
    return succeeds ? nullptr : block;
}
