#pragma once
// The floating user-centre button as the login window and the SDK's other screens use it:
// hidden while an SDK window is up, shown over the game after a login, handed the login's
// failure block and result, and running the online-time report.
//
// The user centre supplies the real button through install(); until it does, the shared
// button is a RecordingHelperButton, which keeps what it was told and runs the report.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "sdk/channel/login/OnlineTimeReport.h"

namespace channel {

class LoginResult;

class HelperButton {
public:
    // The login window's failure block: (message, code), each as the reply or the window gave it.
    using FailedBlock = std::function<void(const foundation::Value& message, const foundation::Value& code)>;
    using Factory = std::function<std::shared_ptr<HelperButton>()>;

    virtual ~HelperButton() = default;

    // The one button, made on first use by the installed factory (the stand-in without one).
    static std::shared_ptr<HelperButton> shared();
    static void show();
    static void hide();
    // Replaces the factory and drops the current button (null: back to the stand-in).
    static void install(Factory factory);

    virtual void setShown(bool shown) = 0;
    virtual void setFailedBlock(FailedBlock block) = 0;
    virtual void setLoginData(std::shared_ptr<LoginResult> loginData) = 0;
    // Starts the online-time report (logged as "开启定时器").
    virtual void startTimer() = 0;
    // Stops the online-time report and forgets it (the logout paths).
    virtual void cancelTimer() = 0;
    virtual bool hasTimer() const = 0;
};

// The button until the user centre installs its own: no view, only the record of what it
// was asked, and the real online-time report.
class RecordingHelperButton : public HelperButton {
public:
    void setShown(bool shown) override;
    void setFailedBlock(FailedBlock block) override;
    void setLoginData(std::shared_ptr<LoginResult> loginData) override;
    void startTimer() override;
    void cancelTimer() override;
    bool hasTimer() const override { return report_.isRunning(); }

    bool isShown() const { return shown_; }
    const FailedBlock& failedBlock() const { return failedBlock_; }
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    // "show", "hide", "setFailedBlock", "setLoginData", "startTimer", "cancelTimer", in order.
    const std::vector<std::string>& calls() const { return calls_; }

private:
    bool shown_ = false;
    FailedBlock failedBlock_;
    std::shared_ptr<LoginResult> loginData_;
    std::vector<std::string> calls_;
    OnlineTimeReport report_;
};

}  // namespace channel
