#pragma once
// The layout check of a screen: it walks the views of every visible window as they are
// shown now, reads the screen's picture where they lie, and names what a player would see
// wrong.
//   Positions:
//   - a visible control or label that lies outside the window, under the status bar (the
//     top of the screen's unsafe area), under the notch (the side margins of the unsafe
//     area in landscape) or under a navigation bar or tab bar of its own controller; a
//     control in the home-indicator band (the bottom of the unsafe area);
//   - a label whose text does not fit and whose owner gave it no limit of lines (a text
//     cut within a given limit is cut by design), named as "…" ends it or, where nothing
//     tells the cut (lines left out, a line cut mid-way at its frame), as cut by its frame;
//     and a number (a count, an amount, a price) that does not fit, whatever its limit;
//   - two controls or labels that overlap where neither holds the other (a badge on its
//     own icon aside, kBadges in LayoutCheck.cpp);
//   - an image view or a button given a bundle picture that is not in the bundle, and a
//     picture the screen asked for by name that is not in the bundle;
//   - a list that shows no rows and no text in their place;
//   - a web view that shows no page: still loading, or not drawn by the page engine as the
//     view lays it out now.
//   Pixels:
//   - a label's text or a button's title that the view draws whole (no "…") but whose
//     letters reach the edge of its frame, or of a frame that clips it, while its lines go
//     on past it (a price shown as "2.34元激活" for "12.34元激活"), and lines of it left
//     out; a list that scrolls cuts its rows at its edges for a while only and is not such
//     a frame;
//   - a label or control title that is too small (under 9 points) or whose contrast with
//     the pixels around its letters is under 4.5:1 (3:1 for large text: bold of 18 points,
//     any of 24), or whose letters do not show because something lies over them. The
//     letters are their own fill as the screen shows it: an outline or a shadow that eats
//     into them changes their colour, and counts with them only where it carries them (a
//     wide dark outline round pale letters);
//   - a label or control title whose letters lie under a control drawn over it, in its own
//     window or in a window above (a floating button over the end of a tip), or under the
//     painted pixels of a picture turned across its card (a ribbon over a comment's text;
//     not one that spins, a passing highlight), unless the control or ribbon lies on a
//     panel laid over the text (a popup, a drop-down);
//   - a bundle picture of a button, badge, tab or plate (40 points long and 15 high or
//     more) that is a plain fill with no word or mark, and carries no text or picture.
// What lies clipped away by a scroll view or another clipping view, or under an opaque
// view drawn over it, is not shown and is not checked; what lies under a veil (a popup's
// dimming cover) is not read. Buttons with neither title nor picture (covers and tap
// areas) are not checked. The scenario runner checks each screen it shoots.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {
class Image;
}

namespace app {

struct LayoutFinding {
    // The view: its class, its text when it has one, and the screen class it belongs to,
    // e.g. Label "充值中心" in VTPayVC.
    std::string view;
    // What is wrong with it, e.g. "lies under the navigation bar".
    std::string problem;
    // Where it is on the screen, in points (empty for the screen as a whole).
    ui::Rect rect;
    std::string text() const { return view + " " + problem; }
};

class LayoutCheck {
public:
    // A check that reports the pictures missed by name from now on.
    LayoutCheck();

    // The findings of the screen as shown now, each once, in the order of the view tree
    // (windows back to front, each tree depth first). `screen` is the picture of the
    // screen as presented (at any scale); without one the check draws the windows itself.
    std::vector<LayoutFinding> run(std::shared_ptr<const ui::Image> screen = nullptr);

private:
    // How many of the pictures missed by name (ui::Image::missedNames) earlier screens
    // have reported already.
    std::size_t reportedMisses_ = 0;
};

}  // namespace app
