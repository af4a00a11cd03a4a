/*
 * Builds the gift-pack page: a scroll view holding a white card with a strip of type buttons over
 * a table that does not scroll. loadData posts the selected type, which is the button's tag minus
 * kFirstTypeTag, and a reply fills dataSource_. The reply also sets the height constraint's
 * constant to rows times kRowHeight, and viewWillLayoutSubviews sizes the table, card and scroll
 * content from that constant. listGeneration_ drops replies from superseded requests. Each row
 * claims its pack or copies the code; after a granted claim, the row's doRefrsh_ block reloads the
 * list.
 */
#include "sdk/channel/community/VTGiftVC.h"

#include <initializer_list>

#include "platform/device/Pasteboard.h"
#include "platform/foundation/Dispatch.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

// The row's design width; on a 375-point screen the card is exactly this wide (375 − 2 × 15).
constexpr double kGiftCellWidth = 345;
constexpr double kGap = 15;
// Height of the type-button strip, and so the table's top offset inside the card.
constexpr double kButtonsHeight = 48;

// The pack types the page offers, by their titles; the first is selected at start.
struct PackType {
    const char* title;
    long lx;
};
// lx is the type sent to the server, and the button's tag is kFirstTypeTag plus lx: "新手礼包" gets
// tag 11 and selectedType 1.
constexpr PackType kPackTypes[] = {{"新手礼包", 1}, {"充值礼包", 2}, {"活动礼包", 3}};

}  // namespace

// ---- the row

