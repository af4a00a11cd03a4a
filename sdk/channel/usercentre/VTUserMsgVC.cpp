#include "sdk/channel/usercentre/VTUserMsgVC.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuLayout.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kCellWidth = 375;
// The row's texts: the title from the left, the time at the right edge.
constexpr double kTitleLeft = 75;
constexpr double kTextRight = 15;
constexpr double kTimeTop = 18;
constexpr double kTimeHeight = 20;
constexpr double kTimeLeastWidth = 120;
constexpr double kTitleToTime = 8;

// The messages lie under c, their page numbers at the top as "nowpage" and "allnum".
const VTRefreshViewController::PageReplyKeys kMessageReply{"a", "b", "c", "nowpage", "allnum", true};

}  // namespace

// ---- the model

std::shared_ptr<VTUserMsgModel> VTUserMsgModel::modelWithDic(const Value& dic) {
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTUserMsgModel>();
    if (!dic["id"].isNothing()) m->setMsgId(dic["id"]);
    m->setStatus(replyText(dic, "status"));
    m->setTitle(replyText(dic, "title"));
    m->setContent(replyText(dic, "content"));
    m->setAddtime(replyText(dic, "addtime"));
    m->setUrl(replyText(dic, "url"));
    return m;
}

// ---- the row

ui::ViewPtr VTUserMsgCell::makeNib() {
    auto cell = ui::make<VTUserMsgCell>(ui::TableViewCellStyle::Default, VTUserMsgVC::kCellId);
    cell->setFrame({0, 0, kCellWidth, VTUserMsgVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    // At the design width first: the views that follow the row's width grow from there.
    content->setFrame(cell->bounds());
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 16, 50, 50});
    icon->setImage(VTColor::sdkImageNamed("vt_noPic.png"));
    Extension::setLayerCornerRadius(*icon, 25);
    auto point = ui::make<ui::View>(ui::Rect{57, 16, 8, 8});
    point->setBackgroundColor(ui::Color::rgb255(250, 60, 60));
    Extension::setLayerCornerRadius(*point, 4);
    auto name = nibkit::label(ui::Rect{kTitleLeft, kTimeTop, 180, kTimeHeight}, "", 15);
    auto time = nibkit::label(ui::Rect{kCellWidth - kTextRight - kTimeLeastWidth, kTimeTop, kTimeLeastWidth, kTimeHeight},
                              "", 12, ui::Color::white(0.43));
    time->setTextAlignment(ui::TextAlignment::Right);
    // A time is the server's text: one line, however long it comes.
    time->setNumberOfLines(1);
    auto show = nibkit::label(ui::Rect{kTitleLeft, 46, kCellWidth - 90, 18}, "", 13, ui::Color::white(0.4));
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{icon, point, name, time, show}) content->addSubview(v);
    // Laid out at 375 points; the text follows the row's real width (the title and the time
    // are placed by layoutSubviews).
    show->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    cell->iconView_ = icon;
    cell->pointView_ = point;
    cell->nameL_ = name;
    cell->timeL_ = time;
    cell->showL_ = show;
    return cell;
}

void VTUserMsgCell::setModel(std::shared_ptr<VTUserMsgModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto l = nameL()) l->setText(model_->title().stringValue());
    if (auto l = timeL()) l->setText(model_->addtime().stringValue());
    if (auto l = showL()) l->setText(model_->content().stringValue());
    if (auto dot = pointView()) dot->setHidden(model_->isRead());
    setNeedsLayout();
}

void VTUserMsgCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The time shows whole at the row's right edge (a date with its time, "2026-12-01
    // 10:00:00", is wider than the design's 120 points), in at most half the row; the title
    // ends short of it.
    const double width = contentView()->bounds().size.width;
    auto time = timeL();
    double titleEnd = width - kTextRight;
    if (time) {
        const double text = std::ceil(ui::TextMeasurer::current().lineWidth(time->text(), time->font()));
        const double room = std::max(kTimeLeastWidth, width / 2 - kTextRight);
        const double w = std::clamp(text, kTimeLeastWidth, room);
        time->setFrame({width - kTextRight - w, kTimeTop, w, kTimeHeight});
        titleEnd = time->frame().minX() - kTitleToTime;
    }
    if (auto name = nameL()) name->setFrame({kTitleLeft, kTimeTop, std::max(0.0, titleEnd - kTitleLeft), kTimeHeight});
}

// ---- the page

void VTUserMsgVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

void VTUserMsgVC::_initUI() {
    navTitleL()->setText("消息中心");
    navTitleL()->sizeToFit();
    const double top = SuLayout::navigationBarBottom();
    const ui::Size size = view()->bounds().size;
    auto& table = tableView();
    table->setFrame({0, top, size.width, size.height - top});
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

void VTUserMsgVC::tableViewDidTriggerHeaderRefresh() { loadMessages(true); }

void VTUserMsgVC::tableViewDidTriggerFooterRefresh() { loadMessages(false); }

void VTUserMsgVC::loadMessages(bool first) {
    auto share = ShareVale::sharedInstance();
    loadPage(first, endpoint::mynewsListnews,
             SuRequest::parameters({{"username", share->userName()}, {"channel", share->chanelid()}}), kMessageReply,
             modelRows<VTUserMsgModel>());
}

std::shared_ptr<VTUserMsgModel> VTUserMsgVC::modelAt(long row) const {
    const auto* model = rowAt<std::shared_ptr<VTUserMsgModel>>(row);
    return model ? *model : nullptr;
}

long VTUserMsgVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTUserMsgVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    if (auto row = std::dynamic_pointer_cast<VTUserMsgCell>(cell)) row->setModel(modelAt(indexPath.row));
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

void VTUserMsgVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto model = modelAt(indexPath.row);
    if (!model) return;
    auto nav = navigationController();
    // A second tap while the message's page slides in opens nothing more.
    if (nav && nav->topViewController().get() != this) return;
    // The web page loads the message only when its address is a web address.
    auto page = std::dynamic_pointer_cast<VTSuWebVC>(
        VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuWebVC"));
    if (page && nav) {
        page->setName(model->title().stringValue());
        page->setUrl(model->url().stringValue());
        page->setIsShowSuperVc(true);
        nav->pushViewController(page, true);
    }
    if (!model->isRead()) readNewsWithModel(model, indexPath);
}

void VTUserMsgVC::readNewsWithModel(const std::shared_ptr<VTUserMsgModel>& model, const ui::IndexPath& indexPath) {
    if (!model) return;
    auto weak = weakSelf<VTUserMsgVC>();
    SuRequest::postForm(
        endpoint::mynewsNews, {{"id", model->msgId()}, {"username", ShareVale::sharedInstance()->userName()}},
        [weak, model, indexPath](const Value& reply) {
            auto self = weak.lock();
            if (!self || !SuRequest::accepted(reply)) return;
            // Two quick taps send two marks: only the reply that turns the message read
            // lowers the badge.
            const bool wasUnread = !model->isRead();
            model->setStatus(Value("1"));
            if (self->modelAt(indexPath.row) == model) {
                ui::View::performWithoutAnimation([&] { self->tableView()->reloadRowsAtIndexPaths({indexPath}); });
            }
            if (wasUnread && self->refreshBlock_) self->refreshBlock_();
        },
        nullptr);
}

}  // namespace channel
