/*
 * Builds the welfare page in code and keeps it in step with one form request. loadView creates a
 * scroll view holding three cards, then stores weak pointers to them and four LayoutConstraint
 * objects whose constants carry the variable heights. placeCards turns those constants into frames
 * on every layout pass and whenever a constraint's callback fires. viewDidLoad wires the VIP table
 * and sends the request. apply fills the labels and sets the constants from the reply, and the two
 * expand buttons flip their selected state and one constant each. VTWelfareVipCell draws the
 * table's rows, with row 0 styled as the header.
 */
#include "sdk/channel/community/VTWelfareVC.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/ui/TabBarController.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kCardGap = 16;
constexpr double kCardTitle = 40;
constexpr double kRebateCardHeight = 110;
// The rebate text's least height and the room under it in its card.
constexpr double kRebateTextHeight = 56;
constexpr double kRebateTextBottom = kRebateCardHeight - kCardTitle - kRebateTextHeight;
// Room under the VIP table and under the description for their expand buttons.
constexpr double kButtonRoom = 44;
constexpr double kWelfareCellWidth = 311;

// A white card with rounded corners and its title label at (16, 12), added to parent. placeCards
// gives it its real frame, and the controller keeps only weak pointers to it.
std::shared_ptr<ui::View> card(ui::View& parent, const std::string& title) {
    auto v = ui::make<ui::View>();
    v->setBackgroundColor(ui::Color::whiteColor());
    v->layer().setCornerRadius(10);
    v->addSubview(nibkit::label(ui::Rect{16, 12, 200, 20}, title, 16));
    parent.addSubview(v);
    return v;
}

// The normal title means unfold and the selected title means fold, so selected stands for the
// unfolded state for both the VIP table and the description. The frame here is a placeholder that
// placeCards replaces.
std::shared_ptr<ui::Button> expandButton(ui::View& parent) {
    auto b = nibkit::button(ui::Rect{0, 0, 80, 28}, "展开", hex("#4816CA"), ui::Color::clear());
    b->setTitle("收起", ui::ControlStateSelected);
    parent.addSubview(b);
    return b;
}

}  // namespace

// ---- one VIP row

