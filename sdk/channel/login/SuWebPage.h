#pragma once
// The user centre's web page controller (scene "VTSuWebVC" of the storyboard
// "VTSuTabBarVC") as the login window uses it for the agreement pages: a title, an
// address, and whether it was pushed over another screen.
#include <string>

namespace channel {

class SuWebPage {
public:
    virtual ~SuWebPage() = default;
    virtual void setName(const std::string& name) = 0;
    virtual void setUrl(const std::string& url) = 0;
    virtual void setIsShowSuperVc(bool shown) = 0;
};

}  // namespace channel
