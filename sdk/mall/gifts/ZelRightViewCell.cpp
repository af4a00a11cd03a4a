/*
 * Lays out the landscape base cell's shared views on its content view and builds its tip label and
 * title lines. drawIt places the daily-gift picture, the tip, the title's bar, the title, its
 * underline, the rules text and the ended notice in design units. binDataWithEvent only hides the
 * bar and the underline. showMeasuredTitle measures the title in the label's own font and hands
 * that size to placeMeasuredTitle, which caps the width and places the label.
 */
#include "sdk/mall/gifts/ZelRightViewCell.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;

namespace {
using publisher::ZelJHLandscapeRect;
}  // namespace

void ZelRightViewCell::drawIt() {
    // Each accessor below creates its view on its first call, so drawIt is where the views first
    // exist and join the content view.
    const ui::ViewPtr& content = contentView();
    // The title keeps the width the content view has now, also after the row is resized.
    double contentWidth = content->frame().size.width;

    content->addSubview(dayGiftImage());
    dayGiftImage()->setFrame(dayGiftClaimableFrame());
    content->addSubview(topTipLabel());
    // The tip runs across the page up to the window's close button, not under it.
    topTipLabel()->setFrame(ZelJHLandscapeRect(12, 22, kCloseButtonLeft - 12, 22));
    content->addSubview(titleLeftLine());
    titleLeftLine()->setFrame(ZelJHLandscapeRect(20, 70, 2, 16));
    content->addSubview(titleLabel());
    titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    // The width is read before any view is added. A row resized later keeps this title width until
    // showMeasuredTitle sets a new frame.
    titleLabel()->setFrame({ZelJHLandscapeScale(28), ZelJHLandscapeScale(63), contentWidth - ZelJHLandscapeScale(28),
                            ZelJHLandscapeScale(25)});
    content->addSubview(titleBottomLine());
    titleBottomLine()->setFrame(ZelJHLandscapeRect(28, 90, 125, 1));
    content->addSubview(ruleLabel());
    ruleLabel()->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", 12));
    const ui::Rect title = titleLabel()->frame();
    // The rules sit 2 design units under the title. They start at the title's left edge and end 65
    // design units short of 545, so a title moved right makes them narrower.
    ruleLabel()->setFrame({title.origin.x, title.origin.y + title.size.height + ZelJHLandscapeScale(2),
                           ZelJHLandscapeScale(545) - title.origin.x - ZelJHLandscapeScale(65),
                           ZelJHLandscapeScale(40)});
    content->addSubview(nosetLabel());
    nosetLabel()->setFrame(ZelJHLandscapeRect(150, 180, 480, 46));
    // The scale function is passed in, so the notice's text is sized for landscape.
    nosetLabel()->setAttributedText(endedNoticeText(&ZelJHLandscapeScale));
}

// The arguments are ignored; only the bar and the underline change.
void ZelRightViewCell::binDataWithEvent(const std::string&, const ModelCache&, long) {
    titleLeftLine()->setHidden(true);
    titleBottomLine()->setHidden(true);
}

const std::shared_ptr<ui::Label>& ZelRightViewCell::topTipLabel() {
    // The label is built once and the same one is returned after that. The two line images below
    // work the same way.
    if (!topTipLabel_) {
        topTipLabel_ = makeLabel(ui::Font::named("FZCuYuan-M03S", 12), ui::Color::rgb255(101, 80, 46),
                                 ui::TextAlignment::Left);
    }
    return topTipLabel_;
}

const std::shared_ptr<ui::ImageView>& ZelRightViewCell::titleLeftLine() {
    if (!titleLeftLine_)
        titleLeftLine_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/title_left_line"));
    return titleLeftLine_;
}

const std::shared_ptr<ui::ImageView>& ZelRightViewCell::titleBottomLine() {
    if (!titleBottomLine_)
        titleBottomLine_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/title_bottom_line"));
    return titleBottomLine_;
}

ui::Size ZelRightViewCell::showMeasuredTitle(const std::string& title, double end) {
    auto& measurer = ui::TextMeasurer::current();
    const ui::Font& font = titleLabel()->font();
    const ui::Size size =
        placeMeasuredTitle({measurer.lineWidth(title, font), measurer.lineHeight(font)}, end);
    titleLabel()->setText(title);
    return size;
}

// Worked case at a scale of 1, with a measured width of 600 and a content view 500 wide: right =
// min(500, 474) = 474, so the width becomes min(600, 474 − 30) = 444. A title measured at 200
// keeps 200. Before layout the content width is 0, so the screen's width stands in. max(0, …)
// keeps the width from going negative when end lies left of x.
ui::Size ZelRightViewCell::placeMeasuredTitle(ui::Size size, double end) {
    const double x = ZelJHLandscapeScale(30);
    // The content view's width once the row has one, else the screen's.
    double right = contentView()->bounds().size.width;
    if (right <= 0) right = ui::Screen::main().bounds().size.width;
    right = std::min(right, ZelJHLandscapeScale(end));
    size.width = std::min(size.width, std::max(0.0, right - x));
    titleLabel()->setFrame({x, ZelJHLandscapeScale(62), size.width, size.height});
    return size;
}

// The claimed frame below is a little wider and lower, so the button can change place when the
// gift is claimed.
ui::Rect ZelRightViewCell::dayGiftClaimableFrame() const {
    // Above the design's place (307), clear of the home indicator.
    return ZelJHLandscapeRect(483, 284, 62, 60);
}

ui::Rect ZelRightViewCell::dayGiftClaimedFrame() const {
    return ZelJHLandscapeRect(478, 288, 68, 55);
}

}  // namespace mall
