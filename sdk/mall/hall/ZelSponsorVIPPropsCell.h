#pragma once
// The sponsor VIP offers, the hall's menu 14: every offer at once, each on a card with its
// picture, rule, rewards and the buttons of its state (ZelResourceOffer.h). A card's
// claim-all button claims on "/getprop/supportpower", its price button asks the window to
// order the offer (event 7), and an offer waiting for its free activation runs the
// countdown "14-<ID><title>" on its card; a claim or a countdown's end asks the window to
// reload the menu.
//
// Landscape: ZelSponsorVIPPropsCell shows the first four offers as ZelSponsorItemsView
// cards side by side. Portrait: ZelPorSponsorVIPPropsCell shows every offer as a
// ZelPorSponsorItemsCell row of its table. Cards and rows share ZelSponsorCard; the cells
// share ZelSponsorVIP, which gives each card its three blocks (holding the cell weakly).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "sdk/mall/hall/ZelPorContentMallCell.h"
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"
#include "sdk/mall/hall/ZelResourceOffer.h"

namespace mall {

// One offer's card over a plain view (landscape) or a table row (portrait).
template <class Base>
class ZelSponsorCard : public Base {
public:
    using Base::Base;
    using EntryBlock = std::function<void(const std::shared_ptr<RPList>& entry)>;
    // The end (platform clock) an earlier fill set for the offer's countdown, or none when
    // this is its first, which then records `fresh` as its end.
    using CountdownEndBlock = std::function<std::optional<double>(const RPList& entry, double fresh)>;

    // Claim and buy: the offer's state decides which the state button does.
    void stateBtnClick();

    const std::shared_ptr<RPList>& model() const { return model_; }
    const ZelPropsEventHandler& eventHandlerBlock() const { return eventHandlerBlock_; }
    void setEventHandlerBlock(ZelPropsEventHandler block) { eventHandlerBlock_ = std::move(block); }
    void setEventpropsBlock(EntryBlock block) { eventpropsBlock_ = std::move(block); }
    void setEventbuypropsBlock(EntryBlock block) { eventbuypropsBlock_ = std::move(block); }
    void setCountdownEndBlock(CountdownEndBlock block) { countdownEndBlock_ = std::move(block); }
    // The offer's countdown key among the offers shown with it (none: its own key).
    void setCountdownKeyBlock(std::function<std::string(const RPList& entry)> block) {
        countdownKeyBlock_ = std::move(block);
    }

    const std::shared_ptr<ui::ImageView>& descBg();
    const std::shared_ptr<ui::ImageView>& propsImg();
    const std::shared_ptr<ui::Label>& propsName();
    const std::shared_ptr<ui::Label>& ruleContent();
    const std::shared_ptr<ui::ScrollView>& scrollView();
    const std::shared_ptr<ui::Label>& getnowTitle();
    const std::shared_ptr<ui::Label>& getnowDesc();
    const std::shared_ptr<ui::Label>& getdayTitle();
    const std::shared_ptr<ui::Label>& getdayDesc();
    const std::shared_ptr<ui::Button>& stateBtn() { return stateViews().stateBtn(); }
    const std::shared_ptr<ui::Button>& disableBtn() { return stateViews().disableBtn(); }
    const std::shared_ptr<ui::Label>& countLabel() { return stateViews().countLabel(); }

protected:
    virtual double scale(double x) const = 0;
    virtual bool isPortrait() const = 0;
    // The scroll view's content width once the daily rewards are shown.
    virtual double rewardContentWidth() const = 0;
    virtual ZelOfferStateViews::Frames stateFrames() = 0;
    // The room the offer's rule may take, in its parent's coordinates: the width of its
    // place and the height between the title and the picture.
    virtual ui::Rect ruleBand() = 0;
    ui::Rect scaledRect(double x, double y, double w, double h) const {
        return {scale(x), scale(y), scale(w), scale(h)};
    }
    ZelOfferStateViews& stateViews();
    // The reward headings and texts in the scroll view, and the state views on the card.
    void layoutRewardsAndState();
    // Shows the offer: texts, countdown, rewards and state.
    void fill(std::shared_ptr<RPList> entry);

private:
    void showRewards(const RPList& entry);
    // Lays the rule out whole in its band: wrapped to lines, its font smaller only when the
    // lines do not fit the band at the full size.
    void fitRule();

    std::shared_ptr<RPList> model_;
    ZelPropsEventHandler eventHandlerBlock_;
    EntryBlock eventpropsBlock_, eventbuypropsBlock_;
    CountdownEndBlock countdownEndBlock_;
    std::function<std::string(const RPList&)> countdownKeyBlock_;
    std::shared_ptr<ui::ImageView> descBg_, propsImg_;
    std::shared_ptr<ui::Label> propsName_, ruleContent_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Label> getnowTitle_, getnowDesc_, getdayTitle_, getdayDesc_;
    std::unique_ptr<ZelOfferStateViews> stateViews_;
};

extern template class ZelSponsorCard<ui::View>;
extern template class ZelSponsorCard<ui::TableViewCell>;

// A landscape card, 108 x 226 design units.
class ZelSponsorItemsView : public ZelSponsorCard<ui::View> {
public:
    UI_VIEW_CLASS(ZelSponsorItemsView, ZelSponsorCard<ui::View>)
    using ZelSponsorCard::ZelSponsorCard;

