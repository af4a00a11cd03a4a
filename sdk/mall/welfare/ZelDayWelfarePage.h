#pragma once
// The day welfare (menu 9), what both skins' pages share: the player's coin balance, the
// sign-in row of four milestones (three days and the luxury gift, ZelDayChildBtn) over a
// progress bar, and a panel with two tabs: the recommended games ("/shop/index") and the
// coin shop ("/shop/gift", one ZelJHShopGiftCoinCell per gift); a rule button opens the
// coin rules. The menu's daily gift always shows claimed and takes no taps here.
//
// Every binding of menu 9 asks again for the balance and milestones ("/shop/coins") and
// both lists; the lists empty at once (their views reload empty) and fill when their
// replies come. A balance reply with exactly four milestones sets each one's state, and
// the milestones set the bar; with any other count only the balance changes. Failed
// requests change nothing.
//
// A milestone that can be taken now signs in ("/shop/signin") or, the luxury gift, claims
// it ("/shop/loopgift"): "签到成功" or "领取成功", then event 1 with the model's menu id.
// Any other milestone shows its description in a prop tip for 3 s: on the page in
// landscape, over the open portrait gift centre in portrait (none without one). A coin-shop
// row's exchange opens the exchange popup for that row's gift; a confirmed exchange
// ("/shop/exchange") that succeeds closes the popup, shows "兑换成功" and sends event 1
// with "9"; a refusal leaves the popup open.
//
// The skins (ZelDayWelfareCell in landscape and ZelPorDayWelfareCell in portrait, both in
// ZelDayWelfareCell.h) derive from ZelDayWelfarePage over their base cell; they give its
// frames and pictures and show the model's texts their own way. Replies hold the cell
// weakly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"
#include "sdk/mall/welfare/ZelDayChildBtn.h"

namespace mall {

template <class Skin>
class ZelDayWelfarePage : public Skin,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public ui::CollectionViewDataSource {
public:
    using Skin::Skin;

    static constexpr const char* kMenuId = "9";
    static constexpr const char* kTitle = "泽鹿商城";
    static constexpr const char* kSignedIn = "签到成功";
    static constexpr const char* kClaimed = "领取成功";
    static constexpr const char* kExchanged = "兑换成功";
    // The coin rules of the rule popup.
    static constexpr const char* kRuleText =
        "1、每个账号都能兑换泽鹿币，泽鹿币只在此页面泽鹿商城兑换相等价值道具；\n"
        " 2、可以兑换我们公司旗下的任意一款游戏的泽鹿商城，包括本游戏；\n"
        " 3、活动最终解释权归本公司所有。";
    // The first milestone's tag; the luxury gift's is kFirstTag + 3.
    static constexpr long kFirstTag = 10;

    // Builds the page's views into the content view, after the skin's own.
    void drawIt() override;
    // Binds menu 9: takes its model, has the skin show its texts and sends the page's
    // three requests; another menu only shows the daily gift claimed.
    void binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data,
                          long index) override;

    // A milestone's tap: signs in, claims the luxury gift or shows the milestone's tip.
    void subBtnClick(const std::shared_ptr<ZelDayChildBtn>& sender);
    // A tab's tap: shows its list and draws the tabs with it selected.
    void recordBtnClick(const ui::Button& sender);
    void voucherRuleClick();
    // Opens the exchange popup for the gift.
    void exchangeGift(const std::shared_ptr<ZelJHShopGiftModel>& gift);

