// Draws one placed gauge from what the host computed for its elements.
#pragma once

#include "drawn_size.h"
#include "element_painters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace render {

// Whether the panel lights are on, as the host's variable says.
bool panel_lights_on(host::PanelHost& panel);

// The order in which the gauge's elements are drawn (indexes into `gauge.elements`), so
// that every pointer lies over what it moves across: the face first; then what fills a
// window (sprites and moving images: spheres, cards, tapes, drums); then everything else
// in tree order, except that needles turning about one point are drawn together where
// the first of them stands, the one whose paint reaches farthest on top, as hands on
// one shaft.
std::vector<std::size_t> drawing_order(host::PanelHost& panel, const host::PlacedGauge& gauge, PictureCache& pictures);

// Which elements a drawing of a gauge leaves out.
struct Leaving {
    const std::vector<Extent>* outside = nullptr; // those that touch none of these face areas (the caller clips to them)
    bool faces = false;                           // the face, which the caller has drawn already
};

// Draws every shown element of the gauge in drawing order, but those `leaving` leaves
// out, in face pixels of the current user space of `cr`.
void draw_gauge(cairo_t* cr, host::PanelHost& panel, host::PlacedGauge& gauge, PictureCache& pictures, bool lights_on,
                Leaving leaving = {});

// The scale that draws the gauge at its default size (millimetres) at a resolution.
double scale_for_default_size(const host::PlacedGauge& gauge, double pixels_per_mm);

// A new ARGB image of the gauge at a scale.
CairoOwner<cairo_surface_t> render_gauge(host::PanelHost& panel, host::PlacedGauge& gauge, PictureCache& pictures, double scale = 1.0);

// Everything that decides how a gauge looks, element by element, to tell what needs
// drawing again.
class GaugeLook {
public:
    struct Changes {
        bool whole = false;        // draw the whole gauge again
        std::vector<Extent> areas; // else these face areas (they may overlap)
        bool any() const { return whole || !areas.empty(); }
    };
    // What changed since the last time this was asked: everything (the first time, or
    // when the lights switched), or the areas each changed element covered then and covers
    // now.
    Changes changes(const PaintContext& context, const host::PlacedGauge& gauge);

private:
    struct ElementLook {
        std::array<std::uint64_t, 4 + READOUT_TEXT_CAPACITY / 8> words{};
        Extent extent;
        bool operator==(const ElementLook& other) const { return words == other.words; }
    };
    std::vector<ElementLook> last_;
    bool known_ = false, last_lights_ = false;
};

} // namespace render
