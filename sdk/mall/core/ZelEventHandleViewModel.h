#pragma once
// The turntables' requests of the mall server: a draw of the welfare or super turntable,
// a draw of the buy-gift turntable, the claim of the super turntable's centre prize and
// the claim of a buy-gift count reward. Each is a signed long-form POST; the view model
// keeps no state, so any number of instances behave alike.
//
// Main thread only; blocks run on the main thread.
// - Draws: "200" gives the success block the prize list's object elements as prop items
//   (an empty list when nothing was won); another code gives the failure block the
//   reply's msg; a failed transfer gives it the client's failure text.
// - Claims: "200" shows "领取成功" and then gives the success block the whole reply;
//   another code shows the reply's msg as a toast and gives it to the failure block (so
//   that the tapped control can take taps again); a failed transfer gives the failure
//   block the client's failure text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "sdk/mall/core/models/Items.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

class ZelEventHandleViewModel {
public:
    using Value = foundation::Value;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    using PrizeBlock = std::function<void(const std::vector<std::shared_ptr<Items>>& prizes)>;
    using ReplyBlock = std::function<void(const Value& reply)>;
    using FailureBlock = std::function<void(const Value& reason)>;

    // A draw of the welfare turntable ("/getprop/welfare", menu 12) or the super
    // turntable ("/getprop/superwelfare", menu 13); the draw count ("1" or "5") is signed
    // and sent as the remarks.
    void getpropWelfareWithMenuIDTurnTimeInfoModelUrlSuccessBlockFailureBlock(const std::string& menuId,
                                                                             const std::string& turnTime,
                                                                             const Role& role,
                                                                             const std::string& url,
                                                                             PrizeBlock success,
                                                                             FailureBlock failure);
    // A draw of the buy-gift turntable ("/getprop/bug").
    void getpropBugWelfareWithMenuIDInfoModelSuccessBlockFailureBlock(const std::string& menuId, const Role& role,
                                                                     PrizeBlock success, FailureBlock failure);
    // The super turntable's centre prize ("/getprop/superprop", menu 13, remarks: its mid).
    void getsuperpropWelfareWithMIDInfoModelSuccessBlockFailureBlock(const std::string& mid, const Role& role,
                                                                    ReplyBlock success, FailureBlock failure);
    // A count reward of the buy-gift turntable ("/getprop/bugsnum", menu 15, good id: the
    // rule's ID).
    void getpropBugsnumWithIDInfoModelSuccessBlockFailureBlock(const std::string& ruleId, const Role& role,
                                                              ReplyBlock success, FailureBlock failure);

private:
    static void draw(const std::string& path, const std::string& menuId, const std::string& remarks,
                     const Role& role, PrizeBlock success, FailureBlock failure);
    static void claim(const std::string& path, const std::string& menuId, const std::string& goodId,
                      const std::string& remarks, const Role& role, ReplyBlock success, FailureBlock failure);
};

}  // namespace mall