    const std::shared_ptr<ZelJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<ZelJHVoucherListModel>>& listArray() const { return listArray_; }
    const std::vector<std::shared_ptr<ZelJHShopGiftModel>>& shopListArray() const { return shopListArray_; }
    const std::vector<std::shared_ptr<ZelDayChildBtn>>& numsArray() const { return numsArray_; }
    const std::shared_ptr<ui::ImageView>& coinBg() const { return coinBg_; }
    const std::shared_ptr<ui::ImageView>& coinBgLogo() const { return coinBgLogo_; }
    const std::shared_ptr<ui::Label>& coinLabel() const { return coinLabel_; }
    const std::shared_ptr<ui::Button>& ruleBtn() const { return ruleBtn_; }
    const std::shared_ptr<ui::ImageView>& progressBg() const { return progressBg_; }
    const std::shared_ptr<ui::ImageView>& progressImg() const { return progressImg_; }
    const std::shared_ptr<ui::Button>& recordBtn() const { return recordBtn_; }
    const std::shared_ptr<ui::Button>& shopBtn() const { return shopBtn_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    // Landscape only (null in portrait): the panel, its top strip and the tabs' titles.
    const std::shared_ptr<ui::ImageView>& shopBg() const { return shopBg_; }
    const std::shared_ptr<ui::ImageView>& shoptopBg() const { return shoptopBg_; }
    const std::shared_ptr<ui::ImageView>& recoTitleBg() const { return recoTitleBg_; }
    const std::shared_ptr<ui::ImageView>& shopTitleBg() const { return shopTitleBg_; }
    // Portrait only (null in landscape): the panel.
    const std::shared_ptr<ui::ImageView>& voucherBg() const { return voucherBg_; }

    long numberOfRowsInSection(ui::TableView&, long) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    long numberOfItemsInSection(ui::CollectionView&, long) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override;

protected:
    // The tabs' frames and pictures (design units) with one of them selected.
    struct Tabs {
        ui::Rect record;
        const char* recordImage;
        ui::Rect shop;
        const char* shopImage;
    };
    // A skin's frames in design units and its scale.
    struct Layout {
        double (*scale)(double);
        bool portrait;
        ui::Rect coinBg, coinBgLogo, ruleBtn, progressBg;
        ui::Point firstMilestone;  // the milestones stand 82 apart
        ui::Rect panel;            // landscape shopBg, portrait voucherBg
        const char* panelImage;
        ui::Rect tableView, collectionView;  // in the panel
        double listSpacing;
        Tabs recordSelected, shopSelected;
    };
    // The skin's table.
    virtual const Layout& layout() const = 0;
    // The skin's texts of the model.
    virtual void showTexts(const ZelJHPropsModel& model) = 0;
    // The host of the milestones' tips; null for none.
    virtual std::shared_ptr<ui::View> tipHost() = 0;
    // The rules text in red at the font size (design units) in the frame's origin and
    // width; its height is the text's, rounded up, plus 5 points.
    void showRuleText(const std::string& text, const ui::Rect& frame, double fontSize);

private:
    void selectTab(bool shop);
    void showBalance(const foundation::Value& data);
    void showTip(const ZelDayChildBtn& sender);
    void report(const std::string& value) const;
    ui::Rect scaled(const ui::Rect& r) const;

    // Counts the page's bindings; a voucher list answer fills the list only for the last.
    unsigned long bindings_ = 0;
    std::shared_ptr<ZelJHPropsModel> model_;
    std::vector<std::shared_ptr<ZelJHVoucherListModel>> listArray_;
    std::vector<std::shared_ptr<ZelJHShopGiftModel>> shopListArray_;
    std::vector<std::shared_ptr<ZelDayChildBtn>> numsArray_;
    std::shared_ptr<ui::ImageView> coinBg_, coinBgLogo_, progressBg_, progressImg_, shopBg_, shoptopBg_, recoTitleBg_,
        shopTitleBg_, voucherBg_;
    std::shared_ptr<ui::Label> coinLabel_;
    std::shared_ptr<ui::Button> ruleBtn_, recordBtn_, shopBtn_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::TableView> tableView_;
};

extern template class ZelDayWelfarePage<ZelRightViewCell>;
extern template class ZelDayWelfarePage<ZelPorContentGiftCell>;

}  // namespace mall
