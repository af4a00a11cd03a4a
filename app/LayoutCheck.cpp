#include "app/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/ScreenPixels.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Utf16.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Snapshot.h"
#include "platform/ui/render/ViewRenderer.h"

namespace app {
namespace {

// A rectangle's edges may stray this far (points) before it counts as out of place:
// layouts computed from scaled design units land on fractions.
constexpr double kSlack = 1;

// What a player can read: text of at least this size (points), with at least this
// contrast against what lies around its letters (large text: bold of 18 points or any
// of 24, the lower line).
constexpr double kSmallestText = 9;
constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3;
// How far beyond a label's own rectangle the pixels around its letters are read (points): a
// label may hug its text.
constexpr double kLooseMargin = 3;

// A picture a player takes for content (a button, a badge, a tab, a plate): at least this
// long and this high (points).
constexpr double kContentLength = 40;
constexpr double kContentHeight = 15;

// Badges that sit on their own icon by design, overlapping it: the badge's picture and the
// class of the view it sits on.
struct Badge {
    const char* picture;
    const char* on;
};
constexpr Badge kBadges[] = {
    {"ZelFUNSDK.bundle/gifts/menu_hint", "Button"},
};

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

// A short name of a view for another's finding: its class and text, or its picture.
std::string shortNameOf(const ui::View& view) {
    std::string name = view.className();
    if (std::string text = view.displayText(); !text.empty()) return name + " \"" + shortText(text, 12) + "\"";
    if (auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->displayedImage()) {
        // A picture from the network by its file's name: the server's address changes.
        std::string picture = image->displayedImage()->name();
        if (picture.find("://") != std::string::npos) picture = picture.substr(picture.find_last_of('/') + 1);
        return name + " [" + picture + "]";
    }
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
        auto picture = button->currentBackgroundImage() ? button->currentBackgroundImage() : button->currentImage();
        if (picture && !picture->name().empty()) return name + " [" + picture->name() + "]";
    }
    return name;
}

// The words drawn into a bundle picture, as scripts/make-pictures.py lists them beside the
// pictures (each bundle's picture-words.json): the picture's size and each run of words
// with its height, in the picture's points.
struct PictureWords {
    ui::Size size;
    std::vector<std::pair<std::string, double>> words;  // text, points
};

const PictureWords* drawnWordsOf(const std::string& pictureName) {
    static std::map<std::string, std::map<std::string, PictureWords>> bundles;
    const auto cut = pictureName.find(".bundle/");
    if (cut == std::string::npos) return nullptr;
    const std::string bundle = pictureName.substr(0, cut + 7);
    // Named with or without its file's ending and scale ("name@2x.png").
    std::string name = pictureName.substr(cut + 8);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    if (name.size() > 3 && name[name.size() - 3] == '@' && name.back() == 'x') name.resize(name.size() - 3);
    auto known = bundles.find(bundle);
    if (known == bundles.end()) {
        std::map<std::string, PictureWords> table;
        std::ifstream file(foundation::Bundle::mainBundle().resourcePath() + "/" + bundle +
                           "/picture-words.json");
        std::stringstream text;
        text << file.rdbuf();
        const foundation::Value listed = foundation::Value::fromJSON(text.str());
        if (listed.isDictionary())
            for (const auto& [picture, entry] : listed.asDictionary()) {
                PictureWords words{{entry["size"].at(0).doubleValue(), entry["size"].at(1).doubleValue()},
                                   {}};
                for (const foundation::Value& run :
                     entry["words"].isArray() ? entry["words"].asArray() : foundation::Value::Array{})
                    words.words.emplace_back(run["text"].stringValue(), run["points"].doubleValue());
                table.emplace(picture, std::move(words));
            }
        known = bundles.emplace(bundle, std::move(table)).first;
    }
    auto found = known->second.find(name);
    return found == known->second.end() ? nullptr : &found->second;
}

// How much larger than it is drawn (points for points) the view shows its picture, for
// its letters' height: by its content mode, the picture filling or fitting its rectangle.
double shownScale(const ui::View& view, ui::Size picture, ui::Size shown) {
    if (picture.width <= 0 || picture.height <= 0) return 1;
    const double sx = shown.width / picture.width, sy = shown.height / picture.height;
    switch (view.contentMode()) {
        case ui::ContentMode::ScaleToFill:
            return sy;
        case ui::ContentMode::ScaleAspectFit:
            return std::min(sx, sy);
        case ui::ContentMode::ScaleAspectFill:
            return std::max(sx, sy);
        default:
            return 1;
    }
}

// How much the view's transforms and those above it scale what it draws (1 when none do;
// a turn alone keeps the size).
double transformScale(const ui::View& view) {
    double scale = 1;
    for (const ui::View* v = &view; v; v = v->superview()) {
        const ui::AffineTransform& t = v->transform();
        scale *= std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    }
    return scale;
}

std::string number(double v, const char* format = "%.1f") {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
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

// A view's rectangle on the screen as it is drawn now (running animations applied, as the
// screen's picture shows them): a window may lie anywhere on the screen (a keyboard's window
// lies at the bottom).
ui::Rect onScreen(const ui::View& view) {
    ui::AffineTransform toScreen;
    for (const ui::View* v = &view; v; v = v->superview())
        toScreen = toScreen.concat(ui::ViewRenderer::placementInSuperview(*v));
    return toScreen.apply(ui::ViewRenderer::shownBounds(view));
}

// The common part of two rectangles, empty (zero) when they do not overlap.
ui::Rect intersection(const ui::Rect& a, const ui::Rect& b) {
    const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
    const double w = std::min(a.maxX(), b.maxX()) - x, h = std::min(a.maxY(), b.maxY()) - y;
    if (w <= 0 || h <= 0) return {};
    return {x, y, w, h};
}

double area(const ui::Rect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

ui::Point middleOf(const ui::Rect& r) { return {r.midX(), r.midY()}; }

// The screen drawn by the toolkit, windows back to front, where no picture was given.
std::shared_ptr<const ui::Image> drawScreen(const ui::Rect& screen, double scale) {
    ui::ViewRenderer renderer(scale);
    renderer.update();
    ui::PixelCanvas canvas(static_cast<int>(std::ceil(screen.width() * scale)),
                           static_cast<int>(std::ceil(screen.height() * scale)), scale);
    canvas.clear(ui::Color::black());
    renderer.replay(canvas);
    return canvas.toImage(scale);
}

// The colours a label's text is drawn in: its own, or each run's of an attributed text,
// with the opacity of the views above, and the outline drawn round them.
std::vector<pixels::Ink> inksOf(const ui::Label& label, double alpha) {
    std::vector<pixels::Ink> inks;
    auto add = [&](pixels::Ink ink) {
        ink.colour.alpha *= alpha;
        ink.outline.alpha = 1;
        for (const auto& known : inks)
            if (known.colour == ink.colour && known.stroked == ink.stroked && known.outline == ink.outline) return;
        inks.push_back(ink);
    };
    const auto& attributed = label.attributedText();
    if (!attributed || attributed->length() == 0) {
        add({label.textColor()});
        return inks;
    }
    for (const auto& run : pixels::spansOf(*attributed)) {
        const ui::TextAttributes& a = run.attributes;
        if (a.attachment) continue;
        pixels::Ink ink{a.foregroundColor.value_or(label.textColor())};
        if (a.strokeWidth && *a.strokeWidth != 0) {
            const ui::Color stroke = a.strokeColor.value_or(ink.colour);
            if (*a.strokeWidth > 0) ink.colour = stroke;  // an outline alone
            else ink = {ink.colour, true, stroke};
        }
        add(ink);
    }
    if (inks.empty()) add({label.textColor()});
    return inks;
}

// The size of a label's text as shown: the smallest of its runs, and a line shrunk to fit
// its width when the label asks for that.
double shownTextSize(const ui::Label& label, bool& bold) {
    const ui::Font font = label.font();
    double size = font.pointSize;
    bold = font.isBold();
    const auto& attributed = label.attributedText();
    if (attributed && attributed->length() > 0) {
        bool first = true;
        for (const auto& run : pixels::spansOf(*attributed)) {
            if (run.attributes.attachment) continue;
            const ui::Font f = run.attributes.font.value_or(font);
            size = first ? f.pointSize : std::min(size, f.pointSize);
            bold = first ? f.isBold() : bold && f.isBold();
            first = false;
        }
        return size;
    }
    if (label.adjustsFontSizeToFitWidth() && label.numberOfLines() == 1 && !label.text().empty()) {
        const double width = ui::TextMeasurer::current().lineWidth(label.text(), font);
        if (width > label.bounds().width() && width > 0)
            size *= std::max(label.minimumScaleFactor(), label.bounds().width() / width);
    }
    return size;
}

struct Walk {
    std::vector<LayoutFinding> findings;
    std::set<std::string> seen;
    std::set<std::string> missingOnViews;
    ui::Rect screen;
    ui::EdgeInsets unsafe;
    std::shared_ptr<const ui::Image> picture;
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

    void add(const ui::View& view, const std::string& problem, const ui::Rect& where) {
        LayoutFinding f{nameOf(view), problem, where};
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
        double alpha;  // its own opacity times the opacity of the views above
        bool opaque;   // fills its rectangle with an opaque colour
        bool veils;    // lays a colour over what lies under it (a popup's cover, a tint)
        bool covered = false;  // an opaque view drawn later covers it whole
        bool veiled = false;   // a veil drawn later covers it whole
        ui::Rect clip;         // what the clipping views above leave of the screen
        // Filled in for the pixel rules: the bounds of what a label draws on the screen,
        // and its letters' fills (one a colour) laid at `lettersAt`.
        ui::Rect ink;
        std::vector<std::shared_ptr<ui::Image>> letters;
        ui::Point lettersAt;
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
            const double fill = view.backgroundColor().alpha * alpha;
            // A window's own colour veils the windows under it (an alert's dimming).
            const bool veil = view.isKindOf("VisualEffectView") || fill >= 0.05;
            drawn.push_back({&view, rect, shown, alpha, alpha >= 0.99 && view.backgroundColor().alpha >= 0.99, veil,
                             false, false, clip});
        }
        const ui::Rect inner = view.clipsToBounds() ? shown : clip;
        const ui::Rect innerKept = view.clipsToBounds() && !view.isWindow() ? rect : kept;
        for (const auto& sub : view.subviews()) collect(*sub, inner, innerKept, alpha);
    }

    // Marks what views drawn later cover whole: opaque ones hide it, veils dim it.
    void markCovered() {
        for (std::size_t index = 0; index < drawn.size(); ++index) {
            Shown& d = drawn[index];
            for (std::size_t i = index + 1; i < drawn.size() && !d.covered; ++i) {
                const Shown& over = drawn[i];
                if ((!over.opaque && !over.veils) || over.view->isDescendantOfView(d.view) || !within(d.shown, over.shown))
                    continue;
                if (over.opaque) d.covered = true;
                else d.veiled = true;
            }
        }
    }

    void checkAll() {
        markCovered();
        for (Shown& d : drawn)
            if (!d.covered) check(d);
        if (!picture) return;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (!drawn[i].covered && !drawn[i].veiled) readTexts(i);
        lettersUnderControls();
        overlaps();
        listItemsOnButtons();
        for (std::size_t i = 0; i < drawn.size(); ++i)
            if (!drawn[i].covered && !drawn[i].veiled) {
                plainPicture(i);
                pictureWords(i);
                emptyList(i);
            }
    }

    // Whether the view shows something of its own that a player reads or taps: a label, a
    // control with a title or a picture (a button with neither is a cover or a tap area).
    static bool placed(ui::View& view) {
        bool shows = view.isKindOf("Label") || view.isKindOf("Control") || view.isKindOf("TextView");
        if (auto* button = dynamic_cast<ui::Button*>(&view))
            shows = !button->currentTitle().empty() || button->currentImage() || button->currentBackgroundImage() ||
                    !button->missingPictures().empty();
        return shows && !view.isInternalSubview();
    }

    void check(const Shown& d) {
        ui::View& view = *d.view;
        const ui::Rect& rect = d.rect;
        const ui::Rect& shown = d.shown;
        pictures(view, shown);
        webPage(view, shown);
        if (!placed(view)) return;
        const bool label = view.isKindOf("Label");
        if (label) textCut(static_cast<const ui::Label&>(view), view, "its text", shown);
        if (auto* button = dynamic_cast<ui::Button*>(&view); button && !button->currentTitle().empty())
            if (auto title = button->titleLabel()) textCut(*title, view, "its title", shown);
        // The channel's floating button docks half beyond an edge of the screen by design.
        if (view.className() == "HOBHelperBtn") return;
        if (!within(rect, screen)) add(view, "lies outside the window", rect);
        const ui::Rect onScreen = intersection(rect, screen);
        if (unsafe.top > 0 && intersects(onScreen, {0, 0, screen.width(), unsafe.top}))
            add(view, "lies under the status bar", onScreen);
        if ((unsafe.left > 0 && intersects(onScreen, {0, 0, unsafe.left, screen.height()})) ||
            (unsafe.right > 0 && intersects(onScreen, {screen.width() - unsafe.right, 0, unsafe.right, screen.height()})))
            add(view, "lies under the notch", onScreen);
        // The home indicator lies over the bottom band: a tap there swipes the app away (a
        // row of a list the player can scroll up is not held there).
        if (!label && !d.veiled && unsafe.bottom > 0 && !inScrollingList(view) &&
            intersects(onScreen, {0, screen.height() - unsafe.bottom, screen.width(), unsafe.bottom}))
            add(view, "lies in the home-indicator band", onScreen);
        for (const Bar& bar : bars) {
            if (view.window() != bar.window || &view == bar.bar || view.isDescendantOfView(bar.bar) ||
                !view.isDescendantOfView(bar.stack))
                continue;
            if (intersects(shown, bar.rect)) add(view, std::string("lies under the ") + bar.name, shown);
        }
    }

    static bool inScrollingList(const ui::View& view) {
        for (const ui::View* v = view.superview(); v; v = v->superview())
            if (auto* list = dynamic_cast<const ui::ScrollView*>(v);
                list && list->contentSize().height > list->bounds().height() + kSlack)
                return true;
        return false;
    }

    // Whether the label does not show all its text: a number always (a count or an amount
    // read in part reads as another), another text when its owner gave it no limit of lines
    // (a text cut within a given limit is cut by design).
    static bool cut(const ui::Label& label) {
        if (label.text().empty() || (label.hasLineLimit() && !isNumber(label.text()))) return false;
        return label.isTruncated();
    }

    // Whether a text is a number: a count, an amount or a price, its digits with a sign or
    // a unit of a few characters ("x 99999999999", "¥12.50", "1800.50元购买"), pictures
    // set in it and spaces aside.
    static bool isNumber(const std::string& text) {
        std::size_t digits = 0, others = 0;
        for (std::size_t at = 0; at < text.size();) {
            const auto c = static_cast<unsigned char>(text[at]);
            const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (c >= '0' && c <= '9')
                ++digits;
            else if (c != ' ' && c != '.' && c != ',' && text.compare(at, length, "\xEF\xBF\xBC") != 0)
                ++others;
            at += length;
        }
        return digits > 0 && others <= 4 && others <= digits;
    }

    // Whether a label that does not show all its text says so with "…": a plain text cut by
    // a truncating line-break mode, an attributed one-line text cut at its tail. Other texts
    // end where their frame ends, mid-line or lines left out, with nothing to tell the cut.
    static bool showsItsCut(const ui::Label& label) {
        const bool attributed = label.attributedText() && label.attributedText()->length() > 0;
        const ui::LineBreakMode mode = label.lineBreakMode();
        if (attributed) return label.numberOfLines() == 1 && mode == ui::LineBreakMode::TruncateTail;
        return mode == ui::LineBreakMode::TruncateTail || mode == ui::LineBreakMode::TruncateHead ||
               mode == ui::LineBreakMode::TruncateMiddle;
    }

    // A text cut short, named for what the player sees: a number that does not fit, a text
    // ended with "…", or a text its frame cuts with no sign of the cut.
    void textCut(const ui::Label& label, const ui::View& owner, const std::string& what,
                 const ui::Rect& where) {
        if (!cut(label)) return;
        if (isNumber(label.text()))
            add(owner, "is cut: its number does not fit", where);
        else if (showsItsCut(label))
            add(owner, "is cut: " + what + " does not fit", where);
        else
            add(owner, "is cut by its frame: " + what + " runs past its edge", where);
    }

    void pictures(const ui::View& view, const ui::Rect& where) {
        std::vector<std::string> names;
        if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
            if (!image->displayedImage() && !image->missingPicture().empty()) names.push_back(image->missingPicture());
        } else if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
            names = button->missingPictures();
        }
        for (const auto& name : names) {
            missingOnViews.insert(name);
            add(view, "shows no picture: \"" + name + "\" is not in the bundle", where);
        }
    }