ui::ViewPtr VTWelfareVipCell::makeNib() {
    auto cell = ui::make<VTWelfareVipCell>(ui::TableViewCellStyle::Default, VTWelfareVC::kCellId);
    cell->setFrame({0, 0, kWelfareCellWidth, VTWelfareVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // At the design width first: the two columns share the row's real width half and half.
    cell->contentView()->setFrame(cell->bounds());
    // At the 311-point design width, the level label sits at x 0 and the recharge label at x
    // 155.5, each 154.5 wide and 43 high. Flexible width plus the flexible outer margin keep each
    // label on its own half when the cell is resized.
    for (long tag : {kLevelTag, kRechargeTag}) {
        auto l = nibkit::label(ui::Rect{tag == kLevelTag ? 0 : kWelfareCellWidth / 2, 0,
                                        kWelfareCellWidth / 2 - 1, VTWelfareVC::kRowHeight - 1},
                               "", 16);
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setAutoresizingMask(ui::AutoresizingFlexibleWidth | (tag == kLevelTag ? ui::AutoresizingFlexibleRightMargin
                                                                                  : ui::AutoresizingFlexibleLeftMargin));
        l->setTag(tag);
        cell->contentView()->addSubview(l);
    }
    return cell;
}

std::shared_ptr<ui::Label> VTWelfareVipCell::label(long tag) const {
    return std::dynamic_pointer_cast<ui::Label>(contentView()->viewWithTag(tag));
}

void VTWelfareVipCell::setDic(const Value& dic) {
    dic_ = dic;
    if (auto l = label(kLevelTag)) l->setText(dic_["item1"].stringValue());
    if (auto l = label(kRechargeTag)) l->setText(dic_["item2"].stringValue());
}

// Cells are reused, so both branches set background, text colour and font. A cell that showed the
// header and is reused for a level row loses the header look.
void VTWelfareVipCell::setIsFirst(bool first) {
    isFirst_ = first;
    for (long tag : {kLevelTag, kRechargeTag}) {
        auto l = label(tag);
        if (!l) continue;
        l->setBackgroundColor(hex(first ? "#E2EAFD" : "#F2F3F1"));
        l->setTextColor(hex(first ? "#4816CA" : "#666666"));
        l->setFont(ui::Font::systemFont(16, first ? ui::FontWeight::Semibold : ui::FontWeight::Regular));
    }
}

// ---- the page

void VTWelfareVC::loadView() {
    auto root = ui::make<ui::View>();
    auto content = ui::make<ui::ScrollView>();
    content->setShowsVerticalScrollIndicator(false);
    root->addSubview(content);

    auto rebate = card(*content, "返利");
    auto rebateText = nibkit::label(ui::Rect{16, kCardTitle, 200, 56}, "", 13, hex("#666666"));
    rebateText->setNumberOfLines(0);
    auto rebateBtn = nibkit::button(ui::Rect{0, 50, 90, 30}, "申请返利", hex("#4816CA"), ui::Color::whiteColor());
    rebate->addSubview(rebateText);
    rebate->addSubview(rebateBtn);

    auto vip = card(*content, "VIP等级");
    // Scrolling is off because the table is made exactly as tall as the rows it shows; the page's
    // scroll view does all the scrolling.
    auto table = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    table->setScrollEnabled(false);
    vip->addSubview(table);
    auto vipButton = expandButton(*vip);

    auto fuli = card(*content, "福利说明");
    auto fuliText = ui::make<VTShowLabel>();
    fuliText->setFont(ui::Font::systemFont(14));
    fuliText->setTextColor(hex("#666666"));
    fuli->addSubview(fuliText);
    auto fuliButton = expandButton(*fuli);

    setView(root);
    content_ = content;
    fanliView_ = rebate;
    fanliL_ = rebateText;
    fanliBtn_ = rebateBtn;
    vipView_ = vip;
    tableView_ = table;
    vipBtn_ = vipButton;
    fuliView_ = fuli;
    fuliL_ = fuliText;
    fuliBtn_ = fuliButton;
    auto weak = weakSelf<VTWelfareVC>();
    // Passed to all four constraints as their callback, so a changed constant leads to a fresh
    // placement. It holds the controller weakly, so the constraints the controller owns do not
    // keep it alive, and once the controller is gone the callback does nothing.
    auto place = [weak](double) {
        if (auto self = weak.lock()) self->placeCards();
    };
    // Starting constants: one row's height for the table, button room under the table and under
    // the description, and no height for the description until a reply arrives.
    tableViewH_ = std::make_shared<ui::LayoutConstraint>(kRowHeight, place, root);
    tableViewBottom_ = std::make_shared<ui::LayoutConstraint>(kButtonRoom, place, root);
    fuliH_ = std::make_shared<ui::LayoutConstraint>(0, place, root);
    fuliBottom_ = std::make_shared<ui::LayoutConstraint>(kButtonRoom, place, root);
    nibkit::onTap(rebateBtn, weak, &VTWelfareVC::doFanliBtnClick);
    nibkit::onTap(vipButton, weak, &VTWelfareVC::doVipBtnClick);
    nibkit::onTap(fuliButton, weak, &VTWelfareVC::showFuliOrClose);
}

void VTWelfareVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    _initUI();
}

void VTWelfareVC::_initUI() {
    view()->setBackgroundColor(ui::Color::clear());
    if (auto b = fanliBtn()) Extension::setLayerBorderWidth(*b, 1, hex("#4816CA"));
    if (auto v = vipView()) Extension::setLayerBorderWidth(*v, 1, hex("#F08726"));
    if (auto table = tableView()) {
        // shared_from_this requires the controller to be owned by a shared_ptr already. The data
        // source is handed over as a weak_ptr, so the table does not own its controller.
        auto self = std::dynamic_pointer_cast<VTWelfareVC>(shared_from_this());
        table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table->registerNib(kCellId, kCellId);
        table->setRowHeight(kRowHeight);
    }
    loadData();
}

void VTWelfareVC::viewWillLayoutSubviews() {
    ui::ViewController::viewWillLayoutSubviews();
    placeCards();
    if (auto v = fanliView()) Extension::setShadowWithRadius(*v, 10);
    if (auto v = fuliView()) Extension::setShadowWithRadius(*v, 10);
}

void VTWelfareVC::placeCards() {
    auto content = content_.lock();
    auto rebate = fanliView();
    auto vip = vipView();
    auto fuli = fuliView();
    // Returns until loadView has stored every outlet and constraint, so a layout pass or callback
    // that comes early changes nothing.
    if (!isViewLoaded() || !content || !rebate || !vip || !fuli || !tableViewH_ || !tableViewBottom_ || !fuliH_ ||
        !fuliBottom_)
        return;
    const double width = view()->bounds().size.width;
    // For a 375-point view the cards are 343 wide, with 16 points free at each side.
    const double cardWidth = width - 2 * kCardGap;
    content->setFrame(view()->bounds());

    // The rebate card grows with its text, so that a long rebate rule reads whole.
    const double rebateWidth = std::max(0.0, cardWidth - 32 - 100);
    double rebateText = kRebateTextHeight;
    // Never below 56. A text measuring 70.2 high gives 71, and the card 40 + 71 + 14 = 125.
    if (auto l = fanliL()) rebateText = std::max(rebateText, std::ceil(l->sizeThatFits({rebateWidth, 0}).height));
    rebate->setFrame({kCardGap, kCardGap, cardWidth, kCardTitle + rebateText + kRebateTextBottom});
    if (auto l = fanliL()) l->setFrame({16, kCardTitle, rebateWidth, rebateText});
    if (auto b = fanliBtn()) b->setFrame({cardWidth - 106, 50, 90, 30});

    const double tableHeight = tableViewH_->constant();
    vip->setFrame({kCardGap, Extension::bottom(*rebate) + kCardGap, cardWidth,
                   kCardTitle + tableHeight + tableViewBottom_->constant() + 8});
    if (auto table = tableView()) table->setFrame({16, kCardTitle, cardWidth - 32, tableHeight});
    if (auto b = vipBtn()) b->setFrame({cardWidth / 2 - 40, kCardTitle + tableHeight + 8, 80, 28});

    const double fuliHeight = fuliH_->constant();
    fuli->setFrame({kCardGap, Extension::bottom(*vip) + kCardGap, cardWidth,
                    kCardTitle + fuliHeight + fuliBottom_->constant()});
    if (auto l = fuliL()) {
        l->setFrame({16, kCardTitle, cardWidth - 32, fuliHeight});
        // Folded, the description shows its first lines, the last one ending in "…" over the
        // expand button; unfolded, all of it.
        auto b = fuliBtn();
        const bool folded = b && !b->isHidden() && !b->isSelected();
        l->setNumberOfLines(folded ? kCollapsedLines : 0);
    }
    if (auto b = fuliBtn()) b->setFrame({cardWidth / 2 - 40, kCardTitle + fuliHeight + 8, 80, 28});
    // The content height runs to the description card's bottom plus 16, so the page can scroll to
    // its end.
    content->setContentSize({width, Extension::bottom(*fuli) + kCardGap});
}

void VTWelfareVC::loadData() {
    auto share = ShareVale::sharedInstance();
    auto weak = weakSelf<VTWelfareVC>();
    SuRequest::postForm(
        endpoint::sdkdetailFuli,
        {{"username", share->userName()}, {"gid", share->gameID()}, {"cpsId", share->chanelid()}, {"appid", share->appID()}},
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // An accepted reply hands its "c" part to apply; any other reply shows its "b" part as
            // a toast.
            if (SuRequest::accepted(reply))
                self->apply(reply["c"]);
            else
                SuRequest::toast(reply["b"], self->view());
        },
        [weak] {
            if (auto self = weak.lock(); self && self->isViewLoaded())
                HOBMessage::showMessage(SuRequest::kServerError, self->view());
        });
}