ui::ViewPtr VTGiftCell::makeNib() {
    auto cell = ui::make<VTGiftCell>(ui::TableViewCellStyle::Default, VTGiftVC::kCellId);
    cell->setFrame({0, 0, kGiftCellWidth, VTGiftVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    // At the design width first: the texts follow the row's width, the button its right edge.
    content->setFrame(cell->bounds());
    // The texts end 110 points short of the edge, at 235, leaving room for the button at x 265
    // (345 − 80), whose 64-point width stops 16 points from the right.
    auto name = nibkit::label(ui::Rect{15, 16, kGiftCellWidth - 110, 20}, "", 15);
    auto show = nibkit::label(ui::Rect{15, 44, kGiftCellWidth - 110, 34}, "", 13, hex("#666666"));
    show->setNumberOfLines(2);
    auto time = nibkit::label(ui::Rect{15, 84, kGiftCellWidth - 110, 18}, "", 12, ui::Color::white(0.43));
    auto button = nibkit::button(ui::Rect{kGiftCellWidth - 80, 45, 64, 30}, "", ui::Color::whiteColor(),
                                 hex("#6137E7"));
    Extension::setLayerCornerRadius(*button, 15);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{name, show, time, button}) content->addSubview(v);
    // Flexible width keeps the texts' 110-point right margin at any row width, and a flexible left
    // margin keeps the button 16 points from the right edge.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{name, show, time})
        v->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    cell->nameL_ = name;
    cell->showL_ = show;
    cell->timeL_ = time;
    cell->btn_ = button;
    nibkit::onTap(button, cell->weakSelf<VTGiftCell>(), &VTGiftCell::doBtnClick);
    return cell;
}

bool VTGiftCell::claimed() const { return dic_["status"].boolValue(); }

// Both branches set every label, the button title and its colour, so a reused cell shows nothing
// left over from its previous pack.
void VTGiftCell::setDic(const Value& dic) {
    dic_ = dic;
    if (auto l = nameL()) l->setText(dic["name"].stringValue());
    auto button = btn();
    if (claimed()) {
        if (button) {
            button->setTitle("复制");
            button->setBackgroundColor(ui::Color::white(0.43));
        }
        if (auto l = showL()) l->setText("礼包码：" + dic["code"].stringValue());
        if (auto l = timeL()) l->setText(dic["card_context"].stringValue());
    } else {
        if (button) {
            button->setTitle("领取");
            button->setBackgroundColor(hex(VTGiftVC::kSelectedColor));
        }
        if (auto l = timeL()) l->setText("有效期至：" + dic["end_time"].stringValue());
        if (auto l = showL()) l->setText(dic["excerpt"].stringValue());
    }
}

void VTGiftCell::doBtnClick(ui::Control&) {
    if (claimed()) {
        // The code is the player's own: copying it needs no request.
        device::Pasteboard::general().setString(dic_["code"].stringValue());
        // The confirmation is queued on the main queue 0.1 s later instead of being shown inline.
        foundation::dispatch::after(0.1, foundation::dispatch::mainQueue(),
                                    [] { HOBMessage::showMessage(std::string(kCopied)); });
        return;
    }
    // One claim at a time: a second tap before the answer sends nothing.
    const auto ticket = claimGuard_.begin({btn()});
    if (!ticket) return;
    auto share = ShareVale::sharedInstance();
    auto weak = weakSelf<VTGiftCell>();
    SuRequest::post(
        endpoint::card1Receive,
        {{"cardid", dic_["id"]}, {"username", share->userName()}, {"xiaohao_id", share->xiaohao_id()}},
        [weak, ticket](const Value& reply) {
            // The guard is released on both reply and failure before anything is shown, so the
            // button works again; if the cell is gone, only the message appears.
            auto self = weak.lock();
            if (self) self->claimGuard_.end(ticket);
            // The server grants the claim when "a" is nonzero; "b" carries its text either way.
            const bool claimed = reply["a"].intValue() != 0;
            // A refusal says why, with the SDK's failure text when the server gave none.
            if (claimed) HOBMessage::showMessage(reply["b"]);
            else HOBMessage::showFailure(reply["b"]);
            // doRefrsh_ is set by the page to reload the list, so the claimed pack comes back with
            // its status and code.
            if (self && claimed && self->doRefrsh_) self->doRefrsh_();
        },
        [weak, ticket] {
            if (auto self = weak.lock()) self->claimGuard_.end(ticket);
            HOBMessage::showMessage(std::string(SuRequest::kServerError));
        });
}

// ---- the page

void VTGiftVC::loadView() {
    // Every frame starts empty and is set in viewWillLayoutSubviews, once the view's width is
    // known.
    auto root = ui::make<ui::View>();
    auto content = ui::make<ui::ScrollView>();
    content->setShowsVerticalScrollIndicator(false);
    root->addSubview(content);
    auto card = ui::make<ui::View>();
    card->setBackgroundColor(ui::Color::whiteColor());
    content->addSubview(card);
    auto buttons = ui::make<ui::View>();
    card->addSubview(buttons);
    auto weak = weakSelf<VTGiftVC>();
    for (const PackType& type : kPackTypes) {
        auto button = nibkit::button(ui::Rect{}, type.title, hex("#333333"), ui::Color::clear());
        button->setTitleColor(ui::Color::whiteColor(), ui::ControlStateSelected);
        button->titleLabel()->setFont(ui::Font::systemFont(13));
        button->setTag(kFirstTypeTag + type.lx);
        Extension::setLayerCornerRadius(*button, 14);
        nibkit::onTap(button, weak, &VTGiftVC::doBtnClick);
        buttons->addSubview(button);
        // oneBtn_ is empty only on the first pass, so only the first type starts highlighted and
        // is remembered as the default.
        if (!oneBtn_.lock()) {
            button->setSelected(true);
            button->setBackgroundColor(hex(kSelectedColor));
            oneBtn_ = button;
        }
    }
    auto table = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    // The table is made as tall as its rows, and the outer scroll view does the scrolling.
    table->setScrollEnabled(false);
    card->addSubview(table);

    setView(root);
    content_ = content;
    giftView_ = card;
    btnsView_ = buttons;
    tableView_ = table;
    // The table height lives in this constraint's constant, 0 until a list arrives; its callback
    // re-runs the page layout so table, card and scroll extent follow the constant.
    tableViewH_ = std::make_shared<ui::LayoutConstraint>(
        0,
        [weak](double) {
            if (auto self = weak.lock()) self->viewWillLayoutSubviews();
        },
        root);
}

void VTGiftVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    _initUI();
}

void VTGiftVC::_initUI() {
    view()->setBackgroundColor(ui::Color::clear());
    // The selection starts on the first type, so the first load asks for type 1.
    nowBtn_ = oneBtn_;
    if (auto table = tableView()) {
        auto self = std::dynamic_pointer_cast<VTGiftVC>(shared_from_this());
        // The table holds the page weakly; shared_from_this needs the controller to be owned by a
        // shared_ptr already.
        table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table->registerNib(kCellId, kCellId);
        table->setRowHeight(kRowHeight);
    }
    loadData();
}

