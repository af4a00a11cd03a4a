#include "sdk/mall/core/ZelEventHandleViewModel.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/HUD.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/ZelJHNetworkManager.h"

namespace mall {
namespace {

using foundation::Value;

using publisher::roleOrEmpty;

ZelJHNetworkManager::Failure failureText(ZelEventHandleViewModel::FailureBlock failure) {
    return [failure = std::move(failure)](const std::string& message) {
        if (failure) failure(Value(message));
    };
}

}  // namespace

void ZelEventHandleViewModel::draw(const std::string& path, const std::string& menuId, const std::string& remarks,
                                   const Role& role, PrizeBlock success, FailureBlock failure) {
    ZelJHNetworkManager::PostWithURL(
        ZelJHNetworkManager::urlForPath(path), mallSignedForm(roleOrEmpty(role), menuId, "1", remarks),
        [success, failure](const Value& reply) {
            if (!ZelJHNetworkManager::isSuccess(reply)) {
                if (failure) failure(Value(ZelJHNetworkManager::refusalText(reply)));
                return;
            }
            // An accepted draw without prizes still answers, with an empty list, so the
            // caller can give the player the buttons back.
            std::vector<std::shared_ptr<Items>> prizes;
            Value list = PUXSafe::pux_safeArrayForKeyPath(reply, "data.list");
            for (const Value& element : list.asArray())
                if (element.isDictionary())
                    if (auto item = modelWithJSON<Items>(element)) prizes.push_back(std::move(item));
            if (success) success(prizes);
        },
        failureText(failure));
}

void ZelEventHandleViewModel::claim(const std::string& path, const std::string& menuId, const std::string& goodId,
                                    const std::string& remarks, const Role& role, ReplyBlock success,
                                    FailureBlock failure) {
    ZelJHNetworkManager::PostWithURL(
        ZelJHNetworkManager::urlForPath(path), mallSignedForm(roleOrEmpty(role), menuId, goodId, remarks),
        [success, failure](const Value& reply) {
            if (ZelJHNetworkManager::isSuccess(reply)) {
                ui::HUD::showErrorWithStatus("领取成功");
                if (success) success(reply);
                return;
            }
            std::string message = ZelJHNetworkManager::refusalText(reply);
            foundation::dispatch::mainQueue()->async([message] { ui::HUD::showErrorWithStatus(message); });
            if (failure) failure(Value(message));
        },
        failureText(failure));
}

void ZelEventHandleViewModel::getpropWelfareWithMenuIDTurnTimeInfoModelUrlSuccessBlockFailureBlock(
    const std::string& menuId, const std::string& turnTime, const Role& role, const std::string& url,
    PrizeBlock success, FailureBlock failure) {
    draw(url, menuId, turnTime, role, std::move(success), std::move(failure));
}

void ZelEventHandleViewModel::getpropBugWelfareWithMenuIDInfoModelSuccessBlockFailureBlock(const std::string& menuId,
                                                                                          const Role& role,
                                                                                          PrizeBlock success,
                                                                                          FailureBlock failure) {
    draw("/getprop/bug", menuId, "1", role, std::move(success), std::move(failure));
}

void ZelEventHandleViewModel::getsuperpropWelfareWithMIDInfoModelSuccessBlockFailureBlock(const std::string& mid,
                                                                                         const Role& role,
                                                                                         ReplyBlock success,
                                                                                         FailureBlock failure) {
    claim("/getprop/superprop", "13", "1", mid, role, std::move(success), std::move(failure));
}

void ZelEventHandleViewModel::getpropBugsnumWithIDInfoModelSuccessBlockFailureBlock(const std::string& ruleId,
                                                                                   const Role& role,
                                                                                   ReplyBlock success,
                                                                                   FailureBlock failure) {
    claim("/getprop/bugsnum", "15", ruleId, "1", role, std::move(success), std::move(failure));
}

}  // namespace mall
