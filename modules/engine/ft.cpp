// FT1_Indicator and FT2_Indicator: both show the one FT variable on a 0 to 100 dial that
// stands for -25 to 55. Near either end of the dial each gauge switches its icon to the
// warning picture; each keeps its own warning cell.
#include "engine_gauges.h"


namespace {
f64 GAUGE_CALL ft1_needle_value(ElementHeader* needle);
f64 GAUGE_CALL ft1_icon_value(ElementHeader* icon);
f64 GAUGE_CALL ft2_needle_value(ElementHeader* needle);
f64 GAUGE_CALL ft2_icon_value(ElementHeader* icon);

NonlinearityEntry ft_marks[3] = {{27, 146, 0, {}}, {94, 72, 50, {}}, {161, 146, 100, {}}};

constexpr NeedlePlace FT_NEEDLE = {BITMAP_FT_NEEDLE, 94, 139, 5, 5};

// What differs between the two FT gauges: the callbacks bound to their own warning cell.
struct FtCallbacks {
    ValueCallback needle_value;
    ValueCallback icon_value;
};

constexpr FtGauge ft_gauge(FtGauge& self, const char* name, FtCallbacks callbacks) {
    return {
        .chain = element_chain(self.face, self.needle, self.warning_icon),
        .face = engine_face(self.header, BITMAP_FT_FACE, self.chain.after(FT_STEP_FACE)),
        .needle = engine_needle(self.header, FT_NEEDLE, VAR_FT_VALUE, ft_marks, 1, callbacks.needle_value,
                                self.chain.after(FT_STEP_NEEDLE)),
        .warning_icon = engine_icon(self.header, BITMAP_FT_ICON, 43, 8, 2, callbacks.icon_value),
        .mouse_areas = {mouse_parent(0, 0, 0, 0, CURSOR_NONE, 0), mouse_parent_end(), mouse_end()},
        .header = engine_header(name, self.chain.root_slot(), self.mouse_areas),
    };
}
} // namespace

constinit FtGauge ft1_indicator = ft_gauge(ft1_indicator, "FT1_Indicator", {ft1_needle_value, ft1_icon_value});
constinit FtGauge ft2_indicator = ft_gauge(ft2_indicator, "FT2_Indicator", {ft2_needle_value, ft2_icon_value});

namespace {
// 1 while the gauge's needle stands in a warning band, as its last update left it.
i32 ft1_warning = 0;
i32 ft2_warning = 0;

// Dial position 0 to 100 for an FT value; sets `warning` when the position lies outside
// 10 to 90.
f64 ft(f64 value, i32& warning) {
    const f64 position = ft_dial_position(value);
    warning = position < FT_WARNING_BELOW || position > FT_WARNING_ABOVE ? 1 : 0;
    return position;
}

f64 GAUGE_CALL ft1_needle_value(ElementHeader* needle) {
    return ft(needle_input(needle), ft1_warning);
}

f64 GAUGE_CALL ft1_icon_value(ElementHeader*) {
    return ft1_warning;
}

f64 GAUGE_CALL ft2_needle_value(ElementHeader* needle) {
    return ft(needle_input(needle), ft2_warning);
}

f64 GAUGE_CALL ft2_icon_value(ElementHeader*) {
    return ft2_warning;
}
} // namespace