double VTWelfareVC::collapsedFuliHeight() const {
    auto l = fuliL();
    // Three lines of the label's font, rounded up: a 16.7-point line height gives ceil(50.1) = 51.
    // With no label the result is 0.
    return l ? std::ceil(kCollapsedLines * l->font().lineHeight()) : 0;
}

void VTWelfareVC::apply(const Value& content) {
    if (auto l = fanliL()) l->setText(content["fanli"].stringValue());
    // The header row is rebuilt on every reply, so applying again replaces the rows rather than
    // adding to them. A missing or non-array vipList leaves only the header.
    dataSource_ = Value::array({Value::dictionary({{"item1", Value("等级")}, {"item2", Value("充值")}})});
    const Value& levels = content["vipList"];
    for (std::size_t i = 0; levels.isArray() && i < levels.count(); ++i) dataSource_.append(levels.at(i));

    if (auto l = fuliL()) {
        // The width is set before the text so rows() and maxHeight() measure at the label's real
        // width: view width − 64 equals cardWidth − 32, the width placeCards gives it.
        l->setW(view()->bounds().size.width - 64);
        l->setText(URLEncode::trimmedWhitespaceAndNewlineString(content["box_content"].stringValue()));
        // Under four rows, the text is shown whole with its button hidden and 16 points under it.
        // Otherwise it starts folded to three lines with the button unselected.
        const bool shortText = l->rows() < 4;
        if (auto b = fuliBtn()) b->setHidden(shortText);
        if (shortText) {
            fuliH_->setConstant(l->maxHeight());
            fuliBottom_->setConstant(16);
        } else {
            fuliH_->setConstant(collapsedFuliHeight());
            if (auto b = fuliBtn()) b->setSelected(false);
        }
    }

    // Rows include the header, so six levels make seven rows and a 308-point table. With four or
    // more rows the button shows and starts selected (unfolded). With fewer it hides and the room
    // under the table drops to 0.
    const auto rows = static_cast<double>(dataSource_.count());
    tableViewH_->setConstant(kRowHeight * rows);
    if (auto b = vipBtn()) {
        b->setHidden(rows < 4);
        if (rows < 4)
            tableViewBottom_->setConstant(0);
        else
            b->setSelected(true);
    }
    if (auto table = tableView()) table->reloadData();
}

