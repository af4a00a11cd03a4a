#include "sdk/channel/community/VTPingVC.h"

#include "sdk/channel/community/VTPingTwoVC.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kPingCellWidth = 375;

void addTap(const std::shared_ptr<ui::View>& view, std::function<void()> action) {
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

}  // namespace

// ---- the model

std::shared_ptr<VTPingModel> VTPingModel::modelWithDic(const Value& dic) {
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTPingModel>();
    m->setId(dic["id"]);
    m->setFull_name(dic["full_name"]);
    m->setContent(dic["content"]);
    m->setCreatetime(dic["createtime"]);
    m->setAvatar(dic["avatar"]);
    m->setNumber_reply(dic["number_reply"]);
    m->setGood(dic["good"]);
    m->setIsgood(dic["isgood"]);
    m->setLevel(dic["level"]);
    m->setGoldcoin(dic["goldcoin"]);
    m->setVippic(dic["vippic"]);
    m->setPaypic(dic["paypic"]);
    m->setPlpic(dic["plpic"]);
    return m;
}

double VTPingModel::headH() {
    if (headH_ == 0)
        headH_ = URLEncode::getHeightWithText(content().stringValue(), ui::Screen::main().bounds().size.width - 32, 13) +
                 147.5;
    return headH_;
}

// ---- rule pages

