#pragma once
// What the home page sets on the user centre's list pages that it pushes: the bill lists
// (scene "VTSuBillVC": platform coins, star coins or vouchers) and the message centre
// ("VTUserMsgVC", which reports each message it marks read). Each page is looked up in the
// user centre's storyboard by its name; a page that is not registered is not pushed.
#include <functional>

namespace channel {

class SuBillPage {
public:
    virtual ~SuBillPage() = default;
    virtual void setIsPtb(bool ptb) = 0;
    virtual void setIsStars(bool stars) = 0;
};

class SuMessagePage {
public:
    virtual ~SuMessagePage() = default;
    // Runs each time a message is read.
    virtual void setRefreshBlock(std::function<void()> block) = 0;
};

}  // namespace channel
