#include "sdk/channel/login/HelperButton.h"

#include "platform/foundation/Log.h"

namespace channel {
namespace {

struct Slot {
    HelperButton::Factory factory;
    std::shared_ptr<HelperButton> button;
};

Slot& slot() {
    static Slot s;
    return s;
}

}  // namespace

std::shared_ptr<HelperButton> HelperButton::shared() {
    Slot& s = slot();
    if (!s.button) s.button = s.factory ? s.factory() : nullptr;
    if (!s.button) s.button = std::make_shared<RecordingHelperButton>();
    return s.button;
}

void HelperButton::show() {
    shared()->setShown(true);
}

void HelperButton::hide() {
    shared()->setShown(false);
}

void HelperButton::install(Factory factory) {
    Slot& s = slot();
    if (s.button) s.button->cancelTimer();
    s.button.reset();
    s.factory = std::move(factory);
}

void RecordingHelperButton::setShown(bool shown) {
    shown_ = shown;
    calls_.push_back(shown ? "show" : "hide");
}

void RecordingHelperButton::setFailedBlock(FailedBlock block) {
    failedBlock_ = std::move(block);
    calls_.push_back("setFailedBlock");
}

void RecordingHelperButton::setLoginData(std::shared_ptr<LoginResult> loginData) {
    loginData_ = std::move(loginData);
    calls_.push_back("setLoginData");
}

void RecordingHelperButton::startTimer() {
    foundation::log(foundation::LogLevel::Info, "channel", "开启定时器");
    calls_.push_back("startTimer");
    report_.start();
}

void RecordingHelperButton::cancelTimer() {
    calls_.push_back("cancelTimer");
    report_.cancel();
}

}  // namespace channel
