// The summary page's text: the page template with its styles, the uPlot plotting library,
// the page's script and the flight's data written in, so the page is one file.
#pragma once

#include <string>

namespace job {

// `data_json` is the flight's data as the page script reads it; it must hold no '<'.
std::string summary_page(const std::string& data_json);

} // namespace job
