/*
 * Builds the summary HTML page from the compiled-in template by replacing each {{name}} marker
 * with the compiled-in part or the flight data JSON of that name. A name with no matching part
 * throws logic_error.
 */
#include "summary_page.h"

#include <stdexcept>
#include <string_view>

namespace job {

namespace page {
// The files of page/, compiled in.
extern const std::string_view template_html, summary_css, summary_js, uplot_css, uplot_js, uplot_license;
} // namespace page

std::string summary_page(const std::string& data_json) {
    const std::pair<std::string_view, std::string_view> fills[] = {
        {"uplot_css", page::uplot_css},     {"summary_css", page::summary_css}, {"flight_data", data_json},
        {"uplot_license", page::uplot_license}, {"uplot_js", page::uplot_js},   {"summary_js", page::summary_js},
    };
    const std::string_view text = page::template_html;
    std::string filled;
    // Reserves the template plus the largest parts, with 4096 bytes to spare for the smaller ones.
    filled.reserve(text.size() + data_json.size() + page::uplot_js.size() + page::summary_js.size() + 4096);
    std::size_t at = 0;
    for (std::size_t open; (open = text.find("{{", at)) != std::string_view::npos;) {
        const std::size_t close = text.find("}}", open);
        // A "{{" with no closing "}}" ends the scan, and the rest of the template is copied as it
        // stands after the loop.
        if (close == std::string_view::npos) break;
        // The name is taken exactly as written between the braces, so "{{ uplot_js }}" would not
        // match.
        const std::string_view name = text.substr(open + 2, close - open - 2);
        filled += text.substr(at, open - at);
        bool known = false;
        for (const auto& [marker, content] : fills) {
            if (marker == name) {
                filled += content;
                known = true;
            }
        }
        if (!known) throw std::logic_error("the summary page template names an unknown part: " + std::string(name));
        // Scanning resumes in the template after the marker, so text inserted from a part is never
        // searched for markers.
        at = close + 2;
    }
    filled += text.substr(at);
    return filled;
}

} // namespace job
