// One element's update and draw: its failure, its inputs and what the host makes of them.
#include "panel_host.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace host {

void PanelHost::refresh(ModuleVar& var, FailureAction failure) {
    var.old_value = var.value;
    var.value = failure == FailureAction::ZERO ? 0.0 : sim_.field(var.id);
}

FailureAction PanelHost::failure_of(const ElementHeader& element) const {
    if (element.failures == nullptr) return FailureAction::NONE;
    for (const FailureRecord* record = element.failures; record->key != 0; ++record) {
        if (sim_.failure_active(record->key) && record->action <= static_cast<u32>(FailureAction::HIDE)) {
            return static_cast<FailureAction>(record->action);
        }
    }
    return FailureAction::NONE;
}

namespace {

// An axis's value: its callback when it has one, else its bound variable.
double axis_input(ElementHeader* element, ValueCallback callback, const ModuleVar& var, bool& moves) {
    moves = callback != nullptr || var.id != 0;
    if (callback != nullptr) return callback(element);
    return var.id != 0 ? var.value : 0.0;
}

double place_between(double value, double minimum, double maximum) {
    if (!(maximum != minimum) || !std::isfinite(value)) return 0.0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

void turn_needle(ElementState& state, i32 limit) {
    state.needle_angle = state.dial.angle(state.value);
    state.needle_shown_angle = state.needle_started ? state.dial.limit_turn(state.needle_shown_angle, state.needle_angle, limit)
                                                    : state.needle_angle;
    state.needle_started = true;
}


} // namespace

void PanelHost::update_element(PlacedGauge&, ElementState& state) {
    ElementHeader* element = state.element;
    state.failure = failure_of(*element);
    if (state.failure == FailureAction::FREEZE) return;
    const FailureAction failure = state.failure;
    // Under a zeroing failure the element shows the value 0, whatever its callbacks say.
    auto shown = [failure](double value) { return failure == FailureAction::ZERO ? 0.0 : value; };
    switch (element->kind) {
    case ELEMENT_STATIC: break;
    case ELEMENT_NEEDLE:
        if (state.version_610) {
            auto* needle = reinterpret_cast<NeedleElement610*>(element);
            refresh(needle->variable, failure);
            state.value = shown(needle->callback ? needle->callback(0, 0) : needle->variable.value);
            turn_needle(state, needle->max_degrees_per_tick);
        } else {
            auto* needle = reinterpret_cast<NeedleElement*>(element);
            if (needle->variable.id != 0) refresh(needle->variable, failure);
            state.value = shown(needle->callback ? needle->callback(element) : needle->variable.value);
            turn_needle(state, needle->max_degrees_per_tick);
        }
        break;
    case ELEMENT_ICON: {
        u32 count;
        u32 stride = 1;
        if (state.version_610) {
            auto* icon = reinterpret_cast<IconElement610*>(element);
            refresh(icon->variable, failure);
            state.value = shown(icon->callback ? icon->callback(0) : 0.0);
            count = icon->picture_count;
            stride = 3;
        } else {
            auto* icon = reinterpret_cast<IconElement*>(element);
            if (icon->variable.id != 0) refresh(icon->variable, failure);
            state.value = shown(icon->callback ? icon->callback(element) : 0.0);
            count = icon->picture_count;
        }
        const i32 index = std::clamp<i32>(truncate_to_i32(state.value), 0, static_cast<i32>(count) - 1);
        state.picture_bitmap = element->bitmap_id + stride * static_cast<u32>(index);
        break;
    }
    case ELEMENT_STRING: {
        auto* string = reinterpret_cast<StringElement*>(element);
        for (ModuleVar& var : string->variables) {
            if (var.id != 0) refresh(var, failure);
        }
        state.text.fill('\0');
        string->text = state.text.data();
        state.value = string->callback ? string->callback(element) : 0.0;
        state.text.back() = '\0';
        break;
    }
    case ELEMENT_SLIDER: {
        auto* slider = reinterpret_cast<SliderElement*>(element);
        const double scales[2] = {slider->scale_x, slider->scale_y};
        ModuleVar* vars[2] = {&slider->variable_x, &slider->variable_y};
        for (int axis = AXIS_X; axis <= AXIS_Y; ++axis) {
            if (vars[axis]->id != 0) refresh(*vars[axis], failure);
            state.axis_value[axis] = shown(axis_input(element, nullptr, *vars[axis], state.axis_moves[axis]));
            state.axis_output[axis] = state.axis_value[axis] * scales[axis];
        }
        break;
    }
    case ELEMENT_MOVING: {
        auto* moving = reinterpret_cast<MovingElement*>(element);
        ModuleVar* vars[2] = {&moving->variable_x, &moving->variable_y};
        const ValueCallback callbacks[2] = {moving->callback_x, moving->callback_y};
        const double limits[2][2] = {{moving->minimum_x, moving->maximum_x}, {moving->minimum_y, moving->maximum_y}};
        for (int axis = AXIS_X; axis <= AXIS_Y; ++axis) {
            if (vars[axis]->id != 0) refresh(*vars[axis], failure);
            state.axis_value[axis] = shown(axis_input(element, callbacks[axis], *vars[axis], state.axis_moves[axis]));
            state.axis_output[axis] = place_between(state.axis_value[axis], limits[axis][0], limits[axis][1]);
        }
        break;
    }
    case ELEMENT_SPRITE: {
        auto* sprite = reinterpret_cast<SpriteElement*>(element);
        ModuleVar* vars[3] = {&sprite->variable_x, &sprite->variable_y, &sprite->variable_rotation};
        const ValueCallback callbacks[3] = {sprite->callback_x, sprite->callback_y, sprite->callback_rotation};
        const double scales[3] = {sprite->scale_x, sprite->scale_y, sprite->scale_rotation};
        for (int axis = AXIS_X; axis <= AXIS_ROTATION; ++axis) {
            if (vars[axis]->id != 0) refresh(*vars[axis], failure);
            state.axis_value[axis] = shown(axis_input(element, callbacks[axis], *vars[axis], state.axis_moves[axis]));
            state.axis_output[axis] = state.axis_value[axis] * scales[axis];
        }
        break;
    }
    }
}

void PanelHost::draw_element(ElementState& state) {
    state.visible = (state.element->image_flags & IMAGE_FLAG_HIDDEN) == 0 && state.failure != FailureAction::HIDE;
}

} // namespace host
