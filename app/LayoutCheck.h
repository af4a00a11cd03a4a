#pragma once
// The layout check of a screen: it walks the views of every visible window as they are
// shown now and names what a player would see wrong.
//   - a visible control or label that lies outside the window, under the status bar (the
//     top of the screen's unsafe area), under the notch (the side margins of the unsafe
//     area in landscape) or under a navigation bar or tab bar of its own controller;
//   - a label whose text does not fit and whose owner gave it no limit of lines (a text
//     cut within a given limit is cut by design);
//   - an image view or a button given a bundle picture that is not in the bundle, and a
//     picture the screen asked for by name that is not in the bundle.
// What lies clipped away by a scroll view or another clipping view, or under an opaque
// view drawn over it, is not shown and is not checked, nor are buttons with neither title
// nor picture (covers and tap areas). The scenario runner checks each screen it shoots.
#include <string>
#include <vector>

namespace app {

struct LayoutFinding {
    // The view: its class, its text when it has one, and the screen class it belongs to,
    // e.g. Label "充值中心" in VTPayVC.
    std::string view;
    // What is wrong with it, e.g. "lies under the navigation bar".
    std::string problem;
    std::string text() const { return view + " " + problem; }
};

class LayoutCheck {
public:
    // A check that reports the pictures missed by name from now on.
    LayoutCheck();

    // The findings of the screen as shown now, each once, in the order of the view tree
    // (windows back to front, each tree depth first).
    std::vector<LayoutFinding> run();

private:
    // How many of the pictures missed by name (ui::Image::missedNames) earlier screens
    // have reported already.
    std::size_t reportedMisses_ = 0;
};

}  // namespace app