    // A web view that shows no page: still loading, its load failed (its failure's words
    // show in its place), or, where the page engine runs, not drawn as the view lays it out
    // now (a blank window, or the page at its old size).
    void webPage(const ui::View& view, const ui::Rect& where) {
        auto* web = dynamic_cast<const ui::WebView*>(&view);
        if (!web) return;
        if (web->isLoading())
            add(view, "shows no page: it is still loading", where);
        else if (!web->failureText().empty())
            add(view, "shows no page: its load failed", where);
        else if (web->hasPageEngine() && !web->isPageDrawn())
            add(view, "shows no page: the page engine has not drawn it", where);
    }

    // ---- pixel rules

    // The view a text belongs to for a player: a button for its title.
    static ui::View& textOwner(ui::View& label) {
        if (label.isInternalSubview())
            if (auto* parent = label.superview(); parent && dynamic_cast<ui::Button*>(parent)) return *parent;
        return label;
    }

    // What of a view's shown part no opaque view drawn later cuts off at an edge (a bar
    // over a list's rows scrolled under it).
    ui::Rect uncut(std::size_t index) const {
        const Shown& d = drawn[index];
        ui::Rect r = d.shown;
        for (std::size_t i = index + 1; i < drawn.size() && !r.isEmpty(); ++i) {
            const Shown& over = drawn[i];
            if (!over.opaque || over.view->isDescendantOfView(d.view)) continue;
            const ui::Rect o = intersection(r, over.shown);
            if (o.isEmpty()) continue;
            double top = r.minY(), bottom = r.maxY(), left = r.minX(), right = r.maxX();
            if (o.width() >= r.width() - kSlack) {
                if (o.minY() <= top + kSlack) top = o.maxY();
                else if (o.maxY() >= bottom - kSlack) bottom = o.minY();
            } else if (o.height() >= r.height() - kSlack) {
                if (o.minX() <= left + kSlack) left = o.maxX();
                else if (o.maxX() >= right - kSlack) right = o.minX();
            }
            r = bottom > top && right > left ? ui::Rect{left, top, right - left, bottom - top} : ui::Rect{};
        }
        return r;
    }

