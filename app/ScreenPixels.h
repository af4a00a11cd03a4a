#pragma once
// Readings of a screen's picture for the layout check: how well a text stands out from the
// pixels around its letters, whether its letters show at all, and whether a picture is a
// plain fill that says nothing (no word, figure or mark inside its outline).
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {
class Label;
class View;
}

namespace app::pixels {

// The contrast ratio of two opaque colours by their relative luminance (sRGB), from 1
// (the same) to 21 (black on white).
double contrastRatio(ui::Color a, ui::Color b);
// `top` drawn over the opaque `bottom` with its alpha.
ui::Color over(ui::Color top, ui::Color bottom);

// The text a view draws, alone (no backgrounds, borders or fills, nor what its subviews
// draw), at the scale, its bounds at the picture's top left moved by `shift` (points, less
// than a pixel: where the view's origin falls within a pixel of the screen): the letters'
// coverage is the alpha, their outlines and shadows with them. Null for an empty view.
std::shared_ptr<ui::Image> textMask(ui::View& view, double scale, ui::Point shift = {});

// An attributed text's spans of one set of attributes, in order and whole: the text no
// run covers (drawn in its label's own font and colour) is a span with no attributes.
std::vector<ui::AttributedString::Run> spansOf(const ui::AttributedString& text);

// The letters' own fill of a label, as textMask draws it, one mask for each colour its
// letters are drawn in: outlines round the letters and shadows left out (an outline drawn
// alone is the letters), pictures set in the text left clear.
std::vector<std::shared_ptr<ui::Image>> letterFills(ui::Label& label, double scale, ui::Point shift = {});

// One colour a text is drawn in, with the opacity of the views above it, and the outline
// drawn round its letters.
struct Ink {
    ui::Color colour;
    bool stroked = false;
    ui::Color outline;
};

struct TextReading {
    bool read = false;    // the text has letters where the screen shows
    // The contrast of the letters' fill, as the screen shows it, with the pixels around the
    // letters (the worst tenth of them); the least of the text's colours.
    double contrast = 0;
    bool shows = true;    // the screen shows its letters (false: something lies over them)
    ui::Rect ink;         // the bounds of what the text draws on the screen, in points
};

// Reads a text from the screen's picture: `drawn` is its textMask and `fills` its
// letterFills at the screen's scale, laid with their top left at `origin` (points, on a
// whole pixel) and cut to `shown` (points, what clipping leaves of it). The pixels around
// the letters are read up to `margin` points beyond `shown` (none for a text on a
// background of its own), within `clip` (what the views that clip it leave of the
// screen). What lies under `covers` (points) is not read.
//
// The letters' colour is read from the screen where their fill lies, with the share of
// each pixel that the fill leaves to what lies around the letters taken out: a text drawn
// as it is meant reads its own colour, while an outline or shadow drawn into the letters'
// pixels, or something laid over them, changes it. An outline or shadow that stands apart
// from the letters around them is part of what lies around them. Where an outline or a
// shadow carries the letters (pale letters outlined dark), all the text draws, read the
// same way against what it leaves bare, counts when it reads better.
TextReading readText(const ui::Image& screen, const ui::Image& drawn,
                     const std::vector<std::shared_ptr<ui::Image>>& fills, ui::Point origin, const ui::Rect& shown,
                     const std::vector<Ink>& inks, double margin, const std::vector<ui::Rect>& covers = {},
                     const ui::Rect& clip = {-1e9, -1e9, 2e9, 2e9});

// How many pixels of the letters (at least half covered) of a mask laid at `origin`
// (points, on a whole pixel) lie within `rect` (points) on a screen of the scale.
std::size_t lettersWithin(const ui::Image& mask, ui::Point origin, const ui::Rect& rect, double scale);
// The same, counting only the pixels whose middle (points on the screen) `painted` holds
// painted: where a picture drawn over the letters shows (a turned ribbon's band).
std::size_t lettersWithin(const ui::Image& mask, ui::Point origin, const ui::Rect& rect, double scale,
                          const std::function<bool(ui::Point)>& painted);

// The share of a part of the picture that it paints (alpha of a half and more), the part
// given in fractions of the picture's width and height (0 to 1).
double paintedShare(const ui::Image& picture, const ui::Rect& part);

// Whether the picture is a plain fill: one or two flat colours or a smooth shading, with
// at most a border and bands across it, and nothing drawn inside its outline.
bool isPlain(const ui::Image& image);

}  // namespace app::pixels
