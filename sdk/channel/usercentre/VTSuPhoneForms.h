#pragma once
// The user centre's two phone forms, each confirmed by an SMS code: binding a new number
// (VTSuBangView) and removing the bound one (VTSuJieView). The home page makes each once
// from its nib, shows it on its cover and updates its phone row through backBlock. Toasts
// go on the form; a refused or failed change keeps the form open with its input.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/CountdownButton.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {

// Common to both forms: return resigns the field (the bind form's number field moves on to
// the code), a touch on the background ends editing, and closing takes the cover along.
class VTSuPhoneForm : public ui::View, public ui::TextFieldDelegate {
public:
    UI_VIEW_CLASS(VTSuPhoneForm, ui::View)
    using ui::View::View;

    static constexpr const char* kCodeTitle = "获取验证码";
    static constexpr const char* kCountdownFormat = "剩余%d秒";
    static constexpr const char* kAgainTitle = "重新获取";

    std::shared_ptr<ui::TextField> codeF() const { return codeF_.lock(); }
    std::shared_ptr<ui::CountdownButton> codeBtn() const { return codeBtn_.lock(); }

    // Empties the fields, then takes the cover (the form's superview) off the screen and
    // the form off the cover.
    void doClose();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

protected:
    // Builds the common parts of a form's nib: title, close button, code field and
    // get-code button (at the given top), commit button.
    void buildNib(const std::string& title, double codeTop);
    virtual void emptyFields();
    virtual void doCommit() = 0;
    virtual void getCode(ui::Control& sender) = 0;
    std::string codeText() const;
    void toast(const std::string& text);
    // The answer of a change: on acceptance `done`, else the server's message (or the
    // server error for a failed request) as a toast.
    void postChange(const char* path, const SuRequest::Params& params, std::function<void(VTSuPhoneForm&)> done);

    std::weak_ptr<ui::TextField> codeF_;
    std::weak_ptr<ui::CountdownButton> codeBtn_;
    std::weak_ptr<ui::Button> commitBtn_;
    ui::RequestGuard commitGuard_, codeGuard_;
};

class VTSuBangView : public VTSuPhoneForm {
public:
    UI_VIEW_CLASS(VTSuBangView, VTSuPhoneForm)
    using VTSuPhoneForm::VTSuPhoneForm;
    static ui::ViewPtr makeNib();

    // A bound number is shown with its fourth to seventh characters hidden.
    static std::string maskedNumber(const std::string& number);

    std::shared_ptr<ui::TextField> numF() const { return numF_.lock(); }
    // Runs after a successful binding with the masked number.
    void setBackBlock(std::function<void(const std::string& masked)> block) { backBlock_ = std::move(block); }

    // Asks for a binding code for the number as typed (the server judges it).
    void doSendCode(ui::Control& sender);
    // An 11-character number and a code, then the binding.
    bool isOK();
    void doCommit() override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void getCode(ui::Control& sender) override { doSendCode(sender); }
    void emptyFields() override;

    std::weak_ptr<ui::TextField> numF_;
    std::function<void(const std::string&)> backBlock_;
};

class VTSuJieView : public VTSuPhoneForm {
public:
    UI_VIEW_CLASS(VTSuJieView, VTSuPhoneForm)
    using VTSuPhoneForm::VTSuPhoneForm;
    static ui::ViewPtr makeNib();

    // Runs after a successful unbinding.
    void setBackBlock(std::function<void()> block) { backBlock_ = std::move(block); }

    // Asks for an unbinding code sent to the account's bound phone.
    void doGetCode(ui::Control& sender);
    void doCommit() override;

private:
    void getCode(ui::Control& sender) override { doGetCode(sender); }

    std::function<void()> backBlock_;
};

}  // namespace channel
