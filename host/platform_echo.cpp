/*
 * Routes the platform's message boxes and refusals to the log while the echo lives. Each distinct
 * line is written once, and each box is answered OK.
 */
#include "platform_echo.h"

#include "platform_control.h"
#include "quoted_text.h"

namespace host {

PlatformEcho::PlatformEcho(std::ostream& log) : log_(log) {
    platform::set_message_handler([this](const platform::MessageRecord& message) {
        tell("message box " + text::quoted(message.caption) + ": " + text::quoted(message.text));
        return IDOK;
    });
    platform::set_refusal_handler([this](const std::string& refusal) { tell(refusal); });
}

// Both handlers capture this, so they are cleared before the echo goes.
PlatformEcho::~PlatformEcho() {
    platform::set_message_handler(nullptr);
    platform::set_refusal_handler(nullptr);
}

} // namespace host