    // Whether the view paints over what lies under it: a fill, a veil or a picture.
    static bool paints(const Shown& d) {
        if (d.opaque || d.veils) return true;
        auto* image = dynamic_cast<const ui::ImageView*>(d.view);
        return image && image->displayedImage();
    }

    // What views drawn later lay over part of a view (a toast over a row, a prop's tip
    // over its count): not read.
    std::vector<ui::Rect> covers(std::size_t index) const {
        const Shown& d = drawn[index];
        std::vector<ui::Rect> out;
        for (std::size_t i = index + 1; i < drawn.size(); ++i) {
            const Shown& over = drawn[i];
            if (paints(over) && !over.view->isDescendantOfView(d.view) && !intersection(over.shown, d.shown).isEmpty())
                out.push_back(over.shown);
        }
        return out;
    }

    void readTexts(std::size_t index) {
        Shown& d = drawn[index];
        auto* label = dynamic_cast<ui::Label*>(d.view);
        if (!label) return;
        const bool attributed = label->attributedText() && label->attributedText()->length() > 0;
        if (label->displayText().empty() && !attributed) return;
        ui::View& owner = textOwner(*label);
        if (owner.className() == "HOBHelperBtn") return;
        const bool title = &owner != label;
        const std::string what = title ? "its title" : "its text";
        bool bold = false;
        const double size = shownTextSize(*label, bold) * transformScale(*label);
        auto tooSmall = [&](const ui::Rect& where) {
            if (size < kSmallestText - 0.05)
                add(owner, "is too small to read: " + what + " is " + number(size, "%g") + " points (at least " +
                               number(kSmallestText, "%g") + ")", where);
        };
        const ui::Rect whole = onScreen(*label);
        // Letters turned or scaled on the screen are not read (a ribbon's slanted text, a
        // wheel's names); their size counts all the same.
        const ui::Rect bounds = label->bounds();
        if (std::abs(whole.width() - bounds.width()) > 0.5 ||
            std::abs(whole.height() - bounds.height()) > 0.5) {
            if (!intersection(whole, uncut(index)).isEmpty()) tooSmall(intersection(whole, d.shown));
            return;
        }
        // The mask is drawn where the label falls within the screen's pixels.
        const double s = picture->scale();
        const ui::Point pixel{std::floor(whole.minX() * s + 1e-6), std::floor(whole.minY() * s + 1e-6)};
        const ui::Point shift{whole.minX() - pixel.x / s, whole.minY() - pixel.y / s};
        auto mask = pixels::textMask(*label, s, shift);
        if (!mask) return;
        auto letters = pixels::letterFills(*label, s, shift);
        const ui::Point at{pixel.x / s, pixel.y / s};
        const pixels::TextReading reading =
            pixels::readText(*picture, *mask, letters, at, uncut(index), inksOf(*label, d.alpha),
                             label->backgroundColor().alpha >= 0.3 ? 0 : kLooseMargin, covers(index), d.clip);
        if (!reading.read) return;
        d.ink = reading.ink;
        d.letters = std::move(letters);
        d.lettersAt = at;
        if (!cut(*label)) runsPastItsFrame(*label, owner, what, reading.ink);
        tooSmall(reading.ink);
        if (!reading.shows) {
            add(owner, "does not show " + what + ": something lies over its letters", reading.ink);
            return;
        }
        const double needed = (bold && size >= 18) || size >= 24 ? kLargeTextContrast : kTextContrast;
        if (reading.contrast < needed)
            add(owner, "is hard to read: " + what + " has a contrast of " + number(reading.contrast) +
                           ":1 with what lies around it (at least " + number(needed, "%g") + ":1)", reading.ink);
    }

