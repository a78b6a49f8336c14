// Windows: the modules call the system's MessageBoxA, which waits for the pilot. While an
// echo lives, a hook on the host's thread reads every message box as it comes up, tells
// the log and answers OK.
#include "platform_echo.h"

#include "quoted_text.h"

#include <windows.h>

#include <stdexcept>

namespace host {

namespace {

constexpr char DIALOG_CLASS[] = "#32770";
constexpr int MESSAGE_TEXT_ID = 0xFFFF;
constexpr int TEXT_CAPACITY = 1024;

thread_local PlatformEcho* echo_on_this_thread = nullptr;
thread_local HHOOK hook = nullptr;

std::string window_text(HWND window) {
    char text[TEXT_CAPACITY] = {};
    GetWindowTextA(window, text, TEXT_CAPACITY);
    return text;
}

} // namespace

struct PlatformEcho::Hook {
    static LRESULT CALLBACK on_window(int code, WPARAM window_handle, LPARAM detail) {
        if (code == HCBT_ACTIVATE && echo_on_this_thread != nullptr) {
            const auto window = reinterpret_cast<HWND>(window_handle);
            char window_class[16] = {};
            GetClassNameA(window, window_class, sizeof window_class);
            if (std::string(window_class) == DIALOG_CLASS) {
                char text[TEXT_CAPACITY] = {};
                GetDlgItemTextA(window, MESSAGE_TEXT_ID, text, TEXT_CAPACITY);
                // The box shows CR LF where the module's text has a line feed.
                std::string shown = text;
                for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
                echo_on_this_thread->tell("message box " + text::quoted(window_text(window)) + ": " + text::quoted(shown));
                PostMessageA(window, WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(hook, code, window_handle, detail);
    }
};

PlatformEcho::PlatformEcho(std::ostream& log) : log_(log) {
    if (echo_on_this_thread != nullptr) throw std::logic_error("a second platform echo on one thread");
    hook = SetWindowsHookExA(WH_CBT, Hook::on_window, nullptr, GetCurrentThreadId());
    if (hook == nullptr) throw std::runtime_error("cannot watch the modules' message boxes");
    echo_on_this_thread = this;
}

PlatformEcho::~PlatformEcho() {
    UnhookWindowsHookEx(hook);
    hook = nullptr;
    echo_on_this_thread = nullptr;
}

} // namespace host
