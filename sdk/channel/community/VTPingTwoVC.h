#pragma once
// A comment's detail page, pushed from the comment list: the comment as the table's header
// with its like, ribbon and badges, its replies paged below, and the input bar, whose text
// is posted as a reply to the shown comment.
#include <memory>

#include "sdk/channel/community/VTPingVC.h"

namespace channel {

class VTPingTwoHead : public PingView<ui::View> {
public:
    UI_VIEW_CLASS(VTPingTwoHead, ui::View)
    using PingView<ui::View>::PingView;
    static ui::ViewPtr makeNib();

    void doGoodBtnClick() { like(); }
    std::shared_ptr<ui::Button> goodBtn() const { return face_.goodBtn.lock(); }
    std::shared_ptr<ui::Label> goodL() const { return face_.numberL.lock(); }
    std::shared_ptr<ui::ImageView> goodPic() const { return face_.goodIcon.lock(); }
    std::shared_ptr<ui::View> goldView() const { return face_.goldView.lock(); }
    // The comment's whole text at the header's width.
    void layoutSubviews() override {
        ui::View::layoutSubviews();
        face_.layout(bounds().size.width);
    }
};

class VTPingTwoCell : public PingView<ui::TableViewCell> {
public:
    UI_VIEW_CLASS(VTPingTwoCell, ui::TableViewCell)
    using PingView<ui::TableViewCell>::PingView;
    static ui::ViewPtr makeNib();
    static constexpr double kHeight = 110;
    // A reply's whole text at the row's width; the rows size themselves by it.
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        face_.layout(contentView()->bounds().size.width);
    }
    ui::Size sizeThatFits(ui::Size size) const override { return {size.width, face_.heightFor(size.width)}; }
};

class VTPingTwoVC : public VTRefreshViewController, public VTInputViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTPingTwoVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTPingTwoCell";
    static constexpr const char* kTitle = "评论";

    const std::shared_ptr<VTPingModel>& headModel() const { return headModel_; }
    void setHeadModel(std::shared_ptr<VTPingModel> model) { headModel_ = std::move(model); }
    const std::shared_ptr<VTPingTwoHead>& headView();
    const std::shared_ptr<VTInputView>& inputView();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    void inputViewDidClickSendButton(VTInputView& view) override;
    void doCommitWithText(const std::string& text);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

private:
    void loadReplies(bool first);

    std::shared_ptr<VTPingModel> headModel_;
    std::shared_ptr<VTPingTwoHead> headView_;
    std::shared_ptr<VTInputView> inputView_;
};

}  // namespace channel
