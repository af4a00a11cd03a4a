#include "sdk/channel/usercentre/SuRequest.h"

#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/NetWorkManager.h"

namespace channel::SuRequest {

using foundation::Value;

void post(const char* path, const Params& params, Reply reply, std::function<void()> failed) {
    Value body = Value::dictionary();
    for (const auto& [key, value] : params)
        if (!value.isNothing()) body.set(key, value);
    NetWorkManager::sharedInstance()->PostCouponURL(
        path, body,
        [reply = std::move(reply), failed](const Value& answer) {
            if (!answer.isDictionary()) {
                if (failed) failed();
            } else if (reply) {
                reply(answer);
            }
        },
        [failed](const net::URLError&) {
            if (failed) failed();
        });
}

bool accepted(const Value& reply, const char* key) { return reply[key].intValue() == 1; }

void toast(const Value& message, const std::shared_ptr<ui::View>& view) {
    HOBMessage::showMessage(message.stringValue(), view);
}

}  // namespace channel::SuRequest
