// One element's update and draw: its failure, its inputs and what the host makes of them.
#include "panel_host.h"

#include "numbers.h"
#include "simvars.h"

#include <algorithm>
#include <cmath>

namespace host {

// Keeps the previous value in old_value before overwriting it; under a zeroing failure the
// simulation is not read and the variable holds 0.
void PanelHost::refresh(ModuleVar& var, FailureAction failure) {
    var.old_value = var.value;
    var.value = failure == FailureAction::ZERO ? 0.0 : sim_.field(var.id);
}

// Walks the records up to the zero key and takes the first active one whose action the host knows;
// an active record with a larger action is passed over. When unpowered, a FAILURE_PANEL_ELECTRICS
// record counts as active whatever the simulation says.
FailureAction PanelHost::failure_of(const ElementHeader& element, bool unpowered) const {
    if (element.failures == nullptr) return FailureAction::NONE;
    for (const FailureRecord* record = element.failures; record->key != 0; ++record) {
        const bool active = sim_.failure_active(record->key) || (unpowered && record->key == FAILURE_PANEL_ELECTRICS);
        if (active && record->action <= static_cast<u32>(FailureAction::HIDE)) {
            return static_cast<FailureAction>(record->action);
        }
    }
    return FailureAction::NONE;
}

// Every listed variable is refreshed before the value is taken, so a callback reading them sees
// this update's values; a callback wins over the variable.
double PanelHost::read_input(const InputBinding& input, FailureAction failure) {
    for (ModuleVar* var : input.refreshed) refresh(*var, failure);
    if (input.callback) return input.callback();
    return input.variable != nullptr ? input.variable->value : 0.0;
}

namespace {

// Equal limits and a non-finite value give 0. With limits 10 and 20, 15 gives 0.5 and 25 gives 1;
// with reversed limits 20 and 10, 15 gives 0.5 and 20 gives 0.
double place_between(double value, double minimum, double maximum) {
    if (!(maximum != minimum) || !std::isfinite(value)) return 0.0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

void turn_needle(ElementState& state) {
    const ElementBinding& binding = state.binding;
    state.needle_angle = binding.dial.angle(state.value);
    state.needle_shown_angle = state.needle_started
                                   ? binding.dial.limit_turn(state.needle_shown_angle, state.needle_angle, binding.max_degrees_per_tick)
                                   : state.needle_angle;
    state.needle_started = true;
}

} // namespace

void PanelHost::update_element(ElementState& state, bool unpowered) {
    const ElementBinding& binding = state.binding;
    state.failure = failure_of(*state.element, unpowered);
    // A frozen element returns before any input is read, so its variables and its state keep the
    // last live update; the failure is still recorded for draw_element.
    if (state.failure == FailureAction::FREEZE) return;
    const FailureAction failure = state.failure;
    // Under a zeroing failure the element shows the value 0, whatever its callbacks say.
    auto shown = [&](const InputBinding& input) {
        const double value = read_input(input, failure);
        return failure == FailureAction::ZERO ? 0.0 : value;
    };
    // A motion element's axes: the input value, whether it moves, and what the host makes of it.
    auto place_axes = [&](auto output_of) {
        // Axis n reads input n, so x, y and rotation keep the order the binding gave them.
        for (std::size_t axis = 0; axis < binding.inputs.size(); ++axis) {
            const InputBinding& input = binding.inputs[axis];
            state.axis_value[axis] = shown(input);
            state.axis_moves[axis] = input.moves();
            state.axis_output[axis] = output_of(input, state.axis_value[axis]);
        }
    };
    switch (state.element->kind) {
    case ELEMENT_STATIC: break;
    case ELEMENT_NEEDLE:
        state.value = shown(binding.inputs.front());
        turn_needle(state);
        break;
    case ELEMENT_ICON: {
        state.value = shown(binding.inputs.front());
        // The value is truncated and clamped to the picture range: value 2.7, stride 3 and bitmap
        // id 100 give index 2 and bitmap 106, and -1 gives the first picture.
        const i32 index = std::clamp<i32>(truncate_to_i32(state.value), 0, static_cast<i32>(binding.picture_count) - 1);
        state.picture_bitmap = state.element->bitmap_id + binding.picture_stride * static_cast<u32>(index);
        break;
    }
    case ELEMENT_STRING:
        // The callback writes into a buffer cleared for it; the number it returns is kept
        // as it is, whatever the failure.
        state.text.fill('\0');
        binding.readout->text = state.text.data();
        state.value = read_input(binding.inputs.front(), failure);
        // Forced to a terminator in case the callback filled every byte.
        state.text.back() = '\0';
        break;
    case ELEMENT_SLIDER:
    case ELEMENT_SPRITE: place_axes([](const InputBinding& input, double value) { return value * input.scale; }); break;
    case ELEMENT_MOVING:
        place_axes([](const InputBinding& input, double value) { return place_between(value, input.minimum, input.maximum); });
        break;
    }
}

void PanelHost::draw_element(ElementState& state) {
    state.visible = (state.element->image_flags & IMAGE_FLAG_HIDDEN) == 0 && state.failure != FailureAction::HIDE;
}

} // namespace host
