// Reads each kind of element record, of either version, into its binding.
#include "element_binding.h"

#include <span>
#include <utility>

namespace host {

namespace {

// A version-700 input: the host refreshes its variable only when the record binds one (a
// non-zero id), and its callback receives its own element.
InputBinding input_700(ElementHeader& element, ModuleVar& var, const ModuleVar* read, ValueCallback callback) {
    InputBinding input{{}, read, {}};
    if (var.id != 0) input.refreshed.push_back(&var);
    if (callback != nullptr) input.callback = [callback, &element] { return callback(&element); };
    return input;
}

// A motion element's axis reads its variable only when the record binds one.
InputBinding axis(ElementHeader& element, ModuleVar& var, ValueCallback callback) {
    return input_700(element, var, var.id != 0 ? &var : nullptr, callback);
}

InputBinding scaled_axis(ElementHeader& element, ModuleVar& var, ValueCallback callback, double scale) {
    InputBinding input = axis(element, var, callback);
    input.scale = scale;
    return input;
}

InputBinding strip_axis(ElementHeader& element, ModuleVar& var, ValueCallback callback, double minimum, double maximum) {
    InputBinding input = axis(element, var, callback);
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

// Version-610 needles and icons: their host refreshes the variable whatever its id, and
// their callbacks receive no element.
InputBinding needle_input(NeedleElement610& needle) {
    InputBinding input{{&needle.variable}, &needle.variable, {}};
    if (NeedleCallback610 callback = needle.callback) input.callback = [callback] { return callback(0, 0); };
    return input;
}
InputBinding needle_input(NeedleElement& needle) {
    return input_700(needle.header, needle.variable, &needle.variable, needle.callback);
}

InputBinding icon_input(IconElement610& icon) {
    InputBinding input{{&icon.variable}, nullptr, {}};
    if (IconCallback610 callback = icon.callback) input.callback = [callback] { return callback(0); };
    return input;
}
InputBinding icon_input(IconElement& icon) { return input_700(icon.header, icon.variable, nullptr, icon.callback); }

// The fields both versions of a needle share.
template <typename Needle>
void bind_needle(ElementBinding& binding, Needle& needle) {
    binding.inputs.push_back(needle_input(needle));
    binding.dial = calibration::NeedleDial(needle.header, needle.calibration, needle.calibration_count);
    binding.max_degrees_per_tick = needle.max_degrees_per_tick;
}

// The fields both versions of an icon share; pictures lie `stride` bitmap ids apart.
template <typename Icon>
void bind_icon(ElementBinding& binding, Icon& icon, u32 stride) {
    binding.inputs.push_back(icon_input(icon));
    binding.picture_count = icon.picture_count;
    binding.picture_stride = stride;
}

void bind_readout(ElementBinding& binding, StringElement& readout) {
    InputBinding input = input_700(readout.header, readout.variables[0], nullptr, readout.callback);
    for (ModuleVar& var : std::span(readout.variables).subspan(1)) {
        if (var.id != 0) input.refreshed.push_back(&var);
    }
    binding.inputs.push_back(std::move(input));
    binding.readout = &readout;
}

} // namespace

ElementBinding bind_element(ElementHeader& element, bool version_610) {
    ElementBinding binding;
    switch (element.kind) {
    case ELEMENT_STATIC: break;
    case ELEMENT_NEEDLE:
        if (version_610) {
            bind_needle(binding, reinterpret_cast<NeedleElement610&>(element));
        } else {
            bind_needle(binding, reinterpret_cast<NeedleElement&>(element));
        }
        break;
    case ELEMENT_ICON:
        if (version_610) {
            bind_icon(binding, reinterpret_cast<IconElement610&>(element), 3);
        } else {
            bind_icon(binding, reinterpret_cast<IconElement&>(element), 1);
        }
        break;
    case ELEMENT_STRING: bind_readout(binding, reinterpret_cast<StringElement&>(element)); break;
    case ELEMENT_SLIDER: {
        auto& slider = reinterpret_cast<SliderElement&>(element);
        binding.inputs = {scaled_axis(element, slider.variable_x, nullptr, slider.scale_x),
                          scaled_axis(element, slider.variable_y, nullptr, slider.scale_y)};
        break;
    }
    case ELEMENT_MOVING: {
        auto& moving = reinterpret_cast<MovingElement&>(element);
        binding.inputs = {strip_axis(element, moving.variable_x, moving.callback_x, moving.minimum_x, moving.maximum_x),
                          strip_axis(element, moving.variable_y, moving.callback_y, moving.minimum_y, moving.maximum_y)};
        break;
    }
    case ELEMENT_SPRITE: {
        auto& sprite = reinterpret_cast<SpriteElement&>(element);
        binding.inputs = {scaled_axis(element, sprite.variable_x, sprite.callback_x, sprite.scale_x),
                          scaled_axis(element, sprite.variable_y, sprite.callback_y, sprite.scale_y),
                          scaled_axis(element, sprite.variable_rotation, sprite.callback_rotation, sprite.scale_rotation)};
        break;
    }
    }
    return binding;
}

} // namespace host