void VTWelfareVC::doFanliBtnClick(ui::Control&) {
    // Switches the enclosing tab bar controller to tab 4. Outside one, the tap does nothing.
    if (auto tabs = tabBarController()) tabs->setSelectedIndex(kServiceTab);
}

void VTWelfareVC::doVipBtnClick(ui::Control& sender) {
    // Selected shows every row (seven rows give 308). Unselected shows the 176-point fold: the
    // header and three levels.
    sender.setSelected(!sender.isSelected());
    tableViewH_->setConstant(sender.isSelected() ? kRowHeight * static_cast<double>(dataSource_.count())
                                                 : kCollapsedTableHeight);
}

void VTWelfareVC::showFuliOrClose(ui::Control& sender) {
    sender.setSelected(!sender.isSelected());
    auto l = fuliL();
    fuliH_->setConstant(sender.isSelected() && l ? l->maxHeight() : collapsedFuliHeight());
    // Unfolded at the page's end, the description grows below the screen: the page moves
    // on to show it with its fold button (its start, when it is taller than the page).
    auto content = content_.lock();
    auto fuli = fuliView();
    if (!sender.isSelected() || !content || !fuli || !isViewLoaded()) return;
    // The pending layout runs first, so the card's frame already has its new height when the
    // scroll view is asked to show it.
    view()->layoutIfNeeded();
    content->scrollRectToVisible(fuli->frame(), true);
}

long VTWelfareVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource_.count()); }

std::shared_ptr<ui::TableViewCell> VTWelfareVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    auto row = std::dynamic_pointer_cast<VTWelfareVipCell>(cell);
    if (row && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < dataSource_.count()) {
        row->setIsFirst(indexPath.row == 0);
        row->setDic(dataSource_.at(static_cast<std::size_t>(indexPath.row)));
    }
    // When dequeuing gives nothing, a plain cell is made so the table always receives one.
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

}  // namespace channel
