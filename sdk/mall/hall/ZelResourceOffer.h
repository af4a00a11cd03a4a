#pragma once
// What the two offer features of the resource hall share: the resource cabinet (menu 11)
// and the sponsor VIP offers (menu 14). An offer (an RPList entry) is activated by paying
// or, once its waiting time has run out, for free; an activated or bought offer hands out
// its daily rewards through a claim-all button:
//
//   not activated (price and "免费激活" buttons, a countdown while free_times > 0)
//     -> activated or bought -> claim waiting ("一键领取") -> claimed today ("已领取")
//
// ZelOfferStateViews holds one offer's three state views (the price or claim button, the
// display-only button and the countdown label) and shows a state at the frames its
// feature gives.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "sdk/mall/core/models/ResourceHallModels.h"

namespace mall {

enum class ZelOfferState { ClaimedToday, ClaimWaiting, NotActivated, WaitingForFree };

// The offer's state; it waits for the free activation only while that counts down.
ZelOfferState offerState(const RPList& entry);
// Whether the offer's free activation counts down: neither activated nor bought (both 0),
// with seconds left.
bool offerCountsDown(const RPList& entry);
// The countdown key of the offer in the menu: the menu id, "-", the offer's ID and title.
std::string offerCountdownKey(const std::string& menuId, const RPList& entry);
// The countdown keys of a list's offers, in its order: an offer whose key an earlier one of
// the list has (one ID and title, or the two run together alike) adds "#1", "#2"..., so
// that each counts down, and is cancelled, on its own.
std::vector<std::string> offerCountdownKeys(const std::string& menuId,
                                            const std::vector<std::shared_ptr<RPList>>& list);
// "%d天%d时%d分" of the remaining seconds.
std::string offerCountdownText(double remaining);
// Lines a reward list shows at most, a longer one ending with "…": what its scrolling panel
// takes, however many rewards (or however long their names) an offer sends.
constexpr int kOfferRewardLines = 100;
// One "name * amount" line per reward, joined by "\n": the rewards the lines can show, and
// one more when the list goes on (so it shows that it does).
std::string offerRewardLines(const std::vector<std::shared_ptr<Items>>& rewards);
// The height of a reward list in the label's font laid out at the width, on
// kOfferRewardLines lines at most, rounded up, plus one point.
double offerRewardHeight(const ui::Label& label, const std::string& lines, double width);

// The reward headings ("立即领取", "每日领取") and lists of an offer's scrolling panel.
struct ZelOfferRewardLabels {
    std::shared_ptr<ui::Label> nowTitle;
    std::shared_ptr<ui::Label> nowDesc;
    std::shared_ptr<ui::Label> dayTitle;
    std::shared_ptr<ui::Label> dayDesc;
};
// A reward heading (brown, one line) and a reward list (lighter, kOfferRewardLines lines at
// most), their font size in points.
std::shared_ptr<ui::Label> offerRewardHeading(double pointSize);
std::shared_ptr<ui::Label> offerRewardList(double pointSize);
// Where a panel places them, in design units: the headings `headingX` in from the scroll
// view's left and `headingCut` narrower than it, the lists `listX` in and `listCut` narrower.
struct ZelOfferRewardInsets {
    double headingX, headingCut, listX, listCut;
};
// Puts the labels into the scroll view one under the other, 5 design units from its top and
// 10 high each, at the skin's scale.
void layoutOfferRewards(ui::ScrollView& scroll, const ZelOfferRewardLabels& labels, const ZelOfferRewardInsets& insets,
                        double (*scale)(double));
// Shows the offer's rewards in the labels laid out by layoutOfferRewards: a heading and its
// list for each kind of reward the offer has (the others hidden), each list as tall as its
// lines at its own width, the daily ones under the rewards at once, and then the scroll
// view's content at `contentWidth` down to the last list shown.
void showOfferRewards(const RPList& entry, const ZelOfferRewardLabels& labels, ui::ScrollView& scroll,
                      double contentWidth);

// Titles the offer buttons show.
inline constexpr const char* kOfferClaimTitle = "一键领取";
inline constexpr const char* kOfferClaimedTitle = "已领取";
inline constexpr const char* kOfferFreeTitle = "免费激活";
inline constexpr const char* kOfferNoPriceTitle = "激活";
// "%@元激活" of the price as the amount charged; "激活" when the price is none an order
// may carry (no number, a part of a fen, 0; the button then takes no tap).
std::string offerPriceTitle(const RPList& entry);

// The ink of an attributed claim or price title on the gold plate of the state button.
inline const ui::Color kOfferStateTitleInk = ui::Color::rgb255(90, 48, 16);

class ZelOfferStateViews {
public:
    struct Look {
        double (*scale)(double);
        bool portrait;              // the skin's pictures
        double buttonFontSize;      // design units
        double countFontSize;       // design units
        bool attributedStateTitle;  // the claim or price title as attributed text in kOfferStateTitleInk
    };
    // Frames in points in the views' parent: the one button of the claim states, the
    // price and free buttons and the countdown label of the not-activated states.
    struct Frames {
        ui::Rect single, price, free, count;
    };

    explicit ZelOfferStateViews(const Look& look);

    // Adds the display-only button, the state button and the label to the parent, in
    // this order.
    void addTo(ui::View& parent) const;
    // Hides all three, then shows the state of the entry with its titles, each fitted to
    // its button (fitButtonTitle): a price too long for the design's button widens it, and
    // when the price and free buttons then no longer fit side by side, the free one goes
    // under the price, both in the middle of their parent. A countdown shown starts at the
    // entry's own free_times.
    void show(const RPList& entry, const Frames& frames);
    // Hides all three: no entry shows.
    void hide();

    const std::shared_ptr<ui::Button>& stateBtn() const { return stateBtn_; }
    const std::shared_ptr<ui::Button>& disableBtn() const { return disableBtn_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

private:
    void setStateTitle(const std::string& title);
    // The state button shown, normal and taking taps, or disabled.
    void showStateButton(bool takesTaps);

    Look look_;
    ui::Font buttonFont_;
    std::shared_ptr<ui::Button> stateBtn_, disableBtn_;
    std::shared_ptr<ui::Label> countLabel_;
};

}  // namespace mall
