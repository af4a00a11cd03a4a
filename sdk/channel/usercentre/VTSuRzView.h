#pragma once
// The user centre's stand-alone real-name form: full name and identity-card number,
// checked by the channel server. A successful check stores the server's real-name status
// as the shared one and, when the form was given the login result, that result's
// real-name fields; then the caller's rzBlock runs once and the form closes. Given a
// login result the form cannot be closed without a check.
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel {

class VTSuRzView : public ui::View, public ui::TextFieldDelegate {
public:
    UI_VIEW_CLASS(VTSuRzView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::TextField> nameF() const { return nameF_.lock(); }
    std::shared_ptr<ui::TextField> codeF() const { return codeF_.lock(); }
    std::shared_ptr<ui::Button> closeBtn() const { return closeBtn_.lock(); }

    // Stores the result and hides the close button.
    void setLoginData(std::shared_ptr<LoginResult> loginData);
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    // Runs after a successful check, and on closing outside cover mode.
    void setRzBlock(std::function<void()> block) { rzBlock_ = std::move(block); }
    // In cover mode the form lies on a cover of its caller, which goes with it.
    void setIsShowCover(bool cover) { isShowCover_ = cover; }
    bool isShowCover() const { return isShowCover_; }

    bool isOK();
    void doCommit();
    // Empties the fields; in cover mode takes the cover away, else runs rzBlock; then
    // leaves.
    void doClose();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    void emptyFields();
    void leave();

    std::weak_ptr<ui::TextField> nameF_, codeF_;
    std::weak_ptr<ui::Button> closeBtn_;
    std::shared_ptr<LoginResult> loginData_;
    std::function<void()> rzBlock_;
    bool isShowCover_ = false;
};

}  // namespace channel
