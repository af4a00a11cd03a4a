#include "sdk/channel/usercentre/VTSuRzView.h"

#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/login/NibKit.h"

namespace channel {
namespace {

std::string textIn(const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); }

}  // namespace

ui::ViewPtr VTSuRzView::makeNib() {
    auto form = ui::make<VTSuRzView>(ui::Rect{0, 0, 300, 250});
    form->setBackgroundColor(ui::Color::whiteColor());
    form->layer().setCornerRadius(8);
    form->addSubview(nibkit::label(ui::Rect{20, 12, 200, 24}, "实名认证", 16));
    auto close = nibkit::button(ui::Rect{250, 10, 40, 28}, "关闭", ui::Color::white(0.4), ui::Color::clear());
    auto name = nibkit::field(ui::Rect{20, 55, 260, 40}, "请输入真实姓名");
    auto code = nibkit::field(ui::Rect{20, 110, 260, 40}, "请输入身份证号");
    auto commit = nibkit::button(ui::Rect{20, 180, 260, 40}, "提交认证");
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{close, name, code, commit}) form->addSubview(v);
    form->nameF_ = name;
    form->codeF_ = code;
    form->closeBtn_ = close;
    std::weak_ptr<ui::TextFieldDelegate> delegate = form;
    name->setDelegate(delegate);
    code->setDelegate(delegate);
    std::weak_ptr<VTSuRzView> weak = form;
    nibkit::onTap(close, weak, &VTSuRzView::doClose);
    nibkit::onTap(commit, weak, &VTSuRzView::doCommit);
    return form;
}

void VTSuRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
    loginData_ = std::move(loginData);
    if (auto close = closeBtn()) close->setHidden(true);
}

bool VTSuRzView::isOK() { return realNameFieldsFilled(sharedSelf(), textIn(nameF()), textIn(codeF())); }

void VTSuRzView::doCommit() {
    if (!isOK()) return;
    auto weak = weakSelf<VTSuRzView>();
    checkRealName(
        sharedSelf(), textIn(nameF()), textIn(codeF()),
        [weak] {
            auto self = weak.lock();
            return self ? self->loginData_ : nullptr;
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (self->rzBlock_) self->rzBlock_();
            // Closes as doClose does, without running the block a second time.
            self->emptyFields();
            self->leave();
        });
}

void VTSuRzView::doClose() {
    auto keep = sharedSelf();
    emptyFields();
    if (!isShowCover_ && rzBlock_) rzBlock_();
    leave();
}

void VTSuRzView::emptyFields() {
    for (auto& f : {nameF(), codeF()})
        if (f) f->setText("");
}

void VTSuRzView::leave() {
    auto keep = sharedSelf();
    if (isShowCover_) {
        if (ui::View* cover = superview()) cover->removeFromSuperview();
    }
    removeFromSuperview();
}

bool VTSuRzView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    if (&field == nameF().get())
        if (auto code = codeF()) code->becomeFirstResponder();
    return true;
}

void VTSuRzView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    endEditing(true);
    ui::View::touchesBegan(touches, event);
}

}  // namespace channel