void VTGiftVC::viewWillLayoutSubviews() {
    ui::ViewController::viewWillLayoutSubviews();
    auto content = content_.lock();
    auto card = giftView();
    auto buttons = btnsView();
    auto table = tableView();
    // Layout waits until every view and the constraint exist, because it can be called back before
    // viewDidLoad finishes.
    if (!isViewLoaded() || !content || !card || !buttons || !table || !tableViewH_) return;
    const double width = view()->bounds().size.width;
    const double cardWidth = width - 2 * kGap;
    content->setFrame(view()->bounds());
    buttons->setFrame({0, 0, cardWidth, kButtonsHeight});
    const auto& types = buttons->subviews();
    // The strip is split evenly inside 15-point margins, with a guard against dividing by zero. At
    // width 375: card 345, slot (345 − 30) / 3 = 105, buttons at x 19, 124 and 229, each 97 wide.
    const double slot = types.empty() ? cardWidth : (cardWidth - 2 * kGap) / static_cast<double>(types.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        types[i]->setFrame({kGap + slot * static_cast<double>(i) + 4, 10, slot - 8, 28});
    const double tableHeight = tableViewH_->constant();
    table->setFrame({0, kButtonsHeight, cardWidth, tableHeight});
    card->setFrame({kGap, kGap, cardWidth, kButtonsHeight + tableHeight});
    Extension::setShadowWithRadius(*card, 10);
    // With three packs the table is 360 tall, the card 15 + 408, and the content height 438.
    content->setContentSize({width, Extension::bottom(*card) + kGap});
}

void VTGiftVC::doBtnClick(ui::Control& sender) {
    auto previous = nowBtn();
    // Tapping the type already selected neither re-highlights nor reloads.
    if (previous.get() == &sender) return;
    auto tapped = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
    if (!tapped) return;
    tapped->setBackgroundColor(hex(kSelectedColor));
    tapped->setSelected(true);
    if (previous) {
        previous->setBackgroundColor(ui::Color::clear());
        previous->setSelected(false);
    }
    nowBtn_ = tapped;
    // The other type's packs go at once: none of them is shown or claimed under this one.
    dataSource_ = Value::array();
    // The table collapses to zero height until the new type's reply sets its size.
    if (tableViewH_) tableViewH_->setConstant(0);
    if (auto table = tableView()) table->reloadData();
    loadData();
}

long VTGiftVC::selectedType() const {
    auto selected = nowBtn();
    // With no selected button this falls back to type 0.
    return (selected ? selected->tag() : kFirstTypeTag) - kFirstTypeTag;
}

void VTGiftVC::loadData() {
    auto share = ShareVale::sharedInstance();
    const long lx = selectedType();
    // Taken before the request, so each callback can check it is still the latest.
    const std::uint64_t generation = ++listGeneration_;
    auto weak = weakSelf<VTGiftVC>();
    HOBSdpNetTool::sharedTool()->PostWithURLString(
        endpoint::sdkdetail1Card,
        SuRequest::parameters({{"appid", share->appID()},
                               {"gid", share->gameID()},
                               {"username", share->userName()},
                               {"xiaohao_id", share->xiaohao_id()},
                               {"lx", Value(static_cast<int>(lx))}}),
        [weak, generation](const Value& reply) {
            auto self = weak.lock();
            // Only the list asked for last is shown: not one of a type the player has left,
            // nor an older list of this type (from before a claim) that answered late.
            if (!self || self->listGeneration_ != generation) return;
            // The packs come as a bare array; anything else is no packs, with the server's
            // message when it sent one.
            if (reply.isArray()) {
                self->dataSource_ = reply;
            } else {
                self->dataSource_ = Value::array();
                if (self->isViewLoaded()) SuRequest::toast(reply["b"], self->view());
            }
            // For example, two packs make the table 240 tall.
            if (self->tableViewH_) self->tableViewH_->setConstant(kRowHeight * static_cast<double>(self->dataSource_.count()));
            if (auto table = self->tableView()) table->reloadData();
        },
        [weak, generation](const net::URLError&) {
            auto self = weak.lock();
            // A failure is reported only for the latest request, and only while the page's view is
            // loaded.
            if (self && self->listGeneration_ == generation && self->isViewLoaded())
                HOBMessage::showMessage(SuRequest::kServerError, self->view());
        });
}

long VTGiftVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource_.count()); }

std::shared_ptr<ui::TableViewCell> VTGiftVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // The row index is checked against the list, and a plain cell stands in if dequeueing fails.
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    if (auto gift = std::dynamic_pointer_cast<VTGiftCell>(cell); gift && indexPath.row >= 0 &&
                                                              static_cast<std::size_t>(indexPath.row) < dataSource_.count()) {
        gift->setDic(dataSource_.at(static_cast<std::size_t>(indexPath.row)));
        auto weak = weakSelf<VTGiftVC>();
        // Captured weakly because the cell, owned by the page's table, keeps this block.
        gift->setDoRefrsh([weak] {
            if (auto self = weak.lock()) self->loadData();
        });
    }
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

}  // namespace channel
