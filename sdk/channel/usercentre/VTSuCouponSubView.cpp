/*
 * Builds the sub-account picker in code and runs it. makeNib lays out a title, a close button, a
 * collection list and a claim button, and wires the two buttons to doClose and doGet. awakeFromNib
 * gives the list its flow layout, registers the cell and makes the picker the list's data source
 * and delegate. loadData replaces dataSource_ with the reply's "c" array and clears the choice. A
 * tap on a cell stores that record in selectDic_, whose "id" doGet sends as xiaohao_id. doClose
 * detaches the picker and the cover under it and empties the list and the choice.
 */
#include "sdk/channel/usercentre/VTSuCouponSubView.h"

#include <initializer_list>

#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

// The picker's size: the close button sits 40 points in from the right edge, and the claim
// button's top is 60 points above the bottom.
constexpr double kSubViewWidth = 300;
constexpr double kHeight = 320;
const ui::Color kCouponTextGrey = ui::Color::white(1.0 / 3);
const ui::Color kLightGrey = ui::Color::white(0.45);

}  // namespace

// ---- one sub-account

ui::ViewPtr VTSuCouponSubViewCol::makeNib() {
    // The cell is 125 by 50 points, the same as the layout's itemSize. The nickname fills the top
    // 32 points and the status badge takes the bottom-right corner (80 + 45 = 125).
    auto cell = ui::make<VTSuCouponSubViewCol>(ui::Rect{0, 0, 125, 50}, VTSuCouponSubView::kCellId);
    auto content = cell->contentView();
    auto sub = nibkit::label(ui::Rect{0, 0, 125, 32}, "", 13, kCouponTextGrey);
    sub->setTextAlignment(ui::TextAlignment::Center);
    auto status = nibkit::label(ui::Rect{80, 32, 45, 18}, "", 10, kLightGrey);
    status->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(sub);
    content->addSubview(status);
    cell->subL_ = sub;
    cell->statusL_ = status;
    return cell;
}

void VTSuCouponSubViewCol::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    // The nickname's grey frame is the unselected look; setSelected later switches it between this
    // grey and the accent colour.
    if (auto l = subL()) Extension::setLayerBorderWidth(*l, 1, kLightGrey);
    if (auto l = statusL()) Extension::setLayerBorderWidth(*l, 1, ui::Color::rgb255(200, 200, 200));
}

void VTSuCouponSubViewCol::setDic(const Value& dic) {
    dic_ = dic;
    if (auto l = subL()) l->setText(dic_["nickname"].stringValue());
    auto l = statusL();
    if (!l) return;
    const std::string status = dic_["status"].stringValue();
    l->setText(status);
    // Only the exact unclaimed text gets grey on clear; any other status text is shown in the
    // accent colour on the claimed background.
    const bool unclaimed = status == kUnclaimed;
    l->setBackgroundColor(unclaimed ? ui::Color::clear() : hex(kClaimedBackground));
    l->setTextColor(unclaimed ? kLightGrey : hex(kAccentColor));
}

// Selecting a cell frames and colours its nickname in the accent colour. Deselecting it restores
// the grey frame and the darker grey text that makeNib gave it.
void VTSuCouponSubViewCol::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    auto l = subL();
    if (!l) return;
    const ui::Color color = selected ? hex(kAccentColor) : kLightGrey;
    Extension::setLayerBorderWidth(*l, 1, color);
    l->setTextColor(selected ? hex(kAccentColor) : kCouponTextGrey);
}

// ---- the picker

ui::ViewPtr VTSuCouponSubView::makeNib() {
    auto picker = ui::make<VTSuCouponSubView>(ui::Rect{0, 0, kSubViewWidth, kHeight});
    picker->setBackgroundColor(ui::Color::whiteColor());
    picker->layer().setCornerRadius(8);
    auto title = nibkit::label(ui::Rect{0, 15, kSubViewWidth, 20}, "选择领取的小号", 16);
    title->setTextAlignment(ui::TextAlignment::Center);
    auto close =
        nibkit::button(ui::Rect{kSubViewWidth - 40, 10, 30, 30}, "×", kCouponTextGrey, ui::Color::clear());
    // The list is 270 points wide: two 125-point items with the layout's 20-point spacing fill it
    // exactly (125 + 20 + 125), so it shows two columns.
    auto list = ui::make<ui::CollectionView>(ui::Rect{15, 50, kSubViewWidth - 30, 200}, nullptr);
    list->setBackgroundColor(ui::Color::whiteColor());
    auto get = nibkit::button(ui::Rect{30, kHeight - 60, kSubViewWidth - 60, 44}, "确认领取");
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{title, close, list, get}) picker->addSubview(v);
    picker->collectionView_ = list;
    picker->getBtn_ = get;
    // The buttons are given only a weak reference to the picker, so they do not keep it alive.
    std::weak_ptr<VTSuCouponSubView> weak = picker;
    nibkit::onTap(close, weak, &VTSuCouponSubView::doClose);
    nibkit::onTap(get, weak, &VTSuCouponSubView::doGet);
    return picker;
}

