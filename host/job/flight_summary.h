// The flight's summary page, index.html: the video, plots over time of what the aircraft
// did and what the panel showed (airspeed, altitude, radio height with the decision height
// and the alert, headings, engine figures; the host's failures as bands across every
// plot), the faults the host recorded and the run's settings. The page is one file that
// carries its scripts and data, so it opens from the folder without a server.
#pragma once

#include "panel_host.h"

#include <string>
#include <utility>
#include <vector>

namespace job {

// What the page shows beside the plots.
struct RunFacts {
    std::string title;
    std::vector<std::pair<std::string, std::string>> settings; // name, value
    std::vector<host::Fault> faults;
    std::vector<std::string> undrawn; // gauges the panel could not show
    std::string video;                // file beside the page, or empty for none
    std::string poster;               // the video's opening picture beside the page, or empty
    std::string animation;            // file beside the page, or empty for none
};

class FlightLog {
public:
    // Finds the gauges whose elements some plot shows; a plot line whose gauge is not on
    // the panel is left out.
    explicit FlightLog(const std::vector<host::PlacedGauge*>& gauges);

    // Takes one frame's figures: variables from the host, element values from the gauges,
    // the failures active and whether the alert sounds.
    void record(double time, const host::PanelHost& panel, bool alert_sounding);

    // The page's text.
    std::string page(const RunFacts& facts) const;
    // Writes the page; throws std::runtime_error when it cannot.
    void write_page(const std::string& path, const RunFacts& facts) const;

    struct Band {
        std::string name;
        double start, end;
    };
    // Stretches of time a condition held: the failures, and the alert sounding.
    const std::vector<Band>& failure_bands() const { return failures_; }
    const std::vector<Band>& alert_bands() const { return alerts_; }

private:
    struct Line {
        std::size_t source;                  // into the table of plot lines
        const host::ElementState* element;   // for a line of what a gauge shows
        std::vector<double> values;
    };
    // Extends the open band of a condition, opens a new one or closes it.
    static void follow(std::vector<Band>& bands, const std::string& name, bool holds, double time, bool& open);

    std::vector<double> times_;
    std::vector<Line> lines_;
    std::vector<Band> failures_, alerts_;
    std::vector<bool> failure_open_;
    bool alert_open_ = false;
};

} // namespace job
