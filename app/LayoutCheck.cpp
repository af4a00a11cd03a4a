#include "app/LayoutCheck.h"

#include <algorithm>
#include <set>

#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace app {
namespace {

// A rectangle's edges may stray this far (points) before it counts as out of place:
// layouts computed from scaled design units land on fractions.
constexpr double kSlack = 1;

// The toolkit's own classes, which say nothing of the screen a view belongs to.
bool isToolkitClass(const std::string& name) {
    static const std::set<std::string> names = {
        "View",           "Window",         "Label",          "Button",       "ImageView",
        "AnimatedImageView", "Control",     "ScrollView",     "TableView",    "TableViewCell",
        "CollectionView", "CollectionViewCell", "TextField",  "TextView",     "VisualEffectView",
        "NavigationBar",  "TabBar",         "ViewController", "NavigationController", "TabBarController"};
    return names.count(name) > 0;
}

// The screen a view belongs to: the class of the nearest controller or view above it that
// is not one of the toolkit's own.
std::string ownerOf(const ui::View& view) {
    for (const ui::View* v = view.superview(); v; v = v->superview()) {
        if (auto* controller = v->viewController(); controller && !isToolkitClass(controller->className()))
            return controller->className();
        if (!isToolkitClass(v->className())) return v->className();
    }
    return {};
}

// At most `limit` characters of a text, on one line.
std::string shortText(const std::string& text, std::size_t limit = 24) {
    std::string line;
    for (char c : text) line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    if (foundation::utf16::length(line) <= limit) return line;
    // Never inside a character made of several units.
    auto range = foundation::utf16::rangeOfComposedCharacterSequenceAtIndex(line, limit);
    return foundation::utf16::substringTo(line, range.location) + "…";
}

std::string nameOf(const ui::View& view) {
    std::string name = view.className();
    if (!view.accessibilityIdentifier().empty()) name += "#" + view.accessibilityIdentifier();
    if (std::string text = view.displayText(); !text.empty()) name += " \"" + shortText(text) + "\"";
    if (std::string owner = ownerOf(view); !owner.empty() && owner != view.className()) name += " in " + owner;
    return name;
}

// Whether two rectangles overlap by more than the slack.
bool intersects(const ui::Rect& a, const ui::Rect& b) {
    return a.minX() < b.maxX() - kSlack && b.minX() < a.maxX() - kSlack && a.minY() < b.maxY() - kSlack &&
           b.minY() < a.maxY() - kSlack;
}

bool within(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
           inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// A view's rectangle on the screen: a window may lie anywhere on it (a keyboard's window
// lies at the bottom).
ui::Rect onScreen(const ui::View& view) {
    const ui::Rect rect = view.convertRectToView(view.bounds(), nullptr);
    const ui::Window* window = view.window();
    return window ? rect.offsetBy(window->frame().minX(), window->frame().minY()) : rect;
}

// The common part of two rectangles, empty (zero) when they do not overlap.
ui::Rect intersection(const ui::Rect& a, const ui::Rect& b) {
    const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
    const double w = std::min(a.maxX(), b.maxX()) - x, h = std::min(a.maxY(), b.maxY()) - y;
    if (w <= 0 || h <= 0) return {};
    return {x, y, w, h};
}

struct Walk {
    std::vector<LayoutFinding> findings;
    std::set<std::string> seen;
    std::set<std::string> missingOnViews;
    ui::Rect screen;
    ui::EdgeInsets unsafe;
    // The visible navigation and tab bars, in screen coordinates, with the view their
    // controller's pages lie in.
    struct Bar {
        const char* name;
        const ui::View* bar;
        const ui::View* stack;
        ui::Window* window;
        ui::Rect rect;
    };
    std::vector<Bar> bars;

    void add(const ui::View& view, const std::string& problem) {
        LayoutFinding f{nameOf(view), problem};
        if (seen.insert(f.text()).second) findings.push_back(std::move(f));
    }

    void findBars(ui::View& view) {
        if (!ui::TestDriver::isVisible(view)) return;
        if (view.isKindOf("NavigationBar") && view.superview())
            bars.push_back({"navigation bar", &view, view.superview(), view.window(), onScreen(view)});
        if (view.isKindOf("TabBar") && view.superview())
            bars.push_back({"tab bar", &view, view.superview(), view.window(), onScreen(view)});
        for (const auto& sub : view.subviews()) findBars(*sub);
    }

    // Every view that shows, in drawing order, with what of its rectangle the clipping
    // views above leave (the window's edges aside) and what of it shows.
    struct Shown {
        ui::View* view;
        ui::Rect rect, shown;
        bool opaque;  // fills its rectangle with an opaque colour
    };
    std::vector<Shown> drawn;

    // `clip`: what the clipping views above leave of the screen, in screen coordinates;
    // `kept`: what they leave, the windows aside (a row a list cuts at the screen's edge
    // lies within the list, not outside the window); `alpha`: the opacity of the views
    // above.
    void collect(ui::View& view, const ui::Rect& clip, const ui::Rect& kept, double alpha) {
        if (view.isHidden() || view.presentationAlpha() <= 0.01) return;
        alpha *= view.presentationAlpha();
        const ui::Rect whole = onScreen(view);
        const ui::Rect rect = intersection(whole, kept);
        const ui::Rect shown = intersection(whole, clip);
        if (shown.isEmpty()) {
            // Nothing of it shows; what it holds may, unless it clips.
            if (view.clipsToBounds()) return;
        } else {
            drawn.push_back({&view, rect, shown, alpha >= 0.99 && view.backgroundColor().alpha >= 0.99});
        }
        const ui::Rect inner = view.clipsToBounds() ? shown : clip;
        const ui::Rect innerKept = view.clipsToBounds() && !view.isWindow() ? rect : kept;
        for (const auto& sub : view.subviews()) collect(*sub, inner, innerKept, alpha);
    }

    // Whether an opaque view drawn after the one at `index` covers all of it.
    bool covered(std::size_t index) const {
        const ui::Rect& shown = drawn[index].shown;
        for (std::size_t i = index + 1; i < drawn.size(); ++i)
            if (drawn[i].opaque && !drawn[i].view->isDescendantOfView(drawn[index].view) && within(shown, drawn[i].shown))
                return true;
        return false;
    }

    void checkAll() {
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (!covered(i)) check(*drawn[i].view, drawn[i].rect, drawn[i].shown);
    }

    void check(ui::View& view, const ui::Rect& rect, const ui::Rect& shown) {
        pictures(view);
        const bool label = view.isKindOf("Label");
        bool placed = label || view.isKindOf("Control") || view.isKindOf("TextView");
        // A button with neither title nor picture draws nothing of its own: a cover over
        // the screen, or a tap area over other views.
        if (auto* button = dynamic_cast<ui::Button*>(&view))
            placed = !button->currentTitle().empty() || button->currentImage() || button->currentBackgroundImage() ||
                     !button->missingPictures().empty();
        if (!placed || view.isInternalSubview()) return;
        if (label && cut(static_cast<const ui::Label&>(view))) add(view, "is cut: its text does not fit");
        if (auto* button = dynamic_cast<ui::Button*>(&view); button && !button->currentTitle().empty())
            if (auto title = button->titleLabel(); title && cut(*title)) add(view, "is cut: its title does not fit");
        // The channel's floating button docks half beyond an edge of the screen by design.
        if (view.className() == "HOBHelperBtn") return;
        if (!within(rect, screen)) add(view, "lies outside the window");
        const ui::Rect onScreen = intersection(rect, screen);
        if (unsafe.top > 0 && intersects(onScreen, {0, 0, screen.width(), unsafe.top}))
            add(view, "lies under the status bar");
        if ((unsafe.left > 0 && intersects(onScreen, {0, 0, unsafe.left, screen.height()})) ||
            (unsafe.right > 0 && intersects(onScreen, {screen.width() - unsafe.right, 0, unsafe.right, screen.height()})))
            add(view, "lies under the notch");
        for (const Bar& bar : bars) {
            if (view.window() != bar.window || &view == bar.bar || view.isDescendantOfView(bar.bar) ||
                !view.isDescendantOfView(bar.stack))
                continue;
            if (intersects(shown, bar.rect)) add(view, std::string("lies under the ") + bar.name);
        }
    }

    static bool cut(const ui::Label& label) {
        if (label.text().empty() || label.hasLineLimit()) return false;
        return label.isTruncated();
    }

    void pictures(const ui::View& view) {
        std::vector<std::string> names;
        if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
            if (!image->displayedImage() && !image->missingPicture().empty()) names.push_back(image->missingPicture());
        } else if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
            names = button->missingPictures();
        }
        for (const auto& name : names) {
            missingOnViews.insert(name);
            add(view, "shows no picture: \"" + name + "\" is not in the bundle");
        }
    }
};

}  // namespace

