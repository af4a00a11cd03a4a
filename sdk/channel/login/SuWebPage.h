#pragma once
// The user centre's web page controller (scene "VTSuWebVC" of the storyboard
// "VTSuTabBarVC") as the login window uses it for the agreement pages: a title, an
// address, and whether it was pushed over another screen. The user centre registers its
// own controller for the scene; until it does, RecordingSuWebVC stands there, keeping what
// it was given and showing the title.
#include <string>

#include "sdk/channel/core/controllers/VTBaseVC.h"

namespace channel {

class SuWebPage {
public:
    virtual ~SuWebPage() = default;
    virtual void setName(const std::string& name) = 0;
    virtual void setUrl(const std::string& url) = 0;
    virtual void setIsShowSuperVc(bool shown) = 0;
};

class RecordingSuWebVC : public VTBaseVC, public SuWebPage {
public:
    UI_CONTROLLER_CLASS(RecordingSuWebVC, VTBaseVC)
    void setName(const std::string& name) override {
        name_ = name;
        setTitle(name);
    }
    void setUrl(const std::string& url) override { url_ = url; }
    void setIsShowSuperVc(bool shown) override { isShowSuperVc_ = shown; }
    void viewWillAppear(bool animated) override {
        VTBaseVC::viewWillAppear(animated);
        setTitle(name_);
    }

    const std::string& name() const { return name_; }
    const std::string& url() const { return url_; }
    bool isShowSuperVc() const { return isShowSuperVc_; }

private:
    std::string name_, url_;
    bool isShowSuperVc_ = false;
};

}  // namespace channel
