#pragma once
// The game's comment list (scene "VTPingVC", page "评论" of the strategy tab): the players'
// comments by time or by popularity, paged from the channel server, with likes, the reward
// ribbon and the VIP and pay-title badges; the input bar at the bottom posts a new comment,
// the banner and a pay-title badge open the rule pages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/DropdownMenuView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/channel/community/VTInputView.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"

namespace channel {

// One comment of the server's lists; the list row and an opened detail page share it.
class VTPingModel {
public:
    // Null when the element is not a dictionary.
    static std::shared_ptr<VTPingModel> modelWithDic(const foundation::Value& dic);

    CHANNEL_REPLY_PROPERTY(Id, setId)
    CHANNEL_REPLY_PROPERTY(full_name, setFull_name)
    CHANNEL_REPLY_PROPERTY(content, setContent)
    CHANNEL_REPLY_PROPERTY(createtime, setCreatetime)
    CHANNEL_REPLY_PROPERTY(avatar, setAvatar)
    CHANNEL_REPLY_PROPERTY(number_reply, setNumber_reply)
    CHANNEL_REPLY_PROPERTY(good, setGood)
    CHANNEL_REPLY_PROPERTY(isgood, setIsgood)
    CHANNEL_REPLY_PROPERTY(level, setLevel)
    CHANNEL_REPLY_PROPERTY(goldcoin, setGoldcoin)
    CHANNEL_REPLY_PROPERTY(vippic, setVippic)
    CHANNEL_REPLY_PROPERTY(paypic, setPaypic)
    CHANNEL_REPLY_PROPERTY(plpic, setPlpic)

public:
    // A like of this comment is on its way (from its list row or its detail page).
    bool liking() const { return liking_; }
    void setLiking(bool liking) { liking_ = liking; }

    // The comment's height as the detail page's header: its text at the screen's width − 32
    // in the 13-point system font (an empty text counting one line) + 147.5, measured once.
    double headH();

private:
    double headH_ = 0;
    bool liking_ = false;
};

// Rule pages of the comments, opened in the user centre's web page.
namespace pingrules {
inline constexpr const char* kCommentTitle = "评论规则";
inline constexpr const char* kCommentPath = "Agreement/yz";
inline constexpr const char* kTitleTitle = "用户头衔等级说明";
inline constexpr const char* kTitlePath = "Agreement/tx";
void open(const std::shared_ptr<ui::ViewController>& from, const char* title, const char* path);
// Where the comment lists keep their rows and page numbers.
extern const VTRefreshViewController::PageReplyKeys kListKeys;
// The parameters every comment request starts with, then the request's own.
foundation::Value listParameters(const char* key, foundation::Value value);
// Posts a comment (no pid) or a reply to the comment `pid`; the server's message is the
// page's only feedback. The page is kept until the reply.
void commit(const std::shared_ptr<ui::ViewController>& page, const std::string& text, const foundation::Value& pid);
}  // namespace pingrules

// The like of a comment (the list cell and the detail page's header): one request at a
// time for a comment, wherever it shows; a granted like marks the model liked and counts it.
class PingLike {
public:
    // Posted, with the model as its object, when a like's answer (or its failure) is in the
    // model: every view that shows the comment shows its like state again.
    static constexpr const char* kAnsweredNotification = "channel.PingLikeAnswered";
    // Sends the like unless the comment is liked or a like of it runs.
    void like(const std::shared_ptr<VTPingModel>& model, const std::shared_ptr<ui::Button>& button);
};

// The views that show one comment (a list row, the detail page's header, a reply) and
// the rules that fill them; a reply has no like button and no ribbon.
struct PingFace {
    static constexpr const char* kLevelOneColor = "#6137E7";
    static constexpr const char* kHigherLevelColor = "#e6a04d";
    static constexpr double kPayLeftAlone = 5;
    static constexpr double kPayLeftAfterVip = 60;

    // Builds the views in the container at the width; `full` adds the like and the ribbon.
    // `onPay` runs on a tap on the pay-title badge, `onGood` on the like button.
    static PingFace build(ui::View& container, double width, bool full, std::function<void()> onPay,
                          std::function<void()> onGood);
    void fill(const VTPingModel& m);
    void showGood(const VTPingModel& m);
    // The height the comment takes at the width: its whole text, then the like row.
    double heightFor(double width) const;
    // Lays the views out at the width for their text (right-hand views at the right edge).
    void layout(double width);

    // The ribbon image's name for a level, empty below level 1: the level's own, else the
    // nearest lower level's that the bundle has (levels above kHighestGoldLevel are looked
    // for from there).
    static std::string goldImageName(const foundation::Value& level);
    static constexpr int kHighestGoldLevel = 16;
    // Whether the player liked the comment: the boolean value of its "isgood".
    static bool liked(const foundation::Value& isgood);
    // The like image's name: "vt_tab_ping_good1.png" when liked, else the one of 0.
    static std::string goodImageName(const foundation::Value& isgood);