void pingrules::open(const std::shared_ptr<ui::ViewController>& from, const char* title, const char* path) {
    auto nav = from ? from->navigationController() : nullptr;
    if (!nav) return;
    auto page = std::dynamic_pointer_cast<VTSuWebVC>(
        VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuWebVC"));
    if (!page) return;
    page->setName(title);
    page->setUrl(endpoint::url(path));
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
}

const VTRefreshViewController::PageReplyKeys pingrules::kListKeys{"a",         "b",          "c.lists",
                                                                  "c.now_page", "c.total_page", true};

Value pingrules::listParameters(const char* key, Value value) {
    auto share = ShareVale::sharedInstance();
    return SuRequest::parameters({{"appid", share->appID()},
                                  {"gid", share->gameID()},
                                  {"username", share->userName()},
                                  {"cpsId", share->chanelid()},
                                  {key, std::move(value)}});
}

void pingrules::commit(const std::shared_ptr<ui::ViewController>& page, const std::string& text, const Value& pid) {
    auto share = ShareVale::sharedInstance();
    // The content goes as typed: the form transport encodes it, and it is never logged.
    SuRequest::postForm(
        endpoint::sdkcommentsCommit,
        {{"gid", share->gameID()},
         {"username", share->userName()},
         {"appid", share->appID()},
         {"content", Value(text)},
         {"pid", pid},
         {"cpsId", share->chanelid()}},
        [page](const Value& reply) {
            if (page && page->isViewLoaded()) SuRequest::toast(reply["b"], page->view());
        },
        [page] {
            if (page && page->isViewLoaded()) HOBMessage::showMessage(SuRequest::kServerError, page->view());
        });
}

// ---- the like

void PingLike::like(const std::shared_ptr<VTPingModel>& model, const std::shared_ptr<ui::Button>& button) {
    if (!model || !button || !button->isEnabled() || model->liking() || PingFace::liked(model->isgood())) return;
    // The comment is being liked until the answer: its button stays off in every view that
    // shows it (a row filled again, its detail page), so quick taps count once.
    model->setLiking(true);
    button->setEnabled(false);
    auto share = ShareVale::sharedInstance();
    SuRequest::postForm(
        endpoint::sdkcommentsGood,
        {{"username", share->userName()}, {"appid", share->appID()}, {"comments_id", model->Id()}},
        [model](const Value& reply) {
            model->setLiking(false);
            if (SuRequest::accepted(reply)) {
                model->setIsgood(Value(1));
                // Counted in 64 bits: a count at the top of 32 bits goes on to the next one.
                const long long good = model->good().longLongValue();
                model->setGood(Value(good < std::numeric_limits<long long>::max() ? good + 1 : good));
            }
            foundation::NotificationCenter::defaultCenter().post(kAnsweredNotification, model.get());
        },
        [model] {
            model->setLiking(false);
            foundation::NotificationCenter::defaultCenter().post(kAnsweredNotification, model.get());
        });
}

// ---- the face of a comment

namespace {
constexpr double kTextTop = 56;
constexpr double kLikeRowHeight = 34;  // the like row under a full comment
constexpr double kReplyFoot = 4;       // under a reply's text
// The reward ribbon's corner: its band runs down from the card's top right corner and is
// cut where the comment's text begins, so that it never lies over the text's first line.
constexpr double kRibbonWidth = 70;
constexpr double kRibbonHeight = kTextTop;
}  // namespace

PingFace PingFace::build(ui::View& container, double width, bool full, std::function<void()> onPay,
                         std::function<void()> onGood) {
    PingFace face;
    auto icon = ui::make<ui::ImageView>(ui::Rect{12, 12, 36, 36});
    Extension::setLayerCornerRadius(*icon, 18);
    auto name = nibkit::label(ui::Rect{56, 12, 120, 18}, "", 14);
    auto vip = ui::make<ui::ImageView>(ui::Rect{180, 12, 50, 18});
    auto pay = ui::make<ui::ImageView>(ui::Rect{180 + kPayLeftAlone, 12, 50, 18});
    auto time = nibkit::label(ui::Rect{56, 32, 150, 16}, "", 11, ui::Color::white(0.43));
    auto show = nibkit::label(ui::Rect{12, 56, width - 24, 50}, "", 13);
    show->setNumberOfLines(0);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{icon, name, vip, pay, time, show})
        container.addSubview(v);
    face.iconView = icon;
    face.nameL = name;
    face.vipPic = vip;
    face.payPic = pay;
    face.timeL = time;
    face.showL = show;
    face.full = full;
    addTap(pay, std::move(onPay));
    if (!full) return face;
    auto goodIcon = ui::make<ui::ImageView>(ui::Rect{width - 68, 112, 16, 16});
    auto number = nibkit::label(ui::Rect{width - 48, 112, 40, 16}, "", 12, ui::Color::white(0.4));
    auto good = ui::make<ui::Button>(ui::Rect{width - 72, 106, 70, 28});
    good->addTarget([onGood = std::move(onGood)](ui::Control&) { onGood(); }, ui::ControlEventTouchUpInside);
    auto gold = ui::make<ui::View>(ui::Rect{width - kRibbonWidth, 0, kRibbonWidth, kRibbonHeight});
    gold->setClipsToBounds(true);
    auto goldPic = ui::make<ui::ImageView>(ui::Rect{0, 0, 70, 70});
    auto goldText = nibkit::label(ui::Rect{5, 18, 80, 16}, "", 10);
    goldText->setTextAlignment(ui::TextAlignment::Center);
    // A diagonal corner ribbon.
    const auto turn = ui::AffineTransform::rotation(-std::numbers::pi / 4);
    goldPic->setTransform(turn);
    goldText->setTransform(turn);
    gold->addSubview(goldPic);
    gold->addSubview(goldText);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{goodIcon, number, good, gold}) container.addSubview(v);
    face.goodIcon = goodIcon;
    face.numberL = number;
    face.goodBtn = good;
    face.goldView = gold;
    face.goldPicView = goldPic;
    face.goldL = goldText;
    return face;
}

double PingFace::heightFor(double width) const {
    auto show = showL.lock();
    const double text = show ? std::max(18.0, show->sizeThatFits({std::max(0.0, width - 24), 0}).height) : 18;
    return kTextTop + text + (full ? kLikeRowHeight : kReplyFoot);
}

void PingFace::layout(double width) {
    auto show = showL.lock();
    const double text = heightFor(width) - kTextTop - (full ? kLikeRowHeight : kReplyFoot);
    if (show) show->setFrame({12, kTextTop, std::max(0.0, width - 24), text});
    if (!full) return;
    const double row = kTextTop + text;
    if (auto v = goodIcon.lock()) v->setFrame({width - 68, row + 6, 16, 16});
    if (auto v = numberL.lock()) v->setFrame({width - 48, row + 6, 40, 16});
    if (auto v = goodBtn.lock()) v->setFrame({width - 72, row, 70, 28});
    if (auto v = goldView.lock()) v->setFrame({width - kRibbonWidth, 0, kRibbonWidth, kRibbonHeight});
}

