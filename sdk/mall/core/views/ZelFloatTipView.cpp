#include "sdk/mall/core/views/ZelFloatTipView.h"

#include <cmath>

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
    return tip;
}

const std::shared_ptr<ui::ImageView>& ZelFloatTipView::floatBg() {
    if (!floatBg_) floatBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/props_tool_tips"));
    return floatBg_;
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
    ui::Point origin = touched.convertRectToView(touched.bounds(), host.get()).origin;
    double x = origin.x, y = origin.y;
    double width = frame().size.width, height = frame().size.height;
    if (placement == Placement::Beside) {
        auto s = ZelJHScale;
        x += s(55);
        if (y + height > s(367)) y = s(367) - height;
    } else {
        auto p = ZelJHPortraitScale;
        if (y + height > p(667)) y = p(667) - height;
        if (x + width > p(375)) x = p(375) - width;
        x -= p(offset);
        y -= p(offset);
    }
    setFrame({x, y, width, height});
    host->addSubview(shared_from_this());
    foundation::dispatch::after(kLifetime, foundation::dispatch::mainQueue(), [weak = weakSelf<ZelFloatTipView>()] {
        if (auto tip = weak.lock()) tip->removeFromSuperview();
    });
}

std::shared_ptr<ui::View> ZelFloatTipView::portraitHost(const std::string& windowType) {
    std::shared_ptr<ui::View> host;
    for (const auto& window : openPropsWindows(ZelPropsSkin::Portrait))
        if (window->windowType() == windowType) host = window->windowView().sharedSelf<ui::View>();
    return host;
}

}  // namespace mall
