/*
 * Builds the user-centre real-name form in code: a white rounded panel 300 by 250 with a title, a
 * close button, fields for the name and the identity number, and a commit button. The form keeps
 * weak references to its parts and is the delegate of both fields. Taps on close and commit go to
 * doClose and doCommit, which it inherits from the login form. Being given a login result hides
 * the close button.
 */
#include "sdk/channel/usercentre/VTSuRzView.h"

#include "sdk/channel/core/ui/NibKit.h"

namespace channel {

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
    form->commitBtn_ = commit;
    // One weak delegate reference serves both fields, so neither field keeps the form alive.
    std::weak_ptr<ui::TextFieldDelegate> delegate = form;
    name->setDelegate(delegate);
    code->setDelegate(delegate);
    std::weak_ptr<VTSuRzView> weak = form;
    nibkit::onTap(close, weak, &VTSuRzView::doClose);
    nibkit::onTap(commit, weak, &VTSuRzView::doCommit);
    return form;
}

void VTSuRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
    VTLoginRzView::setLoginData(std::move(loginData));
    // The player must finish the check, compulsory or not.
    if (auto close = closeBtn()) close->setHidden(true);
}

}  // namespace channel
