/*
 * Builds and runs the two phone forms. buildNib lays out the parts both forms share and sends taps
 * on the close, get-code and commit buttons to doClose, getCode and doCommit; each makeNib adds
 * its own parts first and then calls buildNib with the top of its code row. A commit checks the
 * input, ends editing and passes its parameters to postChange. postChange sends one change at a
 * time through commitGuard_ and, on acceptance, runs the form's closure, which calls backBlock_
 * and then doClose. Code requests go to requestSmsCode together with codeGuard_ and the tapped
 * countdown button.
 */
#include "sdk/channel/usercentre/VTSuPhoneForms.h"

#include "platform/foundation/Utf16.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/login/LoginPages.h"

namespace channel {
namespace {

using foundation::Value;

// Every form is this wide. The close button's x, 300 - 50 = 250, is derived from it.
constexpr double kFormWidth = 300;
// isOK counts this in UTF-16 units, so only exactly 11 characters pass; 10 or 12 are refused.
constexpr std::size_t kPhoneLength = 11;

// A field that has expired reads as empty text, so every check on it sees "" instead of touching a
// null field.
std::string textIn(const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); }

// Uses the sender when it is a countdown button, else the form's own get-code button, so the code
// request always has a button to count down on.
std::shared_ptr<ui::CountdownButton> countdownOf(ui::Control& sender, const std::shared_ptr<ui::CountdownButton>& fallback) {
    auto button = std::dynamic_pointer_cast<ui::CountdownButton>(sender.sharedSelf());
    return button ? button : fallback;
}

}  // namespace

// ---- common

void VTSuPhoneForm::buildNib(const std::string& title, double codeTop) {
    // The white rounded panel, the title and the close button sit at fixed places. Only the code
    // row and the commit button move with codeTop, and the commit button is 65 below it; for the
    // bind form that is 105 + 65 = 170.
    setBackgroundColor(ui::Color::whiteColor());
    layer().setCornerRadius(8);
    addSubview(nibkit::label(ui::Rect{20, 12, 200, 24}, title, 16));
    auto close = nibkit::button(ui::Rect{kFormWidth - 50, 10, 40, 28}, "关闭", ui::Color::white(0.4),
                                ui::Color::clear());
    auto code = nibkit::field(ui::Rect{20, codeTop, 160, 40}, "请输入验证码");
    auto codeBtn = nibkit::button<ui::CountdownButton>(ui::Rect{190, codeTop, 90, 40}, kCodeTitle);
    auto commit = nibkit::button(ui::Rect{20, codeTop + 65, 260, 40}, "确定");
    // The subviews own the parts. The form keeps only the weak references set below, so a part
    // removed from the form is not kept alive by it.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{close, code, codeBtn, commit}) addSubview(v);
    codeF_ = code;
    codeBtn_ = codeBtn;
    commitBtn_ = commit;
    // The form is the code field's weak delegate, so return in that field goes through
    // textFieldShouldReturn.
    code->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(sharedSelf<VTSuPhoneForm>()));
    // Taps reach the form through a weak reference, so a button never keeps a form alive once the
    // form has been removed.
    auto weak = weakSelf<VTSuPhoneForm>();
    nibkit::onTap(close, weak, &VTSuPhoneForm::doClose);
    nibkit::onTap(codeBtn, weak, &VTSuPhoneForm::getCode);
    nibkit::onTap(commit, weak, &VTSuPhoneForm::doCommit);
}

void VTSuPhoneForm::doClose() {
    // Holds a strong reference to the form while it leaves its superview, which may hold the last
    // one.
    auto keep = sharedSelf();
    emptyFields();
    // The cover is taken out of its own superview first, while the form still sits in the cover.
    // Without a superview only the form's own removal happens.
    if (ui::View* cover = superview()) cover->removeFromSuperview();
    removeFromSuperview();
}

void VTSuPhoneForm::emptyFields() {
    // The base form empties only the code field. The bind form first empties its number field and
    // then calls this.
    if (auto f = codeF()) f->setText("");
}

bool VTSuPhoneForm::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void VTSuPhoneForm::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    // Ends editing in any of the form's fields, which dismisses the keyboard, before the usual
    // touch handling.
    endEditing(true);
    ui::View::touchesBegan(touches, event);
}

std::string VTSuPhoneForm::codeText() const { return textIn(codeF()); }

void VTSuPhoneForm::toast(const std::string& text) { HOBMessage::showMessage(text, sharedSelf()); }

void VTSuPhoneForm::postChange(const char* path, const SuRequest::Params& params,
                               std::function<void(VTSuPhoneForm&)> done) {
    // One change at a time: a second tap before the answer sends nothing.
    const auto ticket = commitGuard_.begin({commitBtn_.lock()});
    // No ticket means a change is still waiting for its answer, so this tap returns without
    // sending anything.
    if (!ticket) return;
    // The callbacks hold only a weak reference, so a form freed before the answer arrives ignores
    // it.
    auto weak = weakSelf<VTSuPhoneForm>();
    SuRequest::post(
        path, params,
        [weak, ticket, done = std::move(done)](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // The guard ends before the outcome is handled, so after a refusal the player can
            // commit again at once.
            self->commitGuard_.end(ticket);
            if (SuRequest::accepted(reply)) {
                done(*self);
            } else {
                // A refusal carries the server's message under the key "b"; the form stays open
                // with its input.
                SuRequest::toast(reply["b"], self);
            }
        },
        [weak, ticket] {
            auto self = weak.lock();
            if (!self) return;
            self->commitGuard_.end(ticket);
            // A failed request also keeps the fields as typed, so the player can try again.
            self->toast(SuRequest::kServerError);
        });
}

