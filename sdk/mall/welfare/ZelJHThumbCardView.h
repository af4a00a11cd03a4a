#pragma once
// The lucky card's card-flip board: a full-screen guessing game over the key window. Two
// cards show their faces (one empty, one the prize), turn face down, slide across each
// other five times and wait for a pick. The pick is a draw ("/getprop/luckflop") that the
// mall server alone decides; the picked card turns to the prize or the empty face, a badge
// and a button follow 1.5 s later ("继续翻牌" after a win goes on to the next pick,
// "重新开始" after anything else closes the board), and a win opens the prize popup with
// the won items 3 s after the reply.
//
// Kinds: `cardtype` 1 is platinum, any other value supreme; the kind chooses the faces and
// the draw's remarks ("1" or "2"). Every change of a card's face is a flip that comes from
// the bottom when the app's "ZelJHPLIST" has "roation" "1", else from the right.
//
// A tap on the board outside a tappable card or the shown button closes it. A tap on a
// card locks both cards until that draw's result shows, so one pick spends one draw; a
// failed transfer unlocks them. The opener's `flopBlock` runs once per reply, before the
// card turns. Closing removes the board only: steps already scheduled and a won prize
// popup still follow. A logout closes it with the mall's windows and ends those steps: no
// card of it draws for an account that logged out, and no prize of it shows to the next.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelJHThumbCardView : public ui::View {
public:
    UI_VIEW_CLASS(ZelJHThumbCardView, ui::View)
    using ui::View::View;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;

    static constexpr const char* kGoOn = "继续翻牌";
    static constexpr const char* kStartAgain = "重新开始";
    static constexpr const char* kFlipKey = "oglFileAnimation";
    static constexpr const char* kShuffleKey = "positionAnimation";

    int cardtype() const { return cardtype_; }
    const std::function<void()>& flopBlock() const { return flopBlock_; }
    void setFlopBlock(std::function<void()> block) { flopBlock_ = std::move(block); }
    const Role& userInfo() const { return userInfo_; }
    void setUserInfo(Role role) { userInfo_ = std::move(role); }
    const std::shared_ptr<ZelJHPropsGiftsViewModel>& viewModel() const { return viewModel_; }
    void setViewModel(std::shared_ptr<ZelJHPropsGiftsViewModel> model) { viewModel_ = std::move(model); }

    // Takes the kind and shows its backs on both cards.
    void startWithType(int type);
    // Lays the cover and the board over the key window and starts the reveal 0.5 s later.
    void show();
    // Removes the cover and the board on the next turn of the main queue.
    void dissmiss();

    // A card's tap: picks it and sends the draw, unless a draw is under way.
    void cardButtonClick(const std::shared_ptr<ui::Button>& card);
    // The result button: goes on after a win, closes otherwise.
    void restartButtonClick();

    const std::shared_ptr<ui::Button>& cardLeft() const { return cardLeft_; }
    const std::shared_ptr<ui::Button>& cardRight() const { return cardRight_; }
    const std::shared_ptr<ui::Button>& chooseButton() const { return chooseButton_; }
    const std::shared_ptr<ui::ImageView>& resultImage() const { return resultImage_; }
    const std::shared_ptr<ui::Button>& restartButton() const { return restartButton_; }
    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }

    // The kind's pictures.
    std::string prizeFace() const;
    std::string emptyFace() const;
    std::string backFace() const;
    // The side every flip comes from: "fromBottom" when "roation" of "ZelJHPLIST" reads
    // "1", else "fromRight".
    static std::string flipSubtype();

private:
    void didInit();
    void drawIt();
    // Flips the card to the named picture.
    void animationWithView(const std::shared_ptr<ui::Button>& card, const std::string& image);
    // Faces, then backs 1 s later, then the shuffle 1 s after that.
    void startAnimation();
    // Five slides of the cards across each other; the cards take taps 2.5 s later, and the
    // shuffle's "继续翻牌" request (when it was one) ends.
    void cardStart(ui::RequestGuard::Ticket shuffle = {});
    void handleReply(const foundation::Value& reply);
    // The cards' frames in the skin of the moment.
    ui::Rect leftCardFrame() const;
    ui::Rect rightCardFrame() const;
    void setCardsTappable(bool tappable);
    // Runs the step on the main queue after the delay; the board stays alive for it.
    void later(double seconds, std::function<void(ZelJHThumbCardView&)> step);

    int cardtype_ = 0;
    std::function<void()> flopBlock_;
    Role userInfo_;
    std::shared_ptr<ZelJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<ui::Button> cardLeft_, cardRight_, chooseButton_, restartButton_, coverView_;
    std::shared_ptr<ui::ImageView> resultImage_;
    // A draw is under way or its result is not shown yet: taps on the cards wait.
    bool drawing_ = false;
    // "继续翻牌": one shuffle per go.
    ui::RequestGuard goOnGuard_;
    bool landscape_ = false;
    ZelLogoutWatch logoutWatch_;
    // A logout ended the board: its scheduled steps do nothing.
    bool loggedOut_ = false;
};

}  // namespace mall