std::string PingFace::goldImageName(const Value& level) {
    const int value = level.intValue();
    if (value < 1) return {};
    auto named = [](int n) { return "vt_tab_ping_gold" + std::to_string(n) + ".png"; };
    // A level the bundle has no ribbon for (the server may reward higher levels than the
    // pictures go) shows the highest ribbon below it that the bundle has.
    for (int n = std::min(value, kHighestGoldLevel); n >= 1; --n)
        if (VTColor::hasSdkImage(named(n))) return named(n);
    return named(value);
}

// Liked or not is the boolean value of "isgood" ("true", 2 or -1 as well as 1): the heart
// and the like button read it the same way, so a liked comment shows the full heart
// beside a disabled button.
bool PingFace::liked(const Value& isgood) { return isgood.boolValue(); }

std::string PingFace::goodImageName(const Value& isgood) {
    return liked(isgood) ? "vt_tab_ping_good1.png" : "vt_tab_ping_good0.png";
}

void PingFace::fill(const VTPingModel& m) {
    if (auto icon = iconView.lock()) VTExtension::setGameIconWithUrlStr(icon, m.avatar().stringValue(), "vt_noPic.png");
    if (auto l = nameL.lock()) l->setText(m.full_name().stringValue());
    if (auto l = timeL.lock()) l->setText(m.createtime().stringValue());
    if (auto l = showL.lock()) l->setText(m.content().stringValue());
    showGood(m);
    const std::string gold = goldImageName(m.level());
    if (auto ribbon = goldView.lock()) ribbon->setHidden(gold.empty());
    if (!gold.empty()) {
        if (auto pic = goldPicView.lock()) pic->setImage(VTColor::sdkImageNamed(gold));
        if (auto l = goldL.lock()) {
            l->setText("奖励" + m.goldcoin().stringValue() + "金币");
            l->setTextColor(hex(m.level().intValue() == 1 ? kLevelOneColor : kHigherLevelColor));
        }
    }
    const std::string vip = m.vippic().stringValue();
    auto vipView = vipPic.lock();
    if (vipView) {
        vipView->setHidden(vip.empty());
        // A badge without a loadable address shows no picture, never the badge of the
        // comment a reused cell showed before (the image helper keeps what is shown then).
        vipView->setImage(nullptr);
        if (!vip.empty()) VTExtension::setGameIconWithUrlStr(vipView, vip, "");
    }
    if (auto pic = payPic.lock()) {
        const bool shown = m.paypic().count() > 0;
        pic->setHidden(!shown);
        if (shown) {
            payPicLeft = vipView && !vipView->isHidden() ? kPayLeftAfterVip : kPayLeftAlone;
            ui::Rect f = pic->frame();
            f.origin.x = (vipView ? vipView->frame().origin.x : 0) + payPicLeft - kPayLeftAlone;
            pic->setFrame(f);
            pic->setImage(nullptr);
            VTExtension::setGameIconWithUrlStr(pic, m.paypic()["pic"].stringValue(), "");
        }
    }
}

void PingFace::showGood(const VTPingModel& m) {
    if (auto l = numberL.lock()) l->setText(m.good().stringValue());
    if (auto icon = goodIcon.lock()) icon->setImage(VTColor::sdkImageNamed(goodImageName(m.isgood())));
    if (auto b = goodBtn.lock()) b->setEnabled(!liked(m.isgood()) && !m.liking());
}

template <class Base>
void PingView<Base>::buildFace(ui::View& container, double width, bool full) {
    auto weak = this->template weakSelf<PingView>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, PingLike::kAnsweredNotification, nullptr, [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->likeAnswered(n);
        });
    face_ = PingFace::build(
        container, width, full,
        [weak] {
            if (auto self = weak.lock()) self->goToWebVc();
        },
        [weak] {
            if (auto self = weak.lock()) self->like();
        });
}
template class PingView<ui::TableViewCell>;
template class PingView<ui::View>;

// ---- the list row