LayoutCheck::LayoutCheck() : reportedMisses_(ui::Image::missedNames().size()) {}

std::vector<LayoutFinding> LayoutCheck::run() {
    ui::TestDriver().layout();
    Walk walk;
    ui::Screen& screen = ui::Screen::main();
    walk.screen = screen.bounds();
    walk.unsafe = screen.safeAreaInsets();
    // Only the sides where the screen has a cutout or a status bar: the home indicator at
    // the bottom lies over content by design.
    walk.unsafe.bottom = 0;
    const auto windows = ui::Application::shared().windows();
    for (const auto& window : windows)
        if (window && !window->isHidden()) walk.findBars(*window);
    for (const auto& window : windows)
        if (window && !window->isHidden()) walk.collect(*window, walk.screen, {-1e9, -1e9, 2e9, 2e9}, 1);
    walk.checkAll();

    // Pictures this screen asked for by name that are missing and that no view shows.
    const std::vector<std::string> missed = ui::Image::missedNames();
    for (std::size_t i = std::min(reportedMisses_, missed.size()); i < missed.size(); ++i) {
        if (walk.missingOnViews.count(missed[i])) continue;
        LayoutFinding f{"the screen", "asked for the picture \"" + missed[i] + "\", which is not in the bundle"};
        if (walk.seen.insert(f.text()).second) walk.findings.push_back(std::move(f));
    }
    reportedMisses_ = missed.size();
    return std::move(walk.findings);
}

}  // namespace app
