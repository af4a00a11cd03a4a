#pragma once
// The message centre "消息中心" (scene "VTUserMsgVC"): the player's messages, paged, unread
// ones marked with a dot. A tap opens the message's web page and, for an unread message,
// reports it read; once the server confirms, the dot goes and the home page's unread
// badge is lowered through the refresh block.
#include <functional>
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "sdk/channel/usercentre/UserCentrePages.h"

namespace channel {

class VTUserMsgModel {
public:
    // Null when the element is not a dictionary. The key "id" goes to msgId.
    static std::shared_ptr<VTUserMsgModel> modelWithDic(const foundation::Value& dic);
    // Whether the message was read (`status` reads true).
    bool isRead() const { return status_.boolValue(); }

    CHANNEL_REPLY_PROPERTY(msgId, setMsgId)  // kept as received
    CHANNEL_REPLY_PROPERTY(status, setStatus)
    CHANNEL_REPLY_PROPERTY(title, setTitle)
    CHANNEL_REPLY_PROPERTY(content, setContent)
    CHANNEL_REPLY_PROPERTY(addtime, setAddtime)
    CHANNEL_REPLY_PROPERTY(url, setUrl)
};

// One message: icon, title, time, summary and the unread dot.
class VTUserMsgCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTUserMsgCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    const std::shared_ptr<VTUserMsgModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VTUserMsgModel> model);
    void layoutSubviews() override;

    // ---- outlets
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<ui::Label> showL() const { return showL_.lock(); }
    std::shared_ptr<ui::View> pointView() const { return pointView_.lock(); }

private:
    std::shared_ptr<VTUserMsgModel> model_;
    std::weak_ptr<ui::ImageView> iconView_;
    std::weak_ptr<ui::Label> nameL_, timeL_, showL_;
    std::weak_ptr<ui::View> pointView_;
};

class VTUserMsgVC : public VTRefreshViewController, public SuMessagePage {
public:
    UI_CONTROLLER_CLASS(VTUserMsgVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTUserMsgCell";
    static constexpr double kRowHeight = 82;

    void setRefreshBlock(std::function<void()> block) override { refreshBlock_ = std::move(block); }

    void viewDidLoad() override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    // Reports the message read; on the server's yes the row loses its dot.
    void readNewsWithModel(const std::shared_ptr<VTUserMsgModel>& model, const ui::IndexPath& indexPath);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void _initUI();
    void loadMessages(bool first);
    std::shared_ptr<VTUserMsgModel> modelAt(long row) const;

    std::function<void()> refreshBlock_;
};

}  // namespace channel
