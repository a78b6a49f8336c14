// Element chains: a gauge's elements hanging one below the other, declared root first.
//
// A gauge callback shows and hides an element by its step, its place along the chain
// from the root (step 0). The chain object holds every next-element list, so each
// element names its successor by its own step and the chain lists the elements once, in
// step order:
//
//     extern ElementChain<STEP_COUNT> chain;
//     StaticElement face = {{..., chain.after(STEP_FACE), ...}};
//     IconElement needle = {{..., chain.after(STEP_NEEDLE), ...}};
//     constinit ElementChain<STEP_COUNT> chain = element_chain(face, needle);
//
// The addresses involved are constants, so every record stays statically initialised.
// A chain listing more or fewer elements than its step count, or a constinit element
// naming a step past the end, does not compile.
#pragma once

#include "elements.h"

#include <cstddef>

template <std::size_t N>
struct ElementChain {
    static_assert(N > 0, "a chain has at least its root");

    // links[k]: element k and the NULL ending its one-entry list.
    ElementHeader* links[N][2];

    // The root's one-entry list, for the gauge header's root slot.
    constexpr ElementHeader** root_slot() { return links[0]; }

    // The next-element list of the element at `step`: the one after it, or none for the
    // last.
    constexpr ElementHeader** after(std::size_t step) { return step + 1 == N ? nullptr : links[step + 1]; }
};

// The chain of the given elements (records starting with their header), root first.
template <typename... Elements>
constexpr ElementChain<sizeof...(Elements)> element_chain(Elements&... elements) {
    return {{{&elements.header, nullptr}...}};
}
