#include "sdk/mall/core/views/ZelFloatTipView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/PUXGeneral.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

using publisher::ZelJHPortraitScale;
using publisher::ZelJHScale;

const char* const kTipFont = "FZCuYuan-M03S";
const ui::Color kTipColor = ui::Color::rgb255(164, 70, 56);
constexpr double kLifetime = 3.0;

// Lines the tip's title and description show at most (more end with "…"): a tip of any
// text stays a tip.
constexpr int kTitleLines = 3;
constexpr int kDescLines = 12;

// The text's height in the font wrapped at the width on at most that many lines, rounded
// up, plus a margin.
double textHeight(const std::string& text, const ui::Font& font, double width, int lines) {
    return std::ceil(PUXGeneral::pux_heightForLines(text, font, width, lines)) + 5;
}

}  // namespace

std::shared_ptr<ZelFloatTipView> ZelFloatTipView::create() {
    auto tip = ui::make<ZelFloatTipView>();
    tip->addSubview(tip->floatBg());
    tip->floatBg()->addSubview(tip->titleLabel());
    tip->floatBg()->addSubview(tip->descLabel());
    tip->addSubview(tip->pointer());
    return tip;
}

const std::shared_ptr<ui::ImageView>& ZelFloatTipView::floatBg() {
    if (!floatBg_) {
        // The bubble keeps its rounded corners at any height its texts give it.
        auto bubble = ui::Image::named("ZelFUNSDK.bundle/gifts/props_tool_tips");
        floatBg_ = ui::make<ui::ImageView>(bubble ? bubble->resizableImageWithCapInsets({10, 10, 10, 10},
                                                                                      ui::ImageResizingMode::Stretch)
                                                  : nullptr);
    }
    return floatBg_;
}

const std::shared_ptr<ui::ImageView>& ZelFloatTipView::pointer() {
    if (!pointer_) {
        pointer_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/props_tool_tips_point"));
        pointer_->setHidden(true);
    }
    return pointer_;
}

const std::shared_ptr<ui::Label>& ZelFloatTipView::titleLabel() {
    if (!titleLabel_) titleLabel_ = makeLabel(kTipColor, ui::TextAlignment::Left, 0);
    return titleLabel_;
}

const std::shared_ptr<ui::Label>& ZelFloatTipView::descLabel() {
    if (!descLabel_) descLabel_ = makeLabel(kTipColor, ui::TextAlignment::Left, 0);
    return descLabel_;
}

void ZelFloatTipView::setModel(std::shared_ptr<Items> item) {
    model_ = std::move(item);
    std::string name = model_ ? model_->name.value_or("") : "";
    std::string title = model_ && type_ != 15 ? name + " * " + std::to_string(model_->amount) : name;
    layoutTexts(title, model_ ? model_->desc.value_or("") : "");
}

void ZelFloatTipView::setCoinmodel(std::shared_ptr<ZelJHShopCoinModel> coin) {
    coinmodel_ = std::move(coin);
    layoutTexts(coinmodel_ ? coinmodel_->gift_title.value_or("") : "",
                coinmodel_ ? coinmodel_->gift_desc.value_or("") : "");
}

void ZelFloatTipView::layoutTexts(const std::string& title, const std::string& desc) {
    auto s = ZelJHScale;
    titleLabel()->setText(title);
    descLabel()->setText(desc);
    titleLabel()->setFont(ui::Font::named(kTipFont, s(12)));
    descLabel()->setFont(ui::Font::named(kTipFont, s(10)));
    double h1 = textHeight(title, titleLabel()->font(), s(137), kTitleLines);
    double h2 = textHeight(desc, descLabel()->font(), s(137), kDescLines);
    // The measured heights are scaled once more as they become frame heights.
    titleLabel()->setFrame({s(10), s(10), s(137), s(h1)});
    descLabel()->setFrame({s(10), titleLabel()->frame().maxY(), s(137), s(h2)});
    floatBg()->setFrame({s(0), s(0), s(157), s(h1 + 20 + h2)});
    setFrame(floatBg()->frame());
}

void ZelFloatTipView::showInHost(const std::shared_ptr<ui::View>& host, const ui::View& touched, Placement placement,
                                 double offset) {
    if (!host) return;
    auto subviews = host->subviews();
    for (const auto& sub : subviews)
        if (std::dynamic_pointer_cast<ZelFloatTipView>(sub)) sub->removeFromSuperview();
    const ui::Rect item = touched.convertRectToView(touched.bounds(), host.get());
    ui::Point origin = item.origin;
    double x = origin.x, y = origin.y;
    double width = frame().size.width, height = frame().size.height;
    PointerSide side = PointerSide::Bottom;
    if (placement == Placement::Beside) {
        auto s = ZelJHScale;
        x += s(55);
        if (y + height > s(367)) y = s(367) - height;
        side = PointerSide::Left;
        // A tip that would run past the host's right edge, where it is cut, stands as far
        // to the item's left instead, when it has the room there.
        const double left = item.minX() - std::max(0.0, s(55) - item.width()) - width;
        if (x + width > host->bounds().width() && left >= 0) {
            x = left;
            side = PointerSide::Right;
        }
    } else {
        auto p = ZelJHPortraitScale;
        if (y + height > p(667)) y = p(667) - height;
        if (x + width > p(375)) x = p(375) - width;
        x -= p(offset);
        y -= p(offset);
    }
    setFrame({x, y, width, height});
    placePointer(side, {item.midX() - x, item.midY() - y});
    host->addSubview(shared_from_this());
    foundation::dispatch::after(kLifetime, foundation::dispatch::mainQueue(), [weak = weakSelf<ZelFloatTipView>()] {
        if (auto tip = weak.lock()) tip->removeFromSuperview();
    });
}

void ZelFloatTipView::placePointer(PointerSide side, ui::Point item) {
    auto s = ZelJHScale;
    // The point's length along the edge it stands on, how far it reaches out, how far it
    // lies over the bubble's edge (its fill covers the rim there) and the bubble's corners
    // it keeps clear of.
    const double across = s(16), out = s(10), over = s(2), corner = s(10);
    const ui::Size size = frame().size;
    // The place along the edge nearest the prop's middle, off the rounded corners.
    auto along = [&](double at, double length) {
        const double lo = corner + across / 2, hi = length - corner - across / 2;
        return hi < lo ? length / 2 : std::min(std::max(at, lo), hi);
    };
    pointer()->setTransform(ui::AffineTransform::identity());
    pointer()->setBounds({0, 0, across, out});
    switch (side) {
        case PointerSide::Bottom:
            // Under the bubble, at the prop's middle: a tip moved left to stay on the screen
            // still points at its own prop, not the one beside it.
            pointer()->setCenter({along(item.x, size.width), size.height - over + out / 2});
            break;
        case PointerSide::Left:
            // Beside the prop on its right: from the bubble's left edge, turned to point left.
            pointer()->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
            pointer()->setCenter({over - out / 2, along(item.y, size.height)});
            break;
        case PointerSide::Right:
            pointer()->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
            pointer()->setCenter({size.width - over + out / 2, along(item.y, size.height)});
            break;
    }
    pointer()->setHidden(false);
}

std::shared_ptr<ui::View> ZelFloatTipView::portraitHost(const std::string& windowType) {
    std::shared_ptr<ui::View> host;
    for (const auto& window : openPropsWindows(ZelPropsSkin::Portrait))
        if (window->windowType() == windowType) host = window->windowView().sharedSelf<ui::View>();
    return host;
}

}  // namespace mall
