/*
 * Builds request bodies from key and value pairs and hands them to one of two shared transports.
 * The reply and error blocks are wrapped, so a caller sees either a dictionary reply or a bare
 * failure call.
 */
#include "sdk/channel/usercentre/SuRequest.h"

#include "platform/foundation/PresentKeys.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel::SuRequest {

using foundation::Value;

namespace {

// The transports' reply blocks: an answer that is no object takes the failure road.
std::function<void(const Value&)> answered(Reply reply, std::function<void()> failed) {
    return [reply = std::move(reply), failed = std::move(failed)](const Value& answer) {
        // An array, text or null answer never reaches reply; it runs failed instead, when failed
        // is set.
        if (!answer.isDictionary()) {
            if (failed) failed();
        } else if (reply) {
            reply(answer);
        }
    };
}

std::function<void(const net::URLError&)> unanswered(std::function<void()> failed) {
    // The error's details are discarded; the caller only learns that the request failed.
    return [failed = std::move(failed)](const net::URLError&) {
        if (failed) failed();
    };
}

}  // namespace

Value parameters(const Params& params) {
    Value body = Value::dictionary();
    for (const auto& [key, value] : params)
        foundation::setIfPresent(body, key, value);
    return body;
}

void post(const char* path, const Params& params, Reply reply, std::function<void()> failed) {
    // `failed` is copied into both wrappers, so either an unusable answer or a transport error can
    // run it.
    NetWorkManager::sharedInstance()->PostCouponURL(path, parameters(params), answered(std::move(reply), failed),
                                                    unanswered(failed));
}

void postForm(const char* path, const Params& params, Reply reply, std::function<void()> failed) {
    HOBSdpNetTool::sharedTool()->PostWithURLString(path, parameters(params), answered(std::move(reply), failed),
                                                   unanswered(failed));
}

bool accepted(const Value& reply, const char* key) { return replyCodeIs(reply[key], 1); }

// The message and the view are passed on as they are; the empty-message rule belongs to
// HOBMessage::showFailure.
void toast(const Value& message, const std::shared_ptr<ui::View>& view) { HOBMessage::showFailure(message, view); }

}  // namespace channel::SuRequest