    // Where a label's text lies on the screen when nothing cuts it: its lines as the label
    // lays them out (one line at its natural width, placed by its alignment), in the middle
    // of its height.
    static ui::Rect wholeText(const ui::Label& label, const ui::Rect& onScreen, double shownSize) {
        const bool oneLine = label.numberOfLines() == 1;
        ui::Size size = label.sizeThatFits({oneLine ? 0 : label.bounds().width(), 0});
        // A plain line shrunk to fit its width, at the size it is shown.
        const bool attributed = label.attributedText() && label.attributedText()->length() > 0;
        if (oneLine && !attributed && label.font().pointSize > 0) size.width *= shownSize / label.font().pointSize;
        double x = onScreen.minX();
        if (oneLine && label.textAlignment() == ui::TextAlignment::Center) x = onScreen.midX() - size.width / 2;
        else if (oneLine && label.textAlignment() == ui::TextAlignment::Right) x = onScreen.maxX() - size.width;
        return {x, onScreen.midY() - size.height / 2, oneLine ? size.width : onScreen.width(), size.height};
    }

    // What of a view its frame and the frames that clip it leave, on the screen: a list
    // that scrolls cuts its rows at its edge for a while only, so it is left out.
    ui::Rect framedPart(const ui::View& view) const {
        ui::Rect r = intersection(onScreen(view), screen);
        for (const ui::View* v = view.superview(); v && !r.isEmpty(); v = v->superview()) {
            if (!v->clipsToBounds() || v->isWindow()) continue;
            if (auto* list = dynamic_cast<const ui::ScrollView*>(v);
                list && (list->contentSize().width > list->bounds().width() + kSlack ||
                         list->contentSize().height > list->bounds().height() + kSlack))
                continue;
            r = intersection(r, onScreen(*v));
        }
        return r;
    }

