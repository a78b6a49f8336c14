// The summary page: the plots follow the aircraft and the radio altimeter as they were at
// each frame, the failures and the alert come out as bands of time, and nothing a module
// or a file name says can break the page.
#include "flight_summary.h"

#include "host_fixture.h"
#include "host_names.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The flight data the page carries, parsed back.
nlohmann::json data_of(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"flight-data\">";
    const std::size_t start = page.find(open);
    if (start == std::string::npos) throw std::runtime_error("the page carries no flight data");
    const std::size_t end = page.find("</script>", start);
    return nlohmann::json::parse(page.substr(start + open.size(), end - start - open.size()));
}

const nlohmann::json* line_named(const nlohmann::json& data, const std::string& plot, const std::string& label) {
    for (const auto& p : data["plots"]) {
        if (p["title"] != plot) continue;
        for (const auto& line : p["lines"]) {
            if (line["label"] == label) return &line;
        }
    }
    return nullptr;
}

class Summary : public HostTest {
protected:
    void set(u32 id, double value) { panel.sim().set(id, value); }
    // A frame after a few gauge updates, as the job draws one (a gauge reads its
    // variables an update before it shows them).
    void frame(job::FlightLog& log, double time, bool alert = false) {
        for (int update = 0; update < 3; ++update) panel.step(1.0 / host::TICKS_PER_SECOND);
        log.record(time, panel, alert);
    }
};

TEST_F(Summary, PlotsFollowTheAircraftAndTheRadioAltimeter) {
    host::PlacedGauge& altimeter = panel.place("Zorvane!ZEVA_TRX_410");
    job::FlightLog log({&altimeter});
    set(VAR_INSTRUMENT_POWER, 1);
    set(VAR_GROUND_ELEVATION, 100 * 256); // the field 100 m up
    const double altitudes_m[] = {400, 250, 130};
    for (int i = 0; i < 3; ++i) {
        set(VAR_ALTITUDE, altitudes_m[i]);
        set(VAR_AIRSPEED, 150 - 20 * i);
        set(VAR_ENG1_TORQUE, 0.5);
        set(VAR_ENG1_ITT, 1472); // 800 degrees Celsius
        frame(log, i * 0.5);
    }
    const nlohmann::json data = data_of(log.page({}));
    EXPECT_EQ(data["time"], nlohmann::json({0.0, 0.5, 1.0}));
    EXPECT_EQ((*line_named(data, "Airspeed", "indicated airspeed"))["values"], nlohmann::json({150, 130, 110}));
    EXPECT_EQ((*line_named(data, "Torque", "left engine"))["values"][0], 50);
    EXPECT_EQ((*line_named(data, "Turbine temperature", "left engine"))["values"][0], 800);
    // The radio height as the instrument shows it: feet above the field.
    const nlohmann::json& radio = (*line_named(data, "Radio altimeter", "radio height"))["values"];
    EXPECT_NEAR(radio[0].get<double>(), 300 * 3.28084, 1.5);
    EXPECT_NEAR(radio[2].get<double>(), 30 * 3.28084, 1.5);
    EXPECT_NE(line_named(data, "Radio altimeter", "decision height"), nullptr);
}

TEST_F(Summary, LinesOfAGaugeNotOnThePanelAreLeftOut) {
    job::FlightLog log({});
    frame(log, 0);
    const nlohmann::json data = data_of(log.page({}));
    EXPECT_EQ(line_named(data, "Radio altimeter", "radio height"), nullptr);
    EXPECT_NE(line_named(data, "Airspeed", "indicated airspeed"), nullptr);
}

TEST_F(Summary, FailuresAndTheAlertBecomeBandsOfTime) {
    job::FlightLog log({});
    const u32 gyro = 8;
    ASSERT_NE(host::find_failure_key(gyro), nullptr);
    // Frames at 0, 1, ... 6 s: the gyro fails from 1 s to 3 s and again from 5 s to the end;
    // the power is off until 2 s; the alert sounds at 4 s.
    for (int second = 0; second <= 6; ++second) {
        panel.sim().set_failure(gyro, (second >= 1 && second < 3) || second >= 5);
        set(VAR_INSTRUMENT_POWER, second >= 2 ? 1 : 0);
        frame(log, second, second == 4);
    }
    std::vector<std::tuple<std::string, double, double>> bands;
    for (const auto& band : log.failure_bands()) bands.emplace_back(band.name, band.start, band.end);
    const std::string gyro_failed = std::string(host::find_failure_key(gyro)->name) + " failed";
    EXPECT_THAT(bands, ::testing::UnorderedElementsAre(std::tuple{gyro_failed, 1.0, 3.0}, std::tuple{gyro_failed, 5.0, 6.0},
                                                       std::tuple{std::string("instrument power off"), 0.0, 2.0}));
    ASSERT_EQ(log.alert_bands().size(), 1u);
    EXPECT_EQ(log.alert_bands()[0].start, 4.0);
    EXPECT_EQ(log.alert_bands()[0].end, 5.0);
}

TEST_F(Summary, WildValuesAndHostileTextCannotBreakThePage) {
    job::FlightLog log({});
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300, 123.4567};
    for (int i = 0; i < 4; ++i) {
        panel.sim().set_raw(VAR_AIRSPEED, wild[i]);
        log.record(i, panel, false);
    }
    job::RunFacts facts;
    facts.title = "</script><script>alert(1)</script>";
    facts.faults = {{"Evil", "gauge</script>", std::string("bad bytes \xff\xfe and a <b>tag</b>")}};
    facts.settings = {{"scenario", "/tmp/<flight>.txt"}};
    const std::string page = log.page(facts);

    // Only the page's own script elements end: three of them.
    std::size_t closings = 0;
    for (std::size_t at = 0; (at = page.find("</script>", at)) != std::string::npos; ++at) ++closings;
    EXPECT_EQ(closings, 3u);
    EXPECT_THAT(page, Not(HasSubstr("{{")));
    const nlohmann::json data = data_of(page);
    EXPECT_EQ(data["title"], facts.title);
    EXPECT_EQ(data["faults"][0]["gauge"], "Evil!gauge</script>");
    EXPECT_EQ((*line_named(data, "Airspeed", "indicated airspeed"))["values"], nlohmann::json({nullptr, nullptr, nullptr, 123.457}));
}

TEST_F(Summary, WritingIntoAMissingFolderFailsWithTheReason) {
    job::FlightLog log({});
    try {
        log.write_page("/nonexistent-folder/index.html", {});
        ADD_FAILURE() << "the page was claimed written";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("/nonexistent-folder/index.html: cannot be written"));
    }
}

} // namespace
