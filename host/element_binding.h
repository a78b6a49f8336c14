// An element record read once, when its gauge is placed, into what its update needs:
// where each of its values comes from and what the host makes of them. Version-610 and
// version-700 records lay these out differently and call their callbacks differently;
// their bindings do not differ, so the update takes one path per element kind.
#pragma once

#include "calibration.h"
#include "elements.h"

#include <functional>
#include <vector>

namespace host {

// One value an element takes each update: a needle's, an icon's, a readout's, or one axis
// of a motion element.
struct InputBinding {
    std::vector<ModuleVar*> refreshed;   // refreshed from the simulation, in order, before it is read
    const ModuleVar* variable = nullptr; // read when there is no callback; nullptr reads 0
    std::function<double()> callback;    // the module's value callback, or empty
    double scale = 1;                    // slider and sprite axes: output per unit of input
    double minimum = 0, maximum = 0;     // moving image axes: the input at either end of the strip

    // An axis with neither a variable nor a callback keeps its place.
    bool moves() const { return callback || variable != nullptr; }
};

struct ElementBinding {
    // A needle, an icon and a readout have one; a slider and a moving image x and y; a
    // sprite x, y and rotation.
    std::vector<InputBinding> inputs;
    calibration::NeedleDial dial;  // needle
    i32 max_degrees_per_tick = 0;  // needle
    u32 picture_count = 0;         // icon
    u32 picture_stride = 1;        // icon: bitmap ids from one picture to the next
    // Readout: the record the host hands its text buffer through (a packed record: its
    // text slot is written through the record, never through a pointer to the slot).
    StringElement* readout = nullptr;
};

// The binding of an element of a gauge of the given record version.
ElementBinding bind_element(ElementHeader& element, bool version_610);

} // namespace host
