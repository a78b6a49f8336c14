/*
 * For the echo's lifetime, a platform message handler logs each distinct box once and answers it
 * with OK; the destructor removes the handler, which captures `this`.
 */
#include "message_boxes.h"

#include "platform_control.h"
#include "quoted_text.h"

namespace host {

MessageBoxEcho::MessageBoxEcho(std::ostream& log) : log_(log) {
    platform::set_message_handler([this](const platform::MessageRecord& message) {
        const std::string line = "message box " + text::quoted(message.caption) + ": " + text::quoted(message.text);
        if (shown_.insert(line).second) log_ << line << "\n";
        return IDOK;
    });
}

MessageBoxEcho::~MessageBoxEcho() { platform::set_message_handler(nullptr); }

} // namespace host
