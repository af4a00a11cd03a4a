#include "sdk/channel/community/VTPingVC.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/NibKit.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kCellWidth = 375;
const VTRefreshViewController::PageReplyKeys kCommentReply{"a", "b", "c.lists", "c.now_page", "c.total_page", true};

ui::Color hex(const char* text) { return KQExtention::colorWithHexString(text); }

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

// ---- the like

void PingLike::like(const std::shared_ptr<VTPingModel>& model, const std::shared_ptr<ui::Button>& button,
                    std::function<void(bool)> done) {
    if (!model || !button || !button->isEnabled()) return;
    // The button stays off while the request runs, so two quick taps count once.
    button->setEnabled(false);
    std::weak_ptr<ui::Button> weakButton = button;
    auto restore = [weakButton] {
        if (auto b = weakButton.lock()) b->setEnabled(true);
    };
    auto share = ShareVale::sharedInstance();
    SuRequest::postForm(
        endpoint::sdkcommentsGood,
        {{"username", share->userName()}, {"appid", share->appID()}, {"comments_id", model->Id()}},
        [model, restore, done](const Value& reply) {
            if (!SuRequest::accepted(reply)) {
                restore();
                return;
            }
            model->setIsgood(Value(1));
            model->setGood(Value(model->good().intValue() + 1));
            if (done) done(true);
        },
        restore);
}

// ---- the cell

ui::ViewPtr VTPingCell::makeNib() {
    auto cell = ui::make<VTPingCell>(ui::TableViewCellStyle::Default, VTPingVC::kCellId);
    cell->setFrame({0, 0, kCellWidth, kHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    auto card = ui::make<ui::View>(ui::Rect{16, 5, kCellWidth - 32, kHeight - 10});
    card->setBackgroundColor(ui::Color::whiteColor());
    auto icon = ui::make<ui::ImageView>(ui::Rect{12, 12, 36, 36});
    Extension::setLayerCornerRadius(*icon, 18);
    auto name = nibkit::label(ui::Rect{56, 12, 120, 18}, "", 14);
    auto vip = ui::make<ui::ImageView>(ui::Rect{180, 12, 50, 18});
    auto pay = ui::make<ui::ImageView>(ui::Rect{180 + kPayLeftAlone, 12, 50, 18});
    auto time = nibkit::label(ui::Rect{56, 32, 150, 16}, "", 11, ui::Color::white(0.6));
    auto show = nibkit::label(ui::Rect{12, 56, kCellWidth - 56, 50}, "", 13);
    show->setNumberOfLines(0);
    auto goodIcon = ui::make<ui::ImageView>(ui::Rect{kCellWidth - 100, 112, 16, 16});
    auto number = nibkit::label(ui::Rect{kCellWidth - 80, 112, 40, 16}, "", 12, ui::Color::white(0.4));
    auto good = ui::make<ui::Button>(ui::Rect{kCellWidth - 104, 106, 70, 28});
    auto gold = ui::make<ui::View>(ui::Rect{kCellWidth - 32 - 70, 0, 70, 70});
    gold->setClipsToBounds(true);
    auto goldPic = ui::make<ui::ImageView>(ui::Rect{0, 0, 70, 70});
    auto goldText = nibkit::label(ui::Rect{5, 18, 80, 16}, "", 10);
    goldText->setTextAlignment(ui::TextAlignment::Center);
    gold->addSubview(goldPic);
    gold->addSubview(goldText);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{icon, name, vip, pay, time, show, goodIcon, number,
                                                                    good, gold})
        card->addSubview(v);
    content->addSubview(card);
    cell->bgView_ = card;
    cell->iconView_ = icon;
    cell->nameL_ = name;
    cell->timeL_ = time;
    cell->showL_ = show;
    cell->goodBtn_ = good;
    cell->numberL_ = number;
    cell->goodIcon_ = goodIcon;
    cell->goldView_ = gold;
    cell->goldL_ = goldText;
    cell->goldPicView_ = goldPic;
    cell->vipPic_ = vip;
    cell->payPic_ = pay;
    nibkit::onTap(good, cell->weakSelf<VTPingCell>(), &VTPingCell::doGoodBtnClick);
    cell->awakeFromNib();
    return cell;
}

void VTPingCell::awakeFromNib() {
    // A diagonal corner ribbon.
    const auto turn = ui::AffineTransform::rotation(-std::numbers::pi / 4);
    if (auto v = goldPicView()) v->setTransform(turn);
    if (auto l = goldL()) l->setTransform(turn);
    if (auto pay = payPic()) addTap(pay, [weak = weakSelf<VTPingCell>()] {
            if (auto self = weak.lock()) self->goToWebVc();
        });
}

void VTPingCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto card = bgView()) Extension::setShadowWithRadius(*card, 10);
}

