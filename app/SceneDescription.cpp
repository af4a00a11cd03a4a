/*
 * Turns a storyboard JSON file from the bundle into registered scenes: `registerStoryboard` reads
 * and parses the file, then registers one factory per entry of its "scenes" dictionary, and each
 * factory calls `buildView` on that scene's "view" description whenever the scene is made.
 * `buildView` recurses: "Label" and "ImageView" are leaves, and any other class becomes a
 * `DescribedView` that lays its children out at fractions of its own bounds. Colours come from
 * "#RRGGBB" or "#RRGGBBAA" strings.
 */
#include "app/SceneDescription.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/ViewController.h"

namespace app {

namespace {

// Lays its described subviews out at their fractions of its bounds.
class DescribedView : public ui::View {
public:
    UI_VIEW_CLASS(DescribedView, View)

    void addDescribedSubview(const ui::ViewPtr& view, const ui::Rect& fraction) {
        // The fraction is kept beside a weak reference, and `setNeedsLayout` makes the next layout
        // place the new child from it.
        addSubview(view);
        children_.push_back({view, fraction});
        setNeedsLayout();
    }
    void layoutSubviews() override {
        ui::Rect b = bounds();
        // A child that no longer exists fails `lock` and is skipped. For example, the fraction
        // {0.5, 0, 0.5, 0.25} in 320×480 bounds gives the frame {160, 0, 160, 120}.
        for (const auto& [weak, f] : children_) {
            if (auto view = weak.lock())
                view->setFrame({f.x() * b.width(), f.y() * b.height(), f.width() * b.width(), f.height() * b.height()});
        }
    }

private:
    std::vector<std::pair<std::weak_ptr<ui::View>, ui::Rect>> children_;
};

// A non-string, or a string without a leading '#' or of another length, gives `fallback`.
ui::Color parseColor(const foundation::Value& value, ui::Color fallback) {
    if (!value.isString()) return fallback;
    std::string hex = value.asString();
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return fallback;
    unsigned long bits = std::strtoul(hex.c_str() + 1, nullptr, 16);
    // Six digits get an opaque alpha byte appended, so "#FF0000" becomes 0xFF0000FF: red 1, green
    // 0, blue 0, alpha 1.
    if (hex.size() == 7) bits = (bits << 8) | 0xFF;
    return ui::Color::rgba(((bits >> 24) & 0xFF) / 255.0, ((bits >> 16) & 0xFF) / 255.0, ((bits >> 8) & 0xFF) / 255.0,
                           (bits & 0xFF) / 255.0);
}

// Any name other than "center" or "right", the empty one included, aligns left.
ui::TextAlignment parseAlignment(const std::string& name) {
    if (name == "center") return ui::TextAlignment::Center;
    if (name == "right") return ui::TextAlignment::Right;
    return ui::TextAlignment::Left;
}

// A missing frame, or one without exactly four entries, fills the whole parent.
ui::Rect parseFraction(const foundation::Value& frame) {
    if (!frame.isArray() || frame.count() != 4) return {0, 0, 1, 1};
    return {frame.at(0).doubleValue(), frame.at(1).doubleValue(), frame.at(2).doubleValue(), frame.at(3).doubleValue()};
}

}  // namespace

ui::ViewPtr SceneDescription::buildView(const foundation::Value& description, const foundation::Bundle& bundle) {
    std::string kind = description["class"].stringValue();
    ui::ViewPtr view;
    if (kind == "Label") {
        auto label = ui::make<ui::Label>();
        label->setText(description["text"].stringValue());
        // Without a numeric "fontSize" the label uses 17 points.
        double size = description["fontSize"].isNumber() ? description["fontSize"].doubleValue() : 17;
        label->setFont(description["bold"].boolValue() ? ui::Font::boldSystemFont(size) : ui::Font::systemFont(size));
        label->setTextColor(parseColor(description["textColor"], ui::Color::black()));
        label->setTextAlignment(parseAlignment(description["alignment"].stringValue()));
        if (description["lines"].isNumber()) label->setNumberOfLines(description["lines"].intValue());
        view = label;
    } else if (kind == "ImageView") {
        auto image = ui::make<ui::ImageView>();
        if (description["image"].isString()) image->setImage(ui::Image::named(description["image"].asString()));
        view = image;
    } else {
        auto described = ui::make<DescribedView>();
        const foundation::Value& subviews = description["subviews"];
        // A "subviews" value that is not an array adds no children.
        for (std::size_t i = 0; i < subviews.count() && subviews.isArray(); ++i) {
            const foundation::Value& child = subviews.at(i);
            described->addDescribedSubview(buildView(child, bundle), parseFraction(child["frame"]));
        }
        view = described;
    }
    if (description["tag"].isNumber()) view->setTag(description["tag"].integerValue());
    view->setHidden(description["hidden"].boolValue());
    // Without a readable colour the background is clear.
    view->setBackgroundColor(parseColor(description["backgroundColor"], ui::Color::clear()));
    return view;
}

bool SceneDescription::registerStoryboard(const std::string& name, const foundation::Bundle& bundle) {
    std::string path = bundle.pathForResource(name, "json");
    std::ifstream in(path);
    if (path.empty() || !in) {
        foundation::logf(foundation::LogLevel::Error, "app", "storyboard %s not found", name.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // A parse failure surfaces only through the "scenes" check below, which logs the parser's
    // error text.
    foundation::Value storyboard = foundation::Value::fromJSON(text.str(), &error);
    if (!storyboard["scenes"].isDictionary()) {
        foundation::logf(foundation::LogLevel::Error, "app", "storyboard %s unreadable: %s", name.c_str(),
                         error.c_str());
        return false;
    }
    // The description and bundle are captured by value, so each time the scene is instantiated a
    // fresh view tree and controller are built.
    for (const auto& [identifier, scene] : storyboard["scenes"].asDictionary()) {
        foundation::Value viewDescription = scene["view"];
        foundation::Bundle sceneBundle = bundle;
        ui::SceneRegistry::shared().registerScene(name, identifier, [viewDescription, sceneBundle] {
            auto controller = ui::make<ui::ViewController>();
            controller->setView(buildView(viewDescription, sceneBundle));
            return controller;
        });
    }
    return true;
}

}  // namespace app