    // A text the label draws whole (one it does not shorten with "…": a line that clips,
    // lines of an attributed text) that runs past the edge of what shows of it: its letters
    // reach that edge and its lines go on beyond it, so the player reads a part as if it
    // were all ("2.34元激活" for "12.34元激活"). A line cut short at a side counts, and
    // lines lost above or below.
    void runsPastItsFrame(const ui::Label& label, ui::View& owner, const std::string& what,
                          const ui::Rect& ink) {
        // A line the label shortens with "…" is not drawn whole (its cut is the rule above's).
        const bool attributed = label.attributedText() && label.attributedText()->length() > 0;
        const bool shortens = !attributed || (label.numberOfLines() == 1 &&
                                              label.lineBreakMode() == ui::LineBreakMode::TruncateTail);
        if (shortens && label.isTruncated()) return;
        bool bold = false;
        const ui::Rect whole = wholeText(label, onScreen(label), shownTextSize(label, bold));
        const ui::Rect shown = framedPart(label);
        // The letters reach an edge (within a pixel of the screen's picture) where the text
        // goes on past it.
        const double pixel = 1 / picture->scale();
        const double lineHeight = ui::TextMeasurer::current().lineHeight(label.font());
        const bool left = whole.minX() < shown.minX() - kSlack && ink.minX() <= shown.minX() + pixel;
        const bool right = whole.maxX() > shown.maxX() + kSlack && ink.maxX() >= shown.maxX() - pixel;
        // Lines that do not show, whether cut at an edge or left out by the label.
        const bool lines = label.numberOfLines() != 1 &&
                           (whole.minY() < shown.minY() - lineHeight / 2 || whole.maxY() > shown.maxY() + lineHeight / 2);
        if (left || right || lines) add(owner, "is cut by its frame: " + what + " runs past its edge", shown);
    }

    // The rectangle a view takes for a player: a label's letters, a control's frame.
    ui::Rect takenRect(const Shown& d) const {
        if (d.view->isKindOf("Label")) return d.ink;
        return intersection(d.rect, d.shown);
    }

    static bool badgeOn(const ui::View& badge, const ui::View& icon) {
        std::string picture;
        if (auto* b = dynamic_cast<const ui::Button*>(&badge); b && b->currentBackgroundImage())
            picture = b->currentBackgroundImage()->name();
        if (auto* i = dynamic_cast<const ui::ImageView*>(&badge); i && i->displayedImage())
            picture = i->displayedImage()->name();
        for (const Badge& b : kBadges)
            if (picture == b.picture && icon.isKindOf(b.on)) return true;
        return false;
    }

    // Whether the later view lies on a panel drawn over the first there (a popup, an alert,
    // a toast, a drop-down over a page): that is a layer above, not an overlap.
    bool onPanelOver(std::size_t first, std::size_t later, const ui::Rect& where) const {
        const ui::View& under = *drawn[first].view;
        for (std::size_t i = first + 1; i < later; ++i) {
            const Shown& d = drawn[i];
            // The first view's own parts (a button's picture) are no panel over it.
            if (paints(d) && !under.isDescendantOfView(d.view) && !d.view->isDescendantOfView(&under) &&
                within(where, d.shown))
                return true;
        }
        return false;
    }

