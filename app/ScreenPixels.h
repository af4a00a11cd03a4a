#pragma once
// Readings of a screen's picture for the layout check: how well a text stands out from the
// pixels around its letters, whether its letters show at all, and whether a picture is a
// plain fill that says nothing (no word, figure or mark inside its outline).
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {
class View;
}

namespace app::pixels {

// The contrast ratio of two opaque colours by their relative luminance (sRGB), from 1
// (the same) to 21 (black on white).
double contrastRatio(ui::Color a, ui::Color b);
// `top` drawn over the opaque `bottom` with its alpha.
ui::Color over(ui::Color top, ui::Color bottom);

// The text a view and its subviews draw, alone (no backgrounds, borders or fills), at the
// scale, its bounds at the picture's top left moved by `shift` (points, less than a pixel:
// where the view's origin falls within a pixel of the screen): the letters' coverage is the
// alpha. Null for an empty view.
std::shared_ptr<ui::Image> textMask(ui::View& view, double scale, ui::Point shift = {});

// One colour a text is drawn in, with the opacity of the views above it.
struct Ink {
    ui::Color colour;
    // The outline drawn round the letters (any width: its pixels are the text's), and whether
    // it is wide enough to set the letters apart from what lies around them.
    bool stroked = false;
    bool outlined = false;
    ui::Color outline;
};

struct TextReading {
    bool read = false;    // the text has letters where the screen shows
    double contrast = 0;  // against the pixels around its letters (the worst tenth of them)
    bool shows = true;    // the screen shows its letters (false: something lies over them)
    ui::Rect ink;         // the letters' bounds on the screen, in points
};

// Reads a text from the screen's picture: `mask` is its textMask at the screen's scale,
// laid with its top left at `origin` (points, on a whole pixel) and cut to `shown` (points,
// what clipping leaves of it). The
// pixels around the letters are read up to `margin` points beyond `shown` (none for a text
// on a background of its own). What lies under `covers` (points) is not read.
TextReading readText(const ui::Image& screen, const ui::Image& mask, ui::Point origin, const ui::Rect& shown,
                     const std::vector<Ink>& inks, double margin, const std::vector<ui::Rect>& covers = {});

// Whether the picture is a plain fill: one or two flat colours or a smooth shading, with
// at most a border and bands across it, and nothing drawn inside its outline.
bool isPlain(const ui::Image& image);

}  // namespace app::pixels