void VTSuCouponSubView::awakeFromNib() {
    ui::View::awakeFromNib();
    // Starts the list empty, so it shows no items before the first reply.
    dataSource_ = Value::array();
    auto list = collectionView();
    if (!list) return;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->scrollDirection = ui::ScrollDirection::Vertical;
    layout->itemSize = {125, 50};
    layout->minimumInteritemSpacing = 20;
    layout->minimumLineSpacing = 10;
    list->setCollectionViewLayout(layout);
    list->setShowsVerticalScrollIndicator(false);
    list->registerNib(kCellId, kCellId);
    // shared_from_this needs the picker to be owned by a shared_ptr already at this point.
    auto self = std::dynamic_pointer_cast<VTSuCouponSubView>(shared_from_this());
    list->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    list->setCollectionDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
}

// The id text is read as an integer. "0" gives 0, which switches loadData and doGet to the
// endpoints that cover every voucher.
bool VTSuCouponSubView::forAllCoupons() const { return Value(cid_).intValue() == 0; }

// Messages are shown over the picker itself, not over the page beneath it.
void VTSuCouponSubView::toast(const std::string& text) {
    HOBMessage::showMessage(text, std::static_pointer_cast<ui::View>(shared_from_this()));
}

void VTSuCouponSubView::loadData() {
    auto share = ShareVale::sharedInstance();
    // The reply holds the picker only weakly: if the picker is gone by then, the reply is dropped.
    std::weak_ptr<VTSuCouponSubView> weak = std::dynamic_pointer_cast<VTSuCouponSubView>(shared_from_this());
    SuRequest::postForm(
        forAllCoupons() ? endpoint::sdkdetailxiaoAllRecord : endpoint::sdkdetailxiaoRecord,
        {{"username", share->userName()}, {"cid", Value(cid_)}, {"gid", share->gameID()}},
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (!SuRequest::accepted(reply)) {
                self->toast(HOBMessage::failureText(reply["b"]));
                return;
            }
            // A list of the wrong type is no sub-account.
            self->dataSource_ = reply["c"].isArray() ? reply["c"] : Value::array();
            // The new list may not contain the earlier record, so the choice is forgotten, and
            // doGet asks for a new one.
            self->selectDic_ = Value();
            if (auto list = self->collectionView()) list->reloadData();
        },
        [weak] {
            if (auto self = weak.lock()) self->toast(SuRequest::kServerError);
        });
}

// The order matters: without a chosen sub-account nothing is sent, and only the claim-all request
// also carries "gid".
void VTSuCouponSubView::doGet() {
    if (!selectDic_.isDictionary()) {
        toast("请选择要领取的小号");
        return;
    }
    auto share = ShareVale::sharedInstance();
    const bool all = forAllCoupons();
    SuRequest::Params params{{"cid", Value(cid_)}, {"username", share->userName()}, {"xiaohao_id", selectDic_["id"]}};
    if (all) params.emplace_back("gid", share->gameID());
    // One claim at a time: a second tap before the answer sends nothing.
    const auto ticket = claimGuard_.begin({getBtn_.lock()});
    if (!ticket) return;
    std::weak_ptr<VTSuCouponSubView> weak = std::dynamic_pointer_cast<VTSuCouponSubView>(shared_from_this());
    SuRequest::post(
        all ? endpoint::sdkdetailxiaoGetcouponall : endpoint::sdkdetailxiaoGetcoupon, params,
        [weak, ticket](const Value& reply) {
            auto self = weak.lock();
            // The guard is released before the reply is judged, so a refusal still lets the user
            // try again.
            if (self) self->claimGuard_.end(ticket);
            // A refusal says why, with the SDK's failure text when the server gave none.
            if (!SuRequest::accepted(reply)) {
                // These messages are not tied to the picker's view, so they still show after the
                // picker is gone.
                HOBMessage::showFailure(reply["b"]);
                return;
            }
            HOBMessage::showMessage(reply["b"]);
            // A successful claim closes the picker and its cover.
            if (self) self->doClose();
        },
        [weak, ticket] {
            auto self = weak.lock();
            // A network failure after the picker is gone shows nothing.
            if (!self) return;
            self->claimGuard_.end(ticket);
            self->toast(SuRequest::kServerError);
        });
}

void VTSuCouponSubView::doClose() {
    // Holds a strong reference while detaching: removing the view may drop its last owner, and the
    // members are still reset below.
    auto keep = shared_from_this();
    // The superview is the dimmed cover made by the page. Removing it takes the picker off screen,
    // and the next line then detaches the picker from the cover.
    if (auto cover = superview()) cover->removeFromSuperview();
    removeFromSuperview();
    selectDic_ = Value();
    dataSource_ = Value::array();
    if (auto list = collectionView()) list->reloadData();
}

long VTSuCouponSubView::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(dataSource_.count());
}

std::shared_ptr<ui::CollectionViewCell> VTSuCouponSubView::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                                  const ui::IndexPath& ip) {
    // The index is checked against dataSource_ before use, and a plain cell is returned when none
    // can be dequeued.
    auto cell = cv.dequeueReusableCell(kCellId, ip);
    auto item = std::dynamic_pointer_cast<VTSuCouponSubViewCol>(cell);
    if (item && ip.item() >= 0 && static_cast<std::size_t>(ip.item()) < dataSource_.count())
        item->setDic(dataSource_.at(static_cast<std::size_t>(ip.item())));
    return cell ? cell : ui::make<ui::CollectionViewCell>(ui::Rect{}, kCellId);
}

// Taps outside the list's range are ignored. Any other tap replaces the earlier choice.
void VTSuCouponSubView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) {
    if (ip.item() >= 0 && static_cast<std::size_t>(ip.item()) < dataSource_.count())
        selectDic_ = dataSource_.at(static_cast<std::size_t>(ip.item()));
}

}  // namespace channel
