// The engine module: what its twelve gauges share, and its gauge list.
#include "engine_gauges.h"

#include "numbers.h"
#include "windows_services.h"

// Each list holds two failure entries followed by a zero record. The size of 3 must match the
// extern declarations in engine_gauges.h.
FailureRecord engine_needle_failures[3] = {{FAILURE_PANEL_ELECTRICS, 2, 0}, {FAILURE_ENGINE_INSTRUMENTS, 2, 0}, {0, 0, 0}};
FailureRecord engine_readout_failures[3] = {{FAILURE_PANEL_ELECTRICS, 3, 0}, {FAILURE_ENGINE_INSTRUMENTS, 2, 0}, {0, 0, 0}};

// Thirteen points, one every 10 from 0 to 120, each pairing a point on the face with the dial
// number marked there.
NonlinearityEntry dial_marks_0_to_120[13] = {
    {63, 178, 0, {}},   {48, 152, 10, {}}, {47, 123, 20, {}},  {53, 95, 30, {}},   {71, 71, 40, {}},
    {96, 56, 50, {}},   {124, 51, 60, {}}, {150, 56, 70, {}},  {174, 71, 80, {}},  {193, 95, 90, {}},
    {200, 123, 100, {}}, {198, 152, 110, {}}, {183, 179, 120, {}},
};

// The format receives the value truncated to i32. Returning shown lets a readout callback print
// and return in one expression.
f64 print_readout(ElementHeader* readout, const char* format, f64 shown) {
    wsprintfA(reinterpret_cast<StringElement*>(readout)->text, format, truncate_to_i32(shown));
    return shown;
}

// Twelve gauge headers in the header file's order, ended by nullptr. Fuel-flow gauges are reached
// through their inner dial.
LinkageRecord Linkage = {
    MODULE_ID,
    module_nothing,
    module_nothing,
    {0, 0, 0},
    {
        &itt1_indicator.header, &itt2_indicator.header,
        &ff1_indicator.dial.header, &ff2_indicator.dial.header,
        &trq1_indicator.header, &trq2_indicator.header,
        &rpm1_indicator.header, &rpm2_indicator.header,
        &oil1_indicator.header, &oil2_indicator.header,
        &ft1_indicator.header, &ft2_indicator.header,
        nullptr,
    },
};
