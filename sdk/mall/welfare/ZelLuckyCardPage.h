#pragma once
// The lucky card (menu 19), what both skins' pages share: the player's platinum and
// supreme tokens, two large cards that choose the kind, the first two prizes of each kind,
// and for the chosen kind a bar of right guesses in a row (three marks) that ends in the
// kind's top prize. The start button (or a second tap on the chosen card) opens the
// card-flip board with the chosen kind; with neither a token nor a run of that kind it
// opens the token popup instead, whose buys become buy events to the window.
//
// The kind cannot change while the other kind has a run under way (its progress above 0);
// a bind selects the kind of the run under way and always redraws the selection (fill and
// top prize) from the new model. The fill stands for 0 to 3 right guesses.
//
// Events: 0 with {"remarks", "good_id", "money", "title"} for a token package bought in
// the popup; 1 with the model's menu id after each draw reply on the board, and with "19"
// after an online-time claim in the popup.
//
// The skins (ZelJHLuckyCardCell in landscape, ZelJHPorLuckyCardCell in portrait) derive
// from ZelLuckyCardPage over their base cell; they give its frames and pictures as a table
// and show a bound model their own way.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/gifts/ZelFeatureCell.h"
#include "sdk/mall/gifts/ZelPorContentGiftCell.h"
#include "sdk/mall/gifts/ZelRightViewCell.h"

namespace mall {

template <class Skin>
class ZelLuckyCardPage : public Skin {
public:
    using Skin::Skin;

    // The token packages' titles and prices by buy code of the token popup.
    struct TokenPackage {
        const char* title;
        const char* money;
    };
    static TokenPackage tokenPackage(long code);

    // Builds the page's views into the content view, after the skin's own.
    void drawIt() override;
    // Binds the model of the menu; without one nothing changes.
    void binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data,
                          long index) override;

    void buyButtonClick();
    void rulebuttonClick();
    void cardButtonClick(const std::shared_ptr<ui::Button>& card);
    void startButtonClick();
    // Makes the card's kind the chosen one: its frame and pointer, its top prize and fill.
    void setSelectButtons(const std::shared_ptr<ui::Button>& card);
    // Reports the buy of one token package.
    void buyWithListModel(const LFList& package);

    const std::shared_ptr<ZelJHLuckFlopModel>& model() const { return model_; }
    long isChoosebj() const { return isChoosebj_; }
    long isChoosezz() const { return isChoosezz_; }

    const std::shared_ptr<ui::ImageView>& countsBgView() const { return countsBgView_; }
    const std::shared_ptr<ui::Label>& baijinLabel() const { return baijinLabel_; }
    const std::shared_ptr<ui::Label>& zhizunLabel() const { return zhizunLabel_; }
    const std::shared_ptr<ui::ImageView>& addimge() const { return addimge_; }
    const std::shared_ptr<ui::Button>& buyButton() const { return buyButton_; }
    const std::shared_ptr<ui::Button>& ruleBtn() const { return ruleBtn_; }
    const std::shared_ptr<ui::Button>& baijinButton() const { return baijinButton_; }
    const std::shared_ptr<ui::Button>& zhizunButton() const { return zhizunButton_; }
    const std::shared_ptr<ui::ImageView>& baijinChooseImage() const { return baijinChooseImage_; }
    const std::shared_ptr<ui::ImageView>& zhizunChooseImage() const { return zhizunChooseImage_; }
    const std::shared_ptr<ui::ImageView>& baijinpointImage() const { return baijinpointImage_; }
    const std::shared_ptr<ui::ImageView>& zhizunpointImage() const { return zhizunpointImage_; }
    const std::shared_ptr<ui::Button>& startBtn() const { return startBtn_; }
    const std::shared_ptr<ui::ImageView>& giftItemBg() const { return giftItemBg_; }
    const std::shared_ptr<ui::ImageView>& progressBg() const { return progressBg_; }
    const std::shared_ptr<ui::ImageView>& progressImg() const { return progressImg_; }
    const std::shared_ptr<ZelJHPropsButton>& fixBtn() const { return fixBtn_; }

protected:
    // A skin's frames in design units and its scale.
    struct Layout {
        double (*scale)(double);
        ui::Rect countsBg, baijinLabel, zhizunLabel, addimge, buyButton;
        ui::Rect ruleBtn;
        const char* ruleImage;
        ui::Rect baijinButton, baijinChoose, zhizunButton, zhizunChoose;
        ui::Rect startBtn;
        const char* startImage;
        ui::Rect starttips, giftItemBg, progresstips, progressBg;
        ui::Point fixBtn;  // origin of the 38 × 38 top prize
    };
    // The skin's table.
    virtual const Layout& layout() const = 0;
    // The skin's own views, before the page's.
    virtual void drawSkin() {}
    // The skin's own look of a bound model.
    virtual void showModel(const ZelJHLuckFlopModel& model) = 0;

private:
    const LFConfig* config() const;
    const LFCoin* coin() const;
    // The kind's run: right guesses in a row, 0 without a run.
    long bjProgress() const;
    long zzProgress() const;
    void addNudgeAnimations();
    // The token counts in their counters, the strip grown for counts too long for them.
    void showTokenCounts(const ui::Rect& icon);
    void openTokenPopup();
    void report(long type, const std::string& value) const;

    std::shared_ptr<ZelJHLuckFlopModel> model_;
    long isChoosebj_ = 1;
    long isChoosezz_ = 0;
    std::shared_ptr<ui::ImageView> countsBgView_, addimge_, baijinChooseImage_, zhizunChooseImage_,
        baijinpointImage_, zhizunpointImage_, giftItemBg_, progressBg_, progressImg_;
    std::shared_ptr<ui::Label> baijinLabel_, zhizunLabel_, starttips_, progresstips_;
    std::shared_ptr<ui::Button> buyButton_, ruleBtn_, baijinButton_, zhizunButton_, startBtn_;
    std::shared_ptr<ZelJHPropsButton> fixBtn_;
};

extern template class ZelLuckyCardPage<ZelRightViewCell>;
extern template class ZelLuckyCardPage<ZelPorContentGiftCell>;

}  // namespace mall