    std::weak_ptr<ui::View> goldView;
    std::weak_ptr<ui::ImageView> iconView, goodIcon, goldPicView, vipPic, payPic;
    std::weak_ptr<ui::Label> nameL, timeL, showL, numberL, goldL;
    std::weak_ptr<ui::Button> goodBtn;
    bool full = false;
    // The pay-title badge's leading distance.
    double payPicLeft = kPayLeftAlone;
};

// What the list row and the detail page's header share: the model, the page that pushes
// the rule page, the like and the face.
template <class Base>
class PingView : public Base {
public:
    using Base::Base;
    ~PingView() override { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
    const std::shared_ptr<VTPingModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VTPingModel> model) {
        model_ = std::move(model);
        if (model_) face_.fill(*model_);
    }
    std::shared_ptr<ui::ViewController> myVC() const { return myVC_.lock(); }
    void setMyVC(std::weak_ptr<ui::ViewController> vc) { myVC_ = std::move(vc); }
    void goToWebVc() { pingrules::open(myVC(), pingrules::kTitleTitle, pingrules::kTitlePath); }

    std::shared_ptr<ui::ImageView> iconView() const { return face_.iconView.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return face_.nameL.lock(); }
    std::shared_ptr<ui::Label> timeL() const { return face_.timeL.lock(); }
    std::shared_ptr<ui::Label> showL() const { return face_.showL.lock(); }
    std::shared_ptr<ui::ImageView> vipPic() const { return face_.vipPic.lock(); }
    std::shared_ptr<ui::ImageView> payPic() const { return face_.payPic.lock(); }
    double payPicLeft() const { return face_.payPicLeft; }

protected:
    // Sends the like of the model; the face shows it once granted.
    void like() {
        like_.like(model_, face_.goodBtn.lock());
    }
    // The like's answer shows in every view of the comment (not in a cell reused for another
    // comment meanwhile, whose like button stays that comment's).
    void likeAnswered(const foundation::Notification& n) {
        if (model_ && model_.get() == n.object) face_.showGood(*model_);
    }
    void buildFace(ui::View& container, double width, bool full);

    std::shared_ptr<VTPingModel> model_;
    std::weak_ptr<ui::ViewController> myVC_;
    PingLike like_;
    PingFace face_;
};

class VTPingCell : public PingView<ui::TableViewCell> {
public:
    UI_VIEW_CLASS(VTPingCell, ui::TableViewCell)
    using PingView<ui::TableViewCell>::PingView;
    static ui::ViewPtr makeNib();

    static constexpr double kHeight = 150;
    // The most lines of comment a row of the list shows (a row stays within a screen).
    static constexpr int kMaxTextLines = 16;
    static constexpr const char* kLevelOneColor = PingFace::kLevelOneColor;
    static constexpr const char* kHigherLevelColor = PingFace::kHigherLevelColor;
    static constexpr double kPayLeftAlone = PingFace::kPayLeftAlone;
    static constexpr double kPayLeftAfterVip = PingFace::kPayLeftAfterVip;

    void doGoodBtnClick() { like(); }
    void layoutSubviews() override;
    // As tall as the comment's text needs, up to kMaxTextLines lines (the list's rows size
    // themselves).
    ui::Size sizeThatFits(ui::Size size) const override;

    static std::string goldImageName(const foundation::Value& level) { return PingFace::goldImageName(level); }
    static std::string goodImageName(const foundation::Value& isgood) { return PingFace::goodImageName(isgood); }

    std::shared_ptr<ui::View> bgView() const { return bgView_.lock(); }
    std::shared_ptr<ui::Button> goodBtn() const { return face_.goodBtn.lock(); }
    std::shared_ptr<ui::Label> numberL() const { return face_.numberL.lock(); }
    std::shared_ptr<ui::ImageView> goodIcon() const { return face_.goodIcon.lock(); }
    std::shared_ptr<ui::View> goldView() const { return face_.goldView.lock(); }
    std::shared_ptr<ui::Label> goldL() const { return face_.goldL.lock(); }
    std::shared_ptr<ui::ImageView> goldPicView() const { return face_.goldPicView.lock(); }

private:
    std::weak_ptr<ui::View> bgView_;
};

class VTPingVC : public VTRefreshViewController,
                 public VTInputViewDelegate,
                 public ui::DropdownMenuDataSource,
                 public ui::DropdownMenuDelegate {
public:
    UI_CONTROLLER_CLASS(VTPingVC, VTRefreshViewController)

    static constexpr const char* kCellId = "VTPingCell";
    static constexpr const char* kTitle = "游戏点评";

    const std::shared_ptr<VTInputView>& inputView();
    const std::shared_ptr<ui::ImageView>& picView();
    const std::shared_ptr<ui::View>& topView();
    const std::shared_ptr<ui::DropdownMenuView>& menu();
    const std::vector<std::string>& menuArr() const { return menuArr_; }
    // The sort order sent as "px": 0 by time, 1 by popularity.
    std::int64_t flag() const { return flag_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

    void inputViewDidClickSendButton(VTInputView& view) override;
    void doCommitWithText(const std::string& text);
    void goToRoleVC();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // Opens the comment's detail page.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    long numberOfOptionsInDropdownMenu(ui::DropdownMenuView& menu) override;
    std::string titleForOptionAtIndex(ui::DropdownMenuView& menu, long index) override;
    void dropdownMenuDidSelectOptionAtIndex(ui::DropdownMenuView& menu, long index) override;

private:
    void _initUI();
    void loadComments(bool first);

    std::shared_ptr<VTInputView> inputView_;
    std::shared_ptr<ui::ImageView> picView_;
    std::shared_ptr<ui::View> topView_;
    // The banner and the sort band as the list's header, on a page too short for them to
    // stand above it; made on first use.
    std::shared_ptr<ui::View> listHead_;
    std::shared_ptr<ui::DropdownMenuView> menu_;
    std::vector<std::string> menuArr_;
    std::int64_t flag_ = 1;
};

}  // namespace channel