ui::ViewPtr VTPingCell::makeNib() {
    auto cell = ui::make<VTPingCell>(ui::TableViewCellStyle::Default, VTPingVC::kCellId);
    cell->setFrame({0, 0, kPingCellWidth, kHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto card = ui::make<ui::View>(ui::Rect{16, 5, kPingCellWidth - 32, kHeight - 10});
    card->setBackgroundColor(ui::Color::whiteColor());
    cell->contentView()->addSubview(card);
    cell->bgView_ = card;
    cell->buildFace(*card, kPingCellWidth - 32, true);
    // A row of the list shows at most what a screen can: a comment of 100 kB would make a row
    // taller than any screen and take its measuring off the frames. The detail page shows
    // the whole comment.
    if (auto show = cell->face_.showL.lock()) show->setNumberOfLines(kMaxTextLines);
    return cell;
}

void VTPingCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Size size = contentView()->bounds().size;
    if (auto card = bgView()) {
        card->setFrame({16, 5, std::max(0.0, size.width - 32), std::max(0.0, size.height - 10)});
        face_.layout(card->bounds().size.width);
        Extension::setShadowWithRadius(*card, 10);
    }
}

ui::Size VTPingCell::sizeThatFits(ui::Size size) const {
    return {size.width, face_.heightFor(std::max(0.0, size.width - 32)) + 10};
}

// ---- the list

const std::shared_ptr<VTInputView>& VTPingVC::inputView() {
    if (!inputView_) {
        inputView_ = ui::make<VTInputView>();
        inputView_->setDelegate(std::weak_ptr<VTInputViewDelegate>(weakSelf<VTPingVC>().lock()));
    }
    return inputView_;
}

const std::shared_ptr<ui::ImageView>& VTPingVC::picView() {
    if (!picView_) {
        picView_ = ui::make<ui::ImageView>();
        picView_->setImage(VTColor::sdkImageNamed("vt_tab_ping_topPic.png"));
        picView_->setContentMode(ui::ContentMode::ScaleAspectFit);
        addTap(picView_, [weak = weakSelf<VTPingVC>()] {
            if (auto self = weak.lock()) self->goToRoleVC();
        });
    }
    return picView_;
}

const std::shared_ptr<ui::View>& VTPingVC::topView() {
    if (!topView_) {
        topView_ = ui::make<ui::View>(ui::Rect{0, 0, view()->bounds().size.width, 30});
        auto title = nibkit::label(ui::Rect{16, 0, 100, 30}, kTitle, 15);
        title->setFont(ui::Font::systemFont(15, ui::FontWeight::Medium));
        topView_->addSubview(title);
        topView_->addSubview(menu());
    }
    return topView_;
}

const std::shared_ptr<ui::DropdownMenuView>& VTPingVC::menu() {
    if (!menu_) {
        menu_ = ui::make<ui::DropdownMenuView>(ui::Rect{ui::Screen::main().bounds().size.width - 80 - 16, 0, 80, 30});
        auto self = weakSelf<VTPingVC>().lock();
        menu_->setDataSource(std::weak_ptr<ui::DropdownMenuDataSource>(self));
        menu_->setDelegate(std::weak_ptr<ui::DropdownMenuDelegate>(self));
        menu_->setBackgroundColor(ui::Color::clear());
        menu_->setTitle("按热度");
        menu_->titleLabel()->setFont(ui::Font::boldSystemFont(12));
        menu_->titleLabel()->setTextColor(ui::Color::white(1.0 / 3));
        menu_->setTitleLeftInset(15);
        menu_->setArrowImage(VTColor::sdkImageNamed("vt_tab_autoArrow.png"), {15, 15});
        menu_->setOptionFont(ui::Font::systemFont(12));
        menu_->setOptionTextColor(ui::Color::white(1.0 / 3));
        menu_->setOptionTextAlignment(ui::TextAlignment::Center);
        menu_->setOptionBackgroundColor(ui::Color::rgb255(240, 240, 240));
        menu_->setSeparatorColor(ui::Color::whiteColor());
        menu_->setOptionIconSize({1, 1});
    }
    return menu_;
}

void VTPingVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

void VTPingVC::_initUI() {
    view()->setBackgroundColor(ui::Color::clear());
    view()->addSubview(picView());
    flag_ = 1;
    menuArr_ = {"按时间", "按热度"};
    view()->addSubview(topView());
    auto& table = tableView();
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(ui::TableViewAutomaticDimension);
    table->setEstimatedRowHeight(VTPingCell::kHeight);
    table->setBackgroundColor(ui::Color::clear());
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
    view()->addSubview(inputView());
}

void VTPingVC::viewDidAppear(bool animated) {
    VTRefreshViewController::viewDidAppear(animated);
    const ui::Size size = view()->bounds().size;
    const double h = inputView()->heightThatFits();
    inputView()->setFrame({0, size.height - h, size.width, h});
    picView()->setFrame({0, 0, size.width, 44});
    topView()->setFrame({0, picView()->frame().maxY() + 10, size.width, 30});
    const double top = topView()->frame().maxY();
    const double bar = inputView()->frame().origin.y;
    auto& table = tableView();
    if (bar - top >= VTPingCell::kHeight) {
        // The banner and the sort band stand above the list.
        if (listHead_ && table->tableHeaderView() == listHead_) {
            table->setTableHeaderView(nullptr);
            view()->insertSubviewBelow(picView(), inputView().get());
            view()->insertSubviewBelow(topView(), inputView().get());
        }
        table->setFrame({0, top, size.width, bar - top});
        return;
    }
    // A page too short for them and a comment (the user centre in a landscape window): they
    // scroll with the list, which keeps the page down to the input bar.
    if (!listHead_) listHead_ = ui::make<ui::View>();
    listHead_->setFrame({0, 0, size.width, top});
    listHead_->addSubview(picView());
    listHead_->addSubview(topView());
    table->setTableHeaderView(listHead_);
    table->setFrame({0, 0, size.width, std::max(0.0, bar)});
}

void VTPingVC::tableViewDidTriggerHeaderRefresh() { loadComments(true); }

void VTPingVC::tableViewDidTriggerFooterRefresh() { loadComments(false); }

void VTPingVC::loadComments(bool first) {
    loadPage(first, endpoint::sdkcommentsGet, pingrules::listParameters("px", Value(static_cast<long long>(flag_))),
             pingrules::kListKeys, modelRows<VTPingModel>());
}

void VTPingVC::inputViewDidClickSendButton(VTInputView& bar) {
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void VTPingVC::doCommitWithText(const std::string& text) {
    pingrules::commit(weakSelf<VTPingVC>().lock(), text, Value());
}

void VTPingVC::goToRoleVC() {
    pingrules::open(weakSelf<VTPingVC>().lock(), pingrules::kCommentTitle, pingrules::kCommentPath);
}

long VTPingVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTPingVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    const auto* row = rowAt<std::shared_ptr<VTPingModel>>(indexPath.row);
    if (auto ping = std::dynamic_pointer_cast<VTPingCell>(cell); ping && row) {
        ping->setModel(*row);
        ping->setMyVC(weakSelf<VTPingVC>());
    }
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

long VTPingVC::numberOfOptionsInDropdownMenu(ui::DropdownMenuView&) { return static_cast<long>(menuArr_.size()); }

std::string VTPingVC::titleForOptionAtIndex(ui::DropdownMenuView&, long index) {
    return index >= 0 && index < static_cast<long>(menuArr_.size()) ? menuArr_[static_cast<std::size_t>(index)]
                                                                      : std::string();
}

void VTPingVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto* row = rowAt<std::shared_ptr<VTPingModel>>(indexPath.row);
    auto nav = navigationController();
    if (!row || !nav) return;
    // A second tap while the first one's page comes in (the list still shows under it)
    // opens nothing more.
    const ui::ViewController* shown = parentViewController() ? parentViewController() : this;
    if (nav->topViewController().get() != shown) return;
    auto detail = ui::makeController<VTPingTwoVC>();
    detail->setHeadModel(*row);
    nav->pushViewController(detail, true);
}

void VTPingVC::dropdownMenuDidSelectOptionAtIndex(ui::DropdownMenuView&, long index) {
    flag_ = index;
    tableViewDidTriggerHeaderRefresh();
}

}  // namespace channel