std::string VTPingCell::goldImageName(const Value& level) {
    const int value = level.intValue();
    return value < 1 ? std::string() : "vt_tab_ping_gold" + std::to_string(value) + ".png";
}

std::string VTPingCell::goodImageName(const Value& isgood) {
    return "vt_tab_ping_good" + std::to_string(isgood.intValue()) + ".png";
}

void VTPingCell::setModel(std::shared_ptr<VTPingModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const VTPingModel& m = *model_;
    if (auto icon = iconView()) VTExtension::setGameIconWithUrlStr(icon, m.avatar().stringValue(), "vt_noPic.png");
    if (auto l = nameL()) l->setText(m.full_name().stringValue());
    if (auto l = timeL()) l->setText(m.createtime().stringValue());
    if (auto l = showL()) l->setText(m.content().stringValue());
    showGood();
    const std::string gold = goldImageName(m.level());
    if (auto ribbon = goldView()) ribbon->setHidden(gold.empty());
    if (!gold.empty()) {
        if (auto pic = goldPicView()) pic->setImage(VTColor::sdkImageNamed(gold));
        if (auto l = goldL()) {
            l->setText("奖励" + m.goldcoin().stringValue() + "金币");
            l->setTextColor(hex(m.level().intValue() == 1 ? kLevelOneColor : kHigherLevelColor));
        }
    }
    const std::string vip = m.vippic().stringValue();
    if (auto pic = vipPic()) {
        pic->setHidden(vip.empty());
        if (!vip.empty()) VTExtension::setGameIconWithUrlStr(pic, vip, "");
    }
    if (auto pic = payPic()) {
        const bool shown = m.paypic().count() > 0;
        pic->setHidden(!shown);
        if (shown) {
            auto vipView = vipPic();
            payPicLeft_ = vipView && !vipView->isHidden() ? kPayLeftAfterVip : kPayLeftAlone;
            const ui::Rect anchor = vipView ? vipView->frame() : ui::Rect{};
            ui::Rect f = pic->frame();
            f.origin.x = anchor.origin.x + payPicLeft_ - kPayLeftAlone;
            pic->setFrame(f);
            VTExtension::setGameIconWithUrlStr(pic, m.paypic()["pic"].stringValue(), "");
        }
    }
}

void VTPingCell::showGood() {
    const VTPingModel& m = *model_;
    if (auto l = numberL()) l->setText(m.good().stringValue());
    if (auto icon = goodIcon()) icon->setImage(VTColor::sdkImageNamed(goodImageName(m.isgood())));
    if (auto b = goodBtn()) b->setEnabled(!m.isgood().boolValue());
}

void VTPingCell::doGoodBtnClick() {
    like_.like(model_, goodBtn(), [weak = weakSelf<VTPingCell>(), model = model_](bool) {
        auto self = weak.lock();
        if (self && self->model_ == model) self->showGood();
    });
}

void VTPingCell::goToWebVc() { pingrules::open(myVC(), pingrules::kTitleTitle, pingrules::kTitlePath); }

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
    table->setRowHeight(VTPingCell::kHeight);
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
    tableView()->setFrame({0, top, size.width, inputView()->frame().origin.y - top});
}

void VTPingVC::tableViewDidTriggerHeaderRefresh() { loadComments(true); }

void VTPingVC::tableViewDidTriggerFooterRefresh() { loadComments(false); }

void VTPingVC::loadComments(bool first) {
    auto share = ShareVale::sharedInstance();
    loadPage(first, endpoint::sdkcommentsGet,
             SuRequest::parameters({{"appid", share->appID()},
                                    {"gid", share->gameID()},
                                    {"username", share->userName()},
                                    {"cpsId", share->chanelid()},
                                    {"px", Value(static_cast<long long>(flag_))}}),
             kCommentReply, modelRows<VTPingModel>());
}

void VTPingVC::inputViewDidClickSendButton(VTInputView& bar) {
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void VTPingVC::doCommitWithText(const std::string& text) {
    auto share = ShareVale::sharedInstance();
    // The page stays alive until the reply, which is its only feedback.
    auto self = weakSelf<VTPingVC>().lock();
    SuRequest::postForm(
        endpoint::sdkcommentsCommit,
        {{"gid", share->gameID()},
         {"username", share->userName()},
         {"appid", share->appID()},
         {"content", Value(text)},
         {"cpsId", share->chanelid()}},
        [self](const Value& reply) {
            if (self && self->isViewLoaded()) SuRequest::toast(reply["b"], self->view());
        },
        [self] {
            if (self && self->isViewLoaded()) HOBMessage::showMessage(SuRequest::kServerError, self->view());
        });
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

void VTPingVC::dropdownMenuDidSelectOptionAtIndex(ui::DropdownMenuView&, long index) {
    flag_ = index;
    tableViewDidTriggerHeaderRefresh();
}

}  // namespace channel