    void setModel(std::shared_ptr<RPList> entry) { fill(std::move(entry)); }

protected:
    double scale(double x) const override;
    bool isPortrait() const override { return false; }
    double rewardContentWidth() const override;
    ZelOfferStateViews::Frames stateFrames() override;
    ui::Rect ruleBand() override;

private:
    void didInit();
    void drawIt();
};

// A portrait row, 296 x 120 design units.
class ZelPorSponsorItemsCell : public ZelSponsorCard<ui::TableViewCell> {
public:
    UI_VIEW_CLASS(ZelPorSponsorItemsCell, ZelSponsorCard<ui::TableViewCell>)
    using ZelSponsorCard::ZelSponsorCard;

    void bindWithModel(std::shared_ptr<RPList> entry) { fill(std::move(entry)); }

    const std::shared_ptr<ui::ImageView>& propsImgBg();
    const std::shared_ptr<ui::ImageView>& propsNameBg();

protected:
    double scale(double x) const override;
    bool isPortrait() const override { return true; }
    double rewardContentWidth() const override;
    ZelOfferStateViews::Frames stateFrames() override;
    ui::Rect ruleBand() override;

private:
    void didInit();
    void drawIt();

    std::shared_ptr<ui::ImageView> propsImgBg_, propsNameBg_;
};

// What both cells share: the model, the cards' blocks and the daily gift.
template <class Skin>
class ZelSponsorVIP : public Skin {
public:
    using Skin::Skin;

    void dayGiftImageClick() override { this->claimDayGift(model_); }
    const std::shared_ptr<ZelResourcesPropsModel>& model() const { return model_; }

protected:
    // Takes menu 14's model (none when it is missing) and shows its daily gift; false for
    // any other menu id.
    bool takeModel(const std::string& menuId, const ZelHallCell::ModelCache& data);
    // The offers to show; empty without a model.
    const std::vector<std::shared_ptr<RPList>>& offers() const;
    // Gives the card its claim, buy and countdown-end blocks.
    template <class Card>
    void wire(Card& card);

private:
    void claim(const std::shared_ptr<RPList>& entry);
    std::string menuId() const;

    std::shared_ptr<ZelResourcesPropsModel> model_;
    // The end of each waiting offer's countdown of the model bound last, on the platform
    // clock: a card filled again with the same offer (a portrait row scrolled back into
    // view) goes on toward it instead of starting over from the time the data gave.
    std::map<const RPList*, double> countdownEnds_;
    // The countdown key of each offer of the model (offerCountdownKeys).
    std::map<const RPList*, std::string> countdownKeys_;
};

extern template class ZelSponsorVIP<ZelPropsRightBaseCell>;
extern template class ZelSponsorVIP<ZelPorContentMallCell>;

class ZelSponsorVIPPropsCell : public ZelSponsorVIP<ZelPropsRightBaseCell> {
public:
    UI_VIEW_CLASS(ZelSponsorVIPPropsCell, ZelSponsorVIP<ZelPropsRightBaseCell>)
    using ZelSponsorVIP::ZelSponsorVIP;
    static constexpr std::size_t kCardCount = 4;

    void drawIt() override;
    void binDataWithEventData(const std::string& menuId, const ZelHallCell::ModelCache& data) override;

    const std::vector<std::shared_ptr<ZelSponsorItemsView>>& welfarecellArray() const {
        return welfarecellArray_;
    }
    const std::shared_ptr<ui::ScrollView>& scrollView();
    const std::shared_ptr<ui::Label>& ruleContent();

private:
    std::vector<std::shared_ptr<ZelSponsorItemsView>> welfarecellArray_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Label> ruleContent_;
};

class ZelPorSponsorVIPPropsCell : public ZelSponsorVIP<ZelPorContentMallCell>,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(ZelPorSponsorVIPPropsCell, ZelSponsorVIP<ZelPorContentMallCell>)
    using ZelSponsorVIP::ZelSponsorVIP;

    void drawIt() override;
    void binDataWithEventData(const std::string& menuId, const ZelHallCell::ModelCache& data) override;

    const std::vector<std::shared_ptr<RPList>>& welfarecellArray() const { return welfarecellArray_; }
    const std::shared_ptr<ui::TableView>& tableView();

    long numberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(welfarecellArray_.size());
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    std::vector<std::shared_ptr<RPList>> welfarecellArray_;
    std::shared_ptr<ui::TableView> tableView_;
};

// Registers both cells with the hall's content tables (menu 14).
void registerSponsorVIP();

}  // namespace mall