    // Whether a control shows something in a part of its rectangle (points on the screen):
    // a button of a picture alone shows where its picture paints (a round close button's
    // clear corners show nothing); other views show all their rectangle.
    static bool paintsIn(const Shown& d, const ui::Rect& part) {
        auto* button = dynamic_cast<const ui::Button*>(d.view);
        if (!button || !button->currentTitle().empty() || button->currentImage()) return true;
        const auto picture = button->currentBackgroundImage();
        const ui::Rect whole = onScreen(*d.view);
        const ui::Rect bounds = d.view->bounds();
        // Turned or scaled on the screen: its picture is not mapped.
        if (!picture || whole.isEmpty() || std::abs(whole.width() - bounds.width()) > 0.5 ||
            std::abs(whole.height() - bounds.height()) > 0.5)
            return true;
        // The background picture fills the button's bounds.
        const ui::Rect share{(part.minX() - whole.minX()) / whole.width(), (part.minY() - whole.minY()) / whole.height(),
                             part.width() / whole.width(), part.height() / whole.height()};
        return pixels::paintedShare(*picture, share) >= 0.1;
    }

    // The nearest view that holds both (null when they lie in different windows).
    static const ui::View* commonAncestor(const ui::View& a, const ui::View& b) {
        for (const ui::View* v = &a; v; v = v->superview())
            if (&b == v || b.isDescendantOfView(v)) return v;
        return nullptr;
    }

    // A ribbon laid over a text: a picture turned across the text's own card (a reward
    // ribbon over a comment), whose pixels over the text's letters hide them. A picture
    // laid straight is a plate, a panel or a tip's face, whose place the other rules judge;
    // a turning one (a spinning light over a chosen tier) is a passing highlight.
    static bool ribbonOverText(const Shown& over, const ui::View& owner) {
        auto* image = dynamic_cast<const ui::ImageView*>(over.view);
        if (!image || !image->displayedImage() || !image->layer().animationKeys().empty()) return false;
        const ui::View* both = commonAncestor(*over.view, owner);
        if (!both || both->isWindow()) return false;
        for (const ui::View* v = over.view; v && v != both; v = v->superview()) {
            const ui::AffineTransform& t = v->transform();
            if (std::abs(t.b) > 1e-6 || std::abs(t.c) > 1e-6) return true;
        }
        return false;
    }

    // Whether a picture paints the point of the screen: the point taken back through the
    // view's transforms into its picture (a turned ribbon paints its band only).
    static std::function<bool(ui::Point)> paintedBy(const ui::ImageView& view) {
        ui::AffineTransform toScreen;
        for (const ui::View* v = &view; v; v = v->superview())
            toScreen = toScreen.concat(ui::ViewRenderer::placementInSuperview(*v));
        auto picture = view.displayedImage();
        const ui::Rect drawnAt = ui::ViewRenderer::pictureRect(view, picture->size());
        if (!toScreen.isInvertible() || drawnAt.isEmpty() || picture->pixelWidth() <= 0 || picture->pixelHeight() <= 0)
            return [](ui::Point) { return false; };
        return [fromScreen = toScreen.inverted(), drawnAt, picture](ui::Point p) {
            const ui::Point q = fromScreen.apply(p);
            const double u = (q.x - drawnAt.minX()) / drawnAt.width(), v = (q.y - drawnAt.minY()) / drawnAt.height();
            if (u < 0 || u >= 1 || v < 0 || v >= 1) return false;
            const int x = std::min(picture->pixelWidth() - 1, static_cast<int>(u * picture->pixelWidth()));
            const int y = std::min(picture->pixelHeight() - 1, static_cast<int>(v * picture->pixelHeight()));
            const auto& rgba = picture->pixels();
            const std::size_t at = (static_cast<std::size_t>(y) * picture->pixelWidth() + x) * 4 + 3;
            return at < rgba.size() && rgba[at] >= 128;
        };
    }

    // A label whose letters lie under a control drawn over it, in its window or in a
    // window above (a floating button over the end of a tip), or under a ribbon turned
    // across its card (a reward ribbon over a comment): the control or ribbon covers them.
    // A control on a panel laid over the label (a popup, a drop-down) is a layer above.
    std::set<std::pair<const ui::View*, const ui::View*>> coveredPairs;

