// A whole panel's instruments read from a picture of it, such as the live page shows: the
// readers of reading.h on each instrument's own pixels. Which pixels are one element's
// comes from the same panel drawn again in the state its host reported, with that element
// left out: the state draws what lies around an element, the reading comes from the
// picture alone. Where each instrument lies and what its dials mean come from the
// modules' records and the panel file.
#pragma once

#include "reading.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace readback {

// What a pilot reads off the panel, in FlightGear's terms and senses (what its
// properties say); NaN (or -1) where an instrument shows nothing to read.
struct PanelReadings {
    // The attitude director's horizon: right wing down and nose up positive, degrees.
    double bank = std::nan(""), pitch = std::nan("");
    // Deviation pointers, full scale 1: towards the course to the right, towards the
    // glideslope above.
    double director_localizer = std::nan(""), director_glideslope = std::nan("");
    double situation_localizer = std::nan(""), situation_glideslope = std::nan("");
    // The situation indicator's card under the lubber line, its bug and course pointer.
    double heading = std::nan(""), heading_bug = std::nan(""), course = std::nan("");
    int to_from = -1; // 0 neither, 1 TO, 2 FROM
    double airspeed = std::nan("");       // knots
    double altitude = std::nan("");       // feet
    double vertical_speed = std::nan(""); // feet per minute
    double hour = std::nan(""), minute = std::nan(""), second = std::nan(""); // the clock's hands, the hour 0 to 11
    int lights = -1;                      // the panel lights: 1 on, 0 off
    double engine1_rpm = std::nan("");    // per cent
};

class PanelReader {
public:
    // Places the panel file's gauges from the gauges folder and draws them as the live
    // panel does; throws what the host and the panel file throw.
    PanelReader(const std::string& gauges_folder, const std::string& panel_path);
    ~PanelReader();
    PanelReader(const PanelReader&) = delete;
    PanelReader& operator=(const PanelReader&) = delete;

    // Reads a picture of the panel taken while its host held `values` (catalogue names)
    // with the `unpowered` gauges ("module!gauge") unpowered.
    PanelReadings read(const Image& picture, const std::map<std::string, double>& values, const std::vector<std::string>& unpowered);
    // The panel drawn in a state: a picture of known values to check the reader with.
    Image draw(const std::map<std::string, double>& values, const std::vector<std::string>& unpowered);

private:
    struct Bench;
    std::unique_ptr<Bench> bench_;
};

} // namespace readback
