#pragma once
// The resource cabinet, the hall's menu 11: up to four offers as entry buttons and, for
// the selected one, a detail panel with its picture, rule, rewards ("立即领取" at once,
// "每日领取" every day) and the buttons of its state (ZelResourceOffer.h). The claim-all
// button claims on "/getprop/infinite" and asks the window to reload; the price button
// asks the window to order the offer (event 7). Every offer waiting for its free
// activation runs a countdown "11-<ID><title>" whose end asks for a reload; only the
// selected offer's countdown shows.
//
// The entry buttons belong to the cell: a cell bound again keeps its selected entry, a
// new cell starts on entry 0. A menu without offers or with more than four shows the
// activity-ended notice instead of the panel, with no entry, price or countdown left to
// see or tap.
//
// ZelResourceCabinetCell (landscape: a 2 x 2 grid, rewards as text lines) and
// ZelPorResourceCabinetCell (portrait: a scrolling list, rewards as tile grids) share
// ZelResourceCabinet over their skin's base cell.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "sdk/mall/core/views/ZelItemStrip.h"
#include "sdk/mall/hall/ZelPorContentMallCell.h"
#include "sdk/mall/hall/ZelPropsRightBaseCell.h"
#include "sdk/mall/hall/ZelResourceBtn.h"
#include "sdk/mall/hall/ZelResourceOffer.h"

namespace mall {

template <class Skin>
class ZelResourceCabinet : public Skin {
public:
    using Skin::Skin;
    static constexpr std::size_t kEntryCount = 4;

    void drawIt() override;
    void binDataWithEventData(const std::string& menuId, const ZelHallCell::ModelCache& data) override;
    void dayGiftImageClick() override { this->claimDayGift(model_); }

    // Selects the button's entry and shows it in the panel.
    void tapResourcePropsView(ZelResourceItemBtn& button);
    // The claim-all button claims; the price button orders.
    void stateBtnClick();

    const std::vector<std::shared_ptr<ZelResourceItemBtn>>& welfarecellArray() const {
        return welfarecellArray_;
    }
    const std::vector<std::shared_ptr<ZelResourceItemBtn>>& timecellArray() const { return timecellArray_; }
    const std::shared_ptr<ui::ImageView>& descBg();
    const std::shared_ptr<ui::ImageView>& propsImg();
    const std::shared_ptr<ui::Label>& propsName();
    const std::shared_ptr<ui::Button>& stateBtn() { return stateViews().stateBtn(); }
    const std::shared_ptr<ui::Button>& disableBtn() { return stateViews().disableBtn(); }
    const std::shared_ptr<ui::Label>& countLabel() { return stateViews().countLabel(); }
    const std::shared_ptr<RPList>& selectmodel() const { return selectmodel_; }
    const std::shared_ptr<ZelResourcesPropsModel>& model() const { return model_; }

protected:
    // ---- what the skins do their own way
    virtual void layoutCabinet() = 0;
    virtual std::shared_ptr<ZelResourceItemBtn> makeEntryButton() = 0;
    virtual void showPanel(bool shown) = 0;
    virtual void willSelect(ZelResourceItemBtn&) {}
    virtual void showRule(const std::string& rule) = 0;
    virtual void showRewards(const RPList& entry) = 0;
    virtual ZelOfferStateViews::Frames stateFrames() = 0;
    virtual ZelOfferStateViews::Look stateLook() const = 0;
    ZelOfferStateViews& stateViews();

private:
    void startCountdown(const std::shared_ptr<ZelResourceItemBtn>& button, const std::string& key);

    std::vector<std::shared_ptr<ZelResourceItemBtn>> welfarecellArray_;
    std::vector<std::shared_ptr<ZelResourceItemBtn>> timecellArray_;
    std::shared_ptr<ui::ImageView> descBg_, propsImg_;
    std::shared_ptr<ui::Label> propsName_;
    std::unique_ptr<ZelOfferStateViews> stateViews_;
    std::shared_ptr<RPList> selectmodel_;
    std::shared_ptr<ZelResourcesPropsModel> model_;
    // The last time each counting entry of the bound list showed, by entry.
    std::map<const RPList*, double> remaining_;
};

extern template class ZelResourceCabinet<ZelPropsRightBaseCell>;
extern template class ZelResourceCabinet<ZelPorContentMallCell>;

class ZelResourceCabinetCell : public ZelResourceCabinet<ZelPropsRightBaseCell> {
public:
    UI_VIEW_CLASS(ZelResourceCabinetCell, ZelResourceCabinet<ZelPropsRightBaseCell>)
    using ZelResourceCabinet::ZelResourceCabinet;

    const std::shared_ptr<ui::Label>& ruleContent();
    const std::shared_ptr<ui::ScrollView>& scrollView();
    const std::shared_ptr<ui::Label>& getnowTitle();
    const std::shared_ptr<ui::Label>& getnowDesc();
    const std::shared_ptr<ui::Label>& getdayTitle();
    const std::shared_ptr<ui::Label>& getdayDesc();

protected:
    void layoutCabinet() override;
    std::shared_ptr<ZelResourceItemBtn> makeEntryButton() override;
    void showPanel(bool shown) override;
    void showRule(const std::string& rule) override;
    void showRewards(const RPList& entry) override;
    ZelOfferStateViews::Frames stateFrames() override;
    ZelOfferStateViews::Look stateLook() const override;

private:
    ZelOfferRewardLabels rewardLabels();

    std::shared_ptr<ui::Label> ruleContent_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Label> getnowTitle_, getnowDesc_, getdayTitle_, getdayDesc_;
};

class ZelPorResourceCabinetCell : public ZelResourceCabinet<ZelPorContentMallCell> {
public:
    UI_VIEW_CLASS(ZelPorResourceCabinetCell, ZelResourceCabinet<ZelPorContentMallCell>)
    using ZelResourceCabinet::ZelResourceCabinet;

    const std::shared_ptr<ui::ImageView>& leftBg();
    const std::shared_ptr<ui::ScrollView>& leftScrollView();
    // The reward grids, three tiles to a line, built where they show.
    const std::shared_ptr<ZelItemStrip>& getnowScrollView();
    const std::shared_ptr<ZelItemStrip>& getdayScrollView();

protected:
    void layoutCabinet() override;
    std::shared_ptr<ZelResourceItemBtn> makeEntryButton() override;
    void showPanel(bool shown) override;
    void willSelect(ZelResourceItemBtn& button) override;
    void showRule(const std::string& rule) override;
    void showRewards(const RPList& entry) override;
    ZelOfferStateViews::Frames stateFrames() override;
    ZelOfferStateViews::Look stateLook() const override;

private:
    std::shared_ptr<ui::ImageView> leftBg_;
    std::shared_ptr<ui::ScrollView> leftScrollView_;
    std::shared_ptr<ZelItemStrip> getnowScrollView_, getdayScrollView_;
};

// Registers both cells with the hall's content tables (menu 11).
void registerResourceCabinet();

}  // namespace mall
