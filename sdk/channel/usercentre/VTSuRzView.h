#pragma once
// The user centre's stand-alone real-name form: full name and identity-card number,
// checked by the channel server. It works as the login window's form does (a successful
// check stores the server's real-name status as the shared one and, when the form was
// given the login result, that result's real-name fields; then rzBlock runs once and the
// form closes), with a nib of its own; given a login result it cannot be closed without a
// check.
#include <memory>

#include "sdk/channel/login/LoginSteps.h"

namespace channel {

class VTSuRzView : public VTLoginRzView {
public:
    UI_VIEW_CLASS(VTSuRzView, VTLoginRzView)
    using VTLoginRzView::VTLoginRzView;
    static ui::ViewPtr makeNib();

    // Stores the result and hides the close button.
    void setLoginData(std::shared_ptr<LoginResult> loginData) override;
};

}  // namespace channel
