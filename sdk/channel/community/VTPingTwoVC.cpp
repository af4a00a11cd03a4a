#include "sdk/channel/community/VTPingTwoVC.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ui/ViewExtension.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kWidth = 375;

// A device with a home indicator: the key window keeps a bottom safe area.
bool notched() {
    auto window = ui::Application::shared().keyWindow();
    return window && window->safeAreaInsets().bottom > 0;
}

}  // namespace

ui::ViewPtr VTPingTwoHead::makeNib() {
    auto head = ui::make<VTPingTwoHead>(ui::Rect{0, 0, kWidth, 150});
    head->setBackgroundColor(ui::Color::whiteColor());
    head->buildFace(*head, kWidth, true);
    return head;
}

ui::ViewPtr VTPingTwoCell::makeNib() {
    auto cell = ui::make<VTPingTwoCell>(ui::TableViewCellStyle::Default, VTPingTwoVC::kCellId);
    cell->setFrame({0, 0, kWidth, kHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->buildFace(*cell->contentView(), kWidth, false);
    return cell;
}

const std::shared_ptr<VTPingTwoHead>& VTPingTwoVC::headView() {
    if (!headView_) {
        headView_ = Extension::ViewFromXib<VTPingTwoHead>("VTPingTwoHead");
        if (!headView_) headView_ = std::static_pointer_cast<VTPingTwoHead>(VTPingTwoHead::makeNib());
        headView_->setFrame(
            {0, 0, view()->bounds().size.width, headModel_ ? headModel_->headH() : 0});
        headView_->setModel(headModel_);
        headView_->setMyVC(weakSelf<VTPingTwoVC>());
    }
    return headView_;
}

const std::shared_ptr<VTInputView>& VTPingTwoVC::inputView() {
    if (!inputView_) {
        inputView_ = ui::make<VTInputView>();
        inputView_->setDelegate(std::weak_ptr<VTInputViewDelegate>(weakSelf<VTPingTwoVC>().lock()));
    }
    return inputView_;
}

void VTPingTwoVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    navTitleL()->setText(kTitle);
    navTitleL()->sizeToFit();
    auto& table = tableView();
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(ui::TableViewAutomaticDimension);
    table->setEstimatedRowHeight(VTPingTwoCell::kHeight);
    tableViewDidTriggerHeaderRefresh();
    view()->addSubview(inputView());
}

void VTPingTwoVC::viewDidAppear(bool animated) {
    VTRefreshViewController::viewDidAppear(animated);
    const ui::Size size = view()->bounds().size;
    const bool notch = notched();
    const double h = inputView()->heightThatFits();
    inputView()->setFrame({0, size.height - h - (notch ? 34 : 0), size.width, h});
    const double top = notch ? 88 : 64;
    tableView()->setFrame({0, top, size.width, inputView()->frame().origin.y - top});
    tableView()->setTableHeaderView(headView());
}

void VTPingTwoVC::tableViewDidTriggerHeaderRefresh() { loadReplies(true); }

void VTPingTwoVC::tableViewDidTriggerFooterRefresh() { loadReplies(false); }

void VTPingTwoVC::loadReplies(bool first) {
    loadPage(first, endpoint::sdkcommentsListscomments,
             pingrules::listParameters("comments_id", headModel_ ? headModel_->Id() : Value()), pingrules::kListKeys,
             modelRows<VTPingModel>());
}

void VTPingTwoVC::inputViewDidClickSendButton(VTInputView& bar) {
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void VTPingTwoVC::doCommitWithText(const std::string& text) {
    pingrules::commit(weakSelf<VTPingTwoVC>().lock(), text, headModel_ ? headModel_->Id() : Value());
}

long VTPingTwoVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTPingTwoVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    const auto* row = rowAt<std::shared_ptr<VTPingModel>>(indexPath.row);
    if (auto reply = std::dynamic_pointer_cast<VTPingTwoCell>(cell); reply && row) {
        reply->setModel(*row);
        reply->setMyVC(weakSelf<VTPingTwoVC>());
    }
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

}  // namespace channel