    void lettersUnderControls() {
        const double s = picture->scale();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Shown& text = drawn[i];
            if (text.letters.empty()) continue;
            ui::View& owner = textOwner(*text.view);
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                const Shown& over = drawn[j];
                ui::View& control = *over.view;
                const bool laid = ribbonOverText(over, owner);
                if (over.covered || (!placed(control) && !laid) || control.isKindOf("Label") ||
                    control.isKindOf("TextView") || control.className() == "HOBHelperBtn" ||
                    control.isDescendantOfView(&owner) || owner.isDescendantOfView(&control) ||
                    badgeOn(control, owner) || badgeOn(owner, control))
                    continue;
                const ui::Rect area = intersection(over.rect, over.shown);
                // Within the control by more than the slack.
                const ui::Rect inner{area.minX() + kSlack, area.minY() + kSlack, area.width() - 2 * kSlack,
                                     area.height() - 2 * kSlack};
                if (inner.width() <= 0 || inner.height() <= 0) continue;
                std::size_t under = 0;
                const auto painted = laid ? paintedBy(static_cast<const ui::ImageView&>(control))
                                             : std::function<bool(ui::Point)>{};
                for (const auto& fill : text.letters)
                    under += pixels::lettersWithin(*fill, text.lettersAt, inner, s, painted);
                const ui::Rect where = intersection(inner, text.shown);
                if (under < 2 || !paintsIn(over, where) || onPanelOver(i, j, where)) continue;
                coveredPairs.emplace(&owner, &control);
                add(owner, "is covered: its letters lie under " + shortNameOf(control), where);
            }
        }
    }

    // Whether the view lies in a list (a scroll view's items) that `outer` holds.
    static bool inListWithin(const ui::View& view, const ui::View& outer) {
        for (const ui::View* v = view.superview(); v && v != &outer; v = v->superview())
            if (v->isKindOf("ScrollView")) return true;
        return false;
    }

    // Whether the view is drawn as laid out: neither turned nor scaled on the screen.
    static bool straight(const ui::View& view) {
        const ui::Rect whole = onScreen(view);
        return std::abs(whole.width() - view.bounds().width()) <= 0.5 &&
               std::abs(whole.height() - view.bounds().height()) <= 0.5;
    }

    // How many points of `where` (a point each, at their middles) the picture paints.
    static int paintedPoints(const ui::ImageView& picture, const ui::Rect& where) {
        const auto painted = paintedBy(picture);
        int count = 0;
        for (double y = std::floor(where.minY()) + 0.5; y < where.maxY(); ++y)
            for (double x = std::floor(where.minX()) + 0.5; x < where.maxX(); ++x)
                if (x > where.minX() && y > where.minY() && painted({x, y})) ++count;
        return count;
    }

    // The items of a list (a strip of props) and a button beside the list that meet: an
    // item's picture laid over the button hides part of it (a second line of props over the
    // top of a claim button), the button laid over an item hides part of that (a price
    // button widened over a prop). A picture larger than an item (a panel, a plate, a pill
    // a button ends) is the ground the button lies on; a badge sits on its icon; a panel
    // laid over them (a popup) is a layer above; turned pieces (a turntable's) are not read.
    void listItemsOnButtons() {
        // The least that hides part of a view: a few points deep each way.
        constexpr double kHiddenDepth = 3;
        constexpr int kHiddenPoints = 4;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Shown& control = drawn[i];
            auto* button = dynamic_cast<ui::Button*>(control.view);
            if (!button || control.covered || control.veiled || !placed(*button) ||
                button->className() == "HOBHelperBtn" || !straight(*button))
                continue;
            const ui::Rect mine = intersection(control.rect, control.shown);
            bool under = false, over = false;
            for (std::size_t j = 0; j < drawn.size() && !(under && over); ++j) {
                const Shown& other = drawn[j];
                auto* picture = dynamic_cast<ui::ImageView*>(other.view);
                if (j == i || !picture || !picture->displayedImage() || other.covered || other.veiled ||
                    picture->isDescendantOfView(button) || button->isDescendantOfView(picture) ||
                    badgeOn(*picture, *button) || badgeOn(*button, *picture) || !straight(*picture))
                    continue;
                const ui::View* both = commonAncestor(*button, *picture);
                if (!both || both->isWindow() || !inListWithin(*picture, *both)) continue;
                const ui::Rect theirs = intersection(other.rect, other.shown);
                if (area(theirs) > 2 * area(mine) || !intersects(mine, theirs) || within(mine, theirs))
                    continue;
                const ui::Rect where = intersection(mine, theirs);
                if (std::min(where.width(), where.height()) < kHiddenDepth || !paintsIn(control, where) ||
                    paintedPoints(*picture, where) < kHiddenPoints)
                    continue;
                if (j > i && !under && !onPanelOver(i, j, where)) {
                    under = true;
                    add(*button, "is covered: " + shortNameOf(*picture) + " lies over it", where);
                } else if (j < i && !over && !onPanelOver(j, i, where)) {
                    over = true;
                    add(*button, "lies over " + shortNameOf(*picture), where);
                }
            }
        }
    }

    void overlaps() {
        std::vector<std::size_t> items;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Shown& d = drawn[i];
            if (d.covered || d.veiled || !placed(*d.view) || d.view->className() == "HOBHelperBtn") continue;
            if (d.view->isKindOf("Label") && d.ink.isEmpty()) continue;  // no letters shown
            items.push_back(i);
        }
        for (std::size_t a = 0; a < items.size(); ++a)
            for (std::size_t b = a + 1; b < items.size(); ++b) {
                const Shown& first = drawn[items[a]];
                const Shown& later = drawn[items[b]];
                if (later.view->isDescendantOfView(first.view) || first.view->isDescendantOfView(later.view)) continue;
                const ui::Rect r1 = takenRect(first), r2 = takenRect(later);
                if (!intersects(r1, r2) || within(r1, r2) || within(r2, r1)) continue;
                if (badgeOn(*later.view, *first.view) || badgeOn(*first.view, *later.view)) continue;
                // Letters under a control are named as covered.
                if (coveredPairs.count({&textOwner(*first.view), later.view})) continue;
                const ui::Rect both = intersection(r1, r2);
                if (!paintsIn(first, both) || !paintsIn(later, both) || onPanelOver(items[a], items[b], both)) continue;
                add(*later.view, "overlaps " + shortNameOf(*first.view), both);
            }
    }

    // Whether something drawn after the picture at `index` carries it: a text whose letters
    // lie on it, or a picture or control that takes a good part of it.
    bool carried(std::size_t index) const {
        const Shown& plate = drawn[index];
        const ui::Rect rect = intersection(plate.rect, plate.shown);
        if (auto* button = dynamic_cast<ui::Button*>(plate.view->superview());
            button && plate.view->isInternalSubview() && !button->currentTitle().empty())
            return true;
        for (std::size_t i = index + 1; i < drawn.size(); ++i) {
            const Shown& d = drawn[i];
            if (d.covered) continue;
            if (d.view->isKindOf("Label")) {
                // Letters not read (turned on the screen) count by the label's place.
                const ui::Rect letters =
                    !d.ink.isEmpty() ? d.ink : d.view->displayText().empty() ? ui::Rect{} : intersection(d.rect, d.shown);
                if (!letters.isEmpty() && rect.contains(middleOf(letters))) return true;
                continue;
            }
            const bool picture = (dynamic_cast<ui::ImageView*>(d.view) &&
                                  static_cast<ui::ImageView*>(d.view)->displayedImage()) ||
                                 (placed(*d.view) && !d.view->isKindOf("Label"));
            if (!picture) continue;
            const ui::Rect over = intersection(takenRect(d), rect);
            if (area(over) >= area(rect) * 0.15 && rect.contains(middleOf(takenRect(d)))) return true;
        }
        return false;
    }

    std::map<const ui::Image*, bool> plainCache;

    void plainPicture(std::size_t index) {
        const Shown& d = drawn[index];
        auto* view = dynamic_cast<ui::ImageView*>(d.view);
        auto image = view ? view->displayedImage() : nullptr;
        if (!image || image->name().find(".bundle/") == std::string::npos) return;
        const ui::Rect rect = intersection(d.rect, d.shown);
        if (std::max(rect.width(), rect.height()) < kContentLength || std::min(rect.width(), rect.height()) < kContentHeight)
            return;
        // A picture mostly scrolled away (a tab at a list's edge) shows too little to say.
        if (area(rect) < area(onScreen(*view)) * 0.6) return;
        auto known = plainCache.find(image.get());
        const bool plain = known != plainCache.end() ? known->second : (plainCache[image.get()] = pixels::isPlain(*image));
        if (!plain || carried(index)) return;
        ui::View& owner = view->isInternalSubview() && view->superview() ? *view->superview() : *view;
        add(owner, "shows a plain picture that says nothing: \"" + image->name() + "\" has no word or mark", rect);
    }

    // The words drawn into a bundle picture, at the size the view shows them.
    void pictureWords(std::size_t index) {
        const Shown& d = drawn[index];
        auto* view = dynamic_cast<ui::ImageView*>(d.view);
        auto image = view ? view->displayedImage() : nullptr;
        const PictureWords* words = image ? drawnWordsOf(image->name()) : nullptr;
        if (!words || words->words.empty()) return;
        const ui::Rect rect = intersection(d.rect, d.shown);
        if (rect.isEmpty()) return;
        const double scale = shownScale(*view, words->size, view->bounds().size) * transformScale(*view);
        const auto smallest =
            std::min_element(words->words.begin(), words->words.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        const double shown = smallest->second * scale;
        if (shown >= kSmallestText - 0.05) return;
        ui::View& owner = view->isInternalSubview() && view->superview() ? *view->superview() : *view;
        add(owner,
            "is too small to read: the words \"" + smallest->first + "\" drawn into \"" + image->name() +
                "\" are " + number(shown) + " points (at least " + number(kSmallestText, "%g") + ")",
            rect);
    }

    void emptyList(std::size_t index) {
        const Shown& d = drawn[index];
        bool empty = false;
        if (auto* table = dynamic_cast<ui::TableView*>(d.view)) empty = table->visibleCells().empty();
        else if (auto* grid = dynamic_cast<ui::CollectionView*>(d.view)) empty = grid->visibleCells().empty();
        else return;
        const ui::Rect rect = intersection(d.rect, d.shown);
        if (!empty || rect.width() < kContentLength || rect.height() < kContentLength) return;
        // A table showing its header or footer view (a comment's page scrolled along a long
        // comment, above its replies) shows what it holds there.
        if (auto* table = dynamic_cast<ui::TableView*>(d.view))
            for (const ui::ViewPtr& end : {table->tableHeaderView(), table->tableFooterView()})
                if (end && !end->isHidden() && end->bounds().size.height > 0) {
                    const ui::Rect at = intersection(end->convertRectToView(end->bounds(), nullptr), rect);
                    if (at.width() >= kContentLength && at.height() >= kContentLength) return;
                }
        // A list may say it has nothing to show, in a text over it.
        for (const Shown& other : drawn)
            if (other.view->isKindOf("Label") && !other.ink.isEmpty() && rect.contains(middleOf(other.ink))) return;
        add(*d.view, "shows no rows: the list is empty and says nothing", rect);
    }
};

}  // namespace

LayoutCheck::LayoutCheck() : reportedMisses_(ui::Image::missedNames().size()) {}

std::vector<LayoutFinding> LayoutCheck::run(std::shared_ptr<const ui::Image> screenPicture) {
    ui::TestDriver().layout();
    Walk walk;
    ui::Screen& screen = ui::Screen::main();
    walk.screen = screen.bounds();
    walk.unsafe = screen.safeAreaInsets();
    walk.picture = screenPicture ? std::move(screenPicture) : drawScreen(walk.screen, screen.scale());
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
        LayoutFinding f{"the screen", "asked for the picture \"" + missed[i] + "\", which is not in the bundle", {}};
        if (walk.seen.insert(f.text()).second) walk.findings.push_back(std::move(f));
    }
    reportedMisses_ = missed.size();
    return std::move(walk.findings);
}

}  // namespace app
