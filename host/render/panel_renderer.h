// Draws a whole panel: its background and its gauges, each at its place and size.
// Each gauge keeps its own picture; a frame draws again only the gauges whose look
// changed and recomposes the panel under them.
#pragma once

#include "cairo_owner.h"
#include "gauge_renderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace render {

// A rectangle of panel pixels.
struct PanelArea {
    int x, y, width, height;
};

class PanelRenderer {
public:
    // A panel of the given size in pixels over a background colour (0x00RRGGBB).
    PanelRenderer(host::PanelHost& panel, PictureCache& pictures, int width, int height, std::uint32_t background);
    PanelRenderer(const PanelRenderer&) = delete;
    PanelRenderer& operator=(const PanelRenderer&) = delete;

    // Places a drawn gauge with its top left corner at (x, y), `width` pixels wide with
    // its face's proportions (native size when 0). Its picture covers only the part that
    // lies on the panel; a gauge wholly off the panel, or whose picture cannot be had, is
    // not drawn and is named in undrawn().
    void add(host::PlacedGauge& gauge, int x, int y, int width);
    // What could not be drawn, one line per gauge.
    const std::vector<std::string>& undrawn() const { return undrawn_; }

    // Draws what changed since the last frame (everything when `everything`): of a gauge
    // whose look changed only the areas its changed elements covered and cover, unless the
    // lights switched or it is drawn for the first time. Returns the number of gauges drawn.
    int render(bool everything = false);
    // The panel's rectangles the last frame drew again; outside them nothing changed.
    const std::vector<PanelArea>& drawn_areas() const { return drawn_areas_; }

    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Slot {
        host::PlacedGauge* gauge;
        int x, y;                                        // the gauge's top left corner
        int shown_x, shown_y, shown_width, shown_height; // its part on the panel
        double scale;
        CairoOwner<cairo_surface_t> picture;             // of the shown part, or none
        GaugeLook look;
        // The gauge's faces drawn alone (their part on the panel), under each lighting:
        // copied, not scaled again, under every part drawn again.
        struct Face {
            CairoOwner<cairo_surface_t> picture;
            bool opaque; // covers the whole shown part
        };
        std::map<std::pair<const ElementHeader*, Lighting>, Face> faces;
        // An opaque face lies under everything drawn: the picture hides what is under it.
        bool opaque = false;
    };
    void compose(const std::vector<PanelArea>& areas, bool lights_on);
    // The parts of the slot's picture (its pixels) that hold the face areas, as rectangles
    // that do not overlap.
    std::vector<PanelArea> picture_parts(const Slot& slot, const std::vector<Extent>& face_areas) const;
    // Draws again the parts of the slot's picture.
    void redraw(Slot& slot, const std::vector<PanelArea>& parts, bool lights_on);
    const Slot::Face& face_picture(Slot& slot, const host::ElementState& face, bool lights_on);

    host::PanelHost& panel_;
    PictureCache& pictures_;
    int width_, height_;
    std::uint32_t background_;
    CairoOwner<cairo_surface_t> surface_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<PanelArea> drawn_areas_;
    std::vector<std::string> undrawn_;
    bool drawn_once_ = false;
    bool last_lights_ = false;
};

} // namespace render
