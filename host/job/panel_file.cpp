#include "panel_file.h"

#include "quoted_text.h"

#include <algorithm>
#include <cctype>

namespace job {

namespace {

// Bounds the panel's width and height, and each gauge's width, in pixels.
constexpr int MAX_PANEL_PIXELS = 16384;

std::string lower(std::string text) {
    // Each byte is taken as unsigned char, as std::tolower needs for bytes above 0x7F.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string without_comment(const std::string& line) {
    // Cuts at whichever of // and ; comes first; find returns npos for a missing sign, so a line
    // with neither is kept whole. A ; in a value cuts there too: "size_mm=1,2 ; wide" becomes
    // "size_mm=1,2".
    std::size_t cut = std::min(line.find("//"), line.find(';'));
    return trim(line.substr(0, cut));
}

} // namespace

PanelFile read_panel_file(const std::string& path) { return parse_panel_file(path, read_lines(path, MAX_PANEL_FILE_BYTES)); }

PanelFile parse_panel_file(const std::string& path, const std::vector<std::string>& lines) {
    PanelFile panel;
    panel.path = path;
    std::string section;
    bool main_window_seen = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Numbers start at 1, so 0 is left for errors that concern the whole file.
        const int number = static_cast<int>(index) + 1;
        auto fail = [&](const std::string& problem) { throw FileError(path, number, problem); };
        const std::string line = without_comment(lines[index]);
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') fail("section header " + text::quoted(line) + " has no closing bracket");
            // Section names are trimmed and lowercased, so [ WINDOW00 ] is the main window too.
            section = lower(trim(line.substr(1, line.size() - 2)));
            if (section == "window00") {
                if (main_window_seen) fail("a second [Window00] section");
                main_window_seen = true;
            }
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) fail(text::quoted(line) + " is neither a [section] nor key=value");
        if (section.empty()) fail(text::quoted(line) + " stands before any [section]");
        // Lines of other sections have been checked for = and for a section above them, and
        // nothing more.
        if (section != "window00") continue;
        // Keys are lowercased, so Size_MM and GAUGE01 match.
        const std::string key = lower(trim(line.substr(0, equals)));
        const std::string value = trim(line.substr(equals + 1));
        const std::vector<std::string> fields = split(value, ',');

        if (key == "size_mm") {
            // Both numbers must parse and lie in 1 to MAX_PANEL_PIXELS; a later size_mm line
            // replaces an earlier one.
            if (fields.size() != 2 || !parse_int(fields[0], panel.width) || !parse_int(fields[1], panel.height) ||
                panel.width <= 0 || panel.height <= 0 || panel.width > MAX_PANEL_PIXELS || panel.height > MAX_PANEL_PIXELS) {
                fail("size_mm takes width,height in pixels (1 to " + std::to_string(MAX_PANEL_PIXELS) + "), not " + text::quoted(value));
            }
        } else if (key == "background_color") {
            int rgb[3] = {};
            bool valid = fields.size() == 3;
            for (std::size_t i = 0; valid && i < 3; ++i) valid = parse_int(fields[i], rgb[i]) && rgb[i] >= 0 && rgb[i] <= 255;
            if (!valid) {
                fail("background_color takes red,green,blue from 0 to 255, not " + text::quoted(value));
            }
            // Packs the colour as 0x00RRGGBB: 40,42,46 gives 0x282A2E.
            panel.background = static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        } else if (key.starts_with("gauge")) {
            PanelGaugeLine gauge;
            gauge.line = number;
            if (fields.size() < 3 || fields.size() > 4) fail(text::escaped(key) + " takes module!gauge, x, y[, width], not " + text::quoted(value));
            gauge.module_and_gauge = fields[0];
            const auto bang = gauge.module_and_gauge.find('!');
            // The first ! needs text on both sides: "!ITT" and "engine!" are refused.
            if (bang == std::string::npos || bang == 0 || bang + 1 == gauge.module_and_gauge.size()) {
                fail(text::quoted(fields[0]) + " is not of the form module!gauge");
            }
            if (!parse_int(fields[1], gauge.x) || !parse_int(fields[2], gauge.y) || gauge.x < 0 || gauge.y < 0) {
                fail("the position of " + text::escaped(fields[0]) + " is not two whole numbers from 0: " + text::quoted(fields[1] + ", " + fields[2]));
            }
            // Without a fourth field the width stays 0, which means the native size.
            if (fields.size() == 4 && (!parse_int(fields[3], gauge.width) || gauge.width <= 0 || gauge.width > MAX_PANEL_PIXELS)) {
                fail("the width of " + text::escaped(fields[0]) + " is not a whole number of pixels from 1: " + text::quoted(fields[3]));
            }
            panel.gauges.push_back(gauge);
        }
    }
    if (!main_window_seen) throw FileError(path, 0, "has no [Window00] section");
    if (panel.gauges.empty()) throw FileError(path, 0, "places no gauge in [Window00]");
    return panel;
}

} // namespace job
