#pragma once
// The floating user-centre button as the login window and the SDK's other screens use it:
// hidden while an SDK window is up, shown over the game after a login, handed the login's
// failure block and result, and running the online-time report. The user centre installs
// the button (its factory returns the one instance); before that there is none.
#include <functional>
#include <memory>

#include "platform/foundation/Value.h"

namespace channel {

class LoginResult;

class HelperButton {
public:
    // The login window's failure block: (message, code), each as the reply or the window gave it.
    using FailedBlock = std::function<void(const foundation::Value& message, const foundation::Value& code)>;
    using Factory = std::function<std::shared_ptr<HelperButton>()>;

    virtual ~HelperButton() = default;

    // The one button from the installed factory; null while none is installed.
    static std::shared_ptr<HelperButton> shared();
    // Show or hide the button (nothing without one).
    static void show();
    static void hide();
    // Replaces the factory (null: no button).
    static void install(Factory factory);
    static bool isInstalled();

    virtual void setShown(bool shown) = 0;
    virtual void setFailedBlock(FailedBlock block) = 0;
    virtual void setLoginData(std::shared_ptr<LoginResult> loginData) = 0;
    // Starts the online-time report (logged as "开启定时器").
    virtual void startTimer() = 0;
    // Stops the online-time report and forgets it (the logout paths).
    virtual void cancelTimer() = 0;
    virtual bool hasTimer() const = 0;
};

}  // namespace channel