// ---- binding

ui::ViewPtr VTSuBangView::makeNib() {
    // The bind form is 220 high. Its number field at y 50 is added before the common parts, so its
    // code row is placed below it, at 105.
    auto form = ui::make<VTSuBangView>(ui::Rect{0, 0, kFormWidth, 220});
    auto num = nibkit::field(ui::Rect{20, 50, 260, 40}, "请输入手机号");
    form->addSubview(num);
    form->numF_ = num;
    // The form is also the number field's delegate, so return in that field reaches
    // VTSuBangView::textFieldShouldReturn and moves on to the code field.
    num->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(form));
    form->buildNib("绑定手机", 105);
    return form;
}

std::string VTSuBangView::maskedNumber(const std::string& number) {
    // Keeps the first three UTF-16 units and everything from the eighth on. For example,
    // "12345678901" becomes "123" + "****" + "8901".
    return foundation::utf16::substringTo(number, 3) + "****" + foundation::utf16::substringFrom(number, 7);
}

void VTSuBangView::doSendCode(ui::Control& sender) {
    // The typed number is sent without a length check, so the 11-character rule applies only at
    // commit.
    requestSmsCode(textIn(numF()), "4", sharedSelf(), codeGuard_, countdownOf(sender, codeBtn()));
}

bool VTSuBangView::isOK() {
    // For example, "1234567890" has a length of 10 and is refused. No other check is made on the
    // number here.
    if (foundation::utf16::length(textIn(numF())) != kPhoneLength) {
        toast("请输入正确的手机号");
        return false;
    }
    if (codeText().empty()) {
        toast("请输入验证码");
        return false;
    }
    return true;
}

void VTSuBangView::doCommit() {
    if (!isOK()) return;
    endEditing(true);
    // The account, channel and app come from the shared values; the number and the code come from
    // the fields.
    auto share = ShareVale::sharedInstance();
    // The number is copied now, so the closure masks the number that was sent, not whatever the
    // field holds when the answer arrives.
    const std::string number = textIn(numF());
    postChange(endpoint::sdkhomeBdtel,
               {{"username", share->userName()},
                {"tel", Value(number)},
                {"newcode", Value(codeText())},
                {"cpsId", share->chanelid()},
                {"appid", share->appID()}},
               [number](VTSuPhoneForm& form) {
                   // postChange passes back the form it was called on, which here is always a
                   // VTSuBangView, so the cast holds.
                   auto& self = static_cast<VTSuBangView&>(form);
                   // Keeps the form alive while backBlock_ runs and doClose removes it from the
                   // screen.
                   auto keep = self.sharedSelf();
                   // The home page gets the masked text, for example "123****8901", before the
                   // form closes.
                   if (self.backBlock_) self.backBlock_(maskedNumber(number));
                   self.doClose();
               });
}

bool VTSuBangView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    // Return in the number field moves focus to the code field. In the code field it only resigns.
    if (&field == numF().get())
        if (auto code = codeF()) code->becomeFirstResponder();
    return true;
}

void VTSuBangView::emptyFields() {
    if (auto f = numF()) f->setText("");
    VTSuPhoneForm::emptyFields();
}

// ---- unbinding

ui::ViewPtr VTSuJieView::makeNib() {
    // The unbind form has no number field. A hint label takes its place, so the code row starts
    // higher, at 60, and the form is 170 high.
    auto form = ui::make<VTSuJieView>(ui::Rect{0, 0, kFormWidth, 170});
    form->addSubview(nibkit::label(ui::Rect{20, 36, 260, 20}, "验证码将发送到已绑定的手机", 12, ui::Color::white(0.4)));
    form->buildNib("解绑手机", 60);
    return form;
}

void VTSuJieView::doGetCode(ui::Control& sender) {
    // No number is typed here, so an empty number and the account's user name go to requestSmsCode
    // instead.
    requestSmsCode("", "7", sharedSelf(), codeGuard_, countdownOf(sender, codeBtn()),
                   ShareVale::sharedInstance()->userName().stringValue());
}

void VTSuJieView::doCommit() {
    // Only the code is checked. An empty code stops the commit with a toast before any request is
    // made.
    if (codeText().empty()) {
        toast("请输入验证码");
        return;
    }
    endEditing(true);
    auto share = ShareVale::sharedInstance();
    // The unbinding names the account, channel and app, and sends the typed code.
    postChange(endpoint::sdkhomeJiebang,
               {{"code", Value(codeText())},
                {"username", share->userName()},
                {"cpsId", share->chanelid()},
                {"appid", share->appID()}},
               [](VTSuPhoneForm& form) {
                   auto& self = static_cast<VTSuJieView&>(form);
                   auto keep = self.sharedSelf();
                   // The block gets no value; the home page learns only that the phone was
                   // unbound, and then the form closes.
                   if (self.backBlock_) self.backBlock_();
                   self.doClose();
               });
}

}  // namespace channel
