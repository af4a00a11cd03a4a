/*
 * Implements the account requests over two shared helpers. post picks the transport from the
 * endpoint table and routes decoded replies through deliver. login wraps the three logins' z-code
 * handling and counts their acceptances in acceptedLogins, which the logout's reply reads to leave
 * a later session alone. Parameters come from each call's arguments plus ShareVale, read when the
 * request is built. Replies write back to ShareVale only in the logins' accepted blocks and in the
 * logout's reply.
 */
#include "sdk/channel/login/VTLoginAPI.h"

#include <utility>

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/HTTPParameters.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ShareVale.h"

namespace channel::VTLoginAPI {
namespace {

// Handed to failure blocks as their message when a request got no usable reply; the auto-login
// passes a message of its own instead.
constexpr const char* kServerError = "服务器错误";

using Params = HTTP::Parameters;

std::shared_ptr<ShareVale> share() {
    return ShareVale::sharedInstance();
}

// Read at the moment of the request, not the cached device id of the shared state.
Value advertisingId() {
    return Value(device::DeviceFacts::advertisingIdentifier());
}

using OnReply = std::function<void(const Value& reply)>;
using OnFailure = std::function<void()>;

// A reply that decodes to nothing is no answer: it goes the failure road too.
void deliver(const Value& reply, const OnReply& onReply, const OnFailure& onFailure) {
    // So a failure block can run for a request that did reach the server; a null onReply drops a
    // decoded reply without a word.
    if (reply.isNil()) {
        if (onFailure) onFailure();
    } else if (onReply) {
        onReply(reply);
    }
}

// Posts on the transport the endpoint table gives the path: the encoded one, or the form
// one for "Sdkhome/yzm" and "Index/adddllog".
void post(const char* path, const Params& params, OnReply onReply, OnFailure onFailure) {
    auto success = [onReply, onFailure](const Value& reply) { deliver(reply, onReply, onFailure); };
    // The transport's error detail is dropped: a failure block learns only that the request
    // failed.
    auto failure = [onFailure](const net::URLError&) {
        if (onFailure) onFailure();
    };
    // A path the table doesn't know goes the encoded way, like any endpoint whose transport isn't
    // Form.
    const EndpointPath* endpoint = endpoint::find(path);
    if (endpoint && endpoint->transport == Transport::Form)
        HOBSdpNetTool::sharedTool()->PostWithURLString(path, params.value(), std::move(success),
                                                       std::move(failure));
    else
        NetWorkManager::sharedInstance()->PostCouponURL(path, params.value(), std::move(success),
                                                        std::move(failure));
}

int codeOf(const Value& reply, const char* key) {
    return reply[key].intValue();
}

// The parameters every login and registration sends besides its own.
Params& addClientKeys(Params& p) {
    // Keys c, d, f and x come from the shared state as it is now, and e comes from the device at
    // this moment; returning p lets callers chain their own keys after these.
    auto s = share();
    return p.put("c", s->phoneType())
        .put("d", s->gameID())
        .put("e", advertisingId())
        .put("f", s->chanelid())
        .put("x", s->appID());
}

// Counts the logins the server accepted in this run: a reply that belongs to the session
// before one (the logout's) finds the count moved on and leaves the new session alone.
unsigned long acceptedLogins = 0;

// The three logins share their reply handling: z 1 accepts (after `accepted` stored what
// the reply carries), anything else refuses with the reply's "x" and "z".
void login(const char* path, const Params& params, std::function<void(const Value& reply)> accepted,
           const char* networkMessage, LoginSuccess success, FailedWithCode failed) {
    post(
        path, params,
        [accepted = std::move(accepted), success, failed](const Value& reply) {
            // The count moves before anything else, so a logout still in flight, whose reply comes
            // afterwards, sees a login it must not undo.
            if (codeOf(reply, "z") == 1) {
                ++acceptedLogins;
                accepted(reply);
                if (success) success(LoginResult::responseWithDic(reply));
            } else if (failed) {
                // A refusal passes the reply's own "x" text and "z" value, e.g. z 0 gives
                // failed(x, 0).
                failed(reply["x"], reply["z"]);
            }
        },
        [failed, networkMessage] {
            // A transport failure or a reply that decodes to nil gives the caller's network
            // message with the code "501".
            if (failed) failed(Value(networkMessage), Value(kNetworkFailureCode));
        });
}

// The z-envelope of registration and the real-name check: z 1 hands on the reply's model,
// anything else refuses with the reply's message key.
template <class Model>
OnReply modelOrRefusal(const char* messageKey, std::function<void(const std::shared_ptr<Model>&)> success,
                       Failed failed) {
    // Only z 1 builds a model; registration reads its refusal text from "d", the real-name check
    // from "b".
    return [messageKey, success = std::move(success), failed = std::move(failed)](const Value& reply) {
        if (codeOf(reply, "z") == 1) {
            if (success) success(Model::responseWithDic(reply));
        } else if (failed) {
            failed(reply[messageKey]);
        }
    };
}

// Wraps a fixed message into the no-reply road; with a null failed the road does nothing.
OnFailure failWith(const Failed& failed, const char* message) {
    return [failed, message] {
        if (failed) failed(Value(message));
    };
}

}  // namespace

void doPhoneYzmLoginWithNumber(const std::string& phone, const std::string& code, LoginSuccess success,
                               FailedWithCode failed) {
    Params p;
    p.put("z", phone);
    addClientKeys(p).put("h", share()->version()).put("i", code);
    login(
        endpoint::loginTelregister, p,
        [](const Value& reply) {
            // The phone login takes both the token and the box URL from the accepted reply; the
            // password login takes only the URL.
            auto s = share();
            s->setLoginToken(reply["tk"]);
            s->setIosWapBoxUrl(reply["url"]);
        },
        kServerError, std::move(success), std::move(failed));
}

void doNoPwdLoginWithSuccess(LoginSuccess success, FailedWithCode failed) {
    auto s = share();
    Params p;
    p.put("z", s->userName()).put("b", "");
    // The token is read from the shared state at call time, which the phone and auto logins
    // refresh on each acceptance.
    addClientKeys(p).put("tk", s->loginToken());
    // A failed auto-login reports its own network text, not kServerError, still with "501".
    login(
        endpoint::loginAutoLogin, p, [](const Value& reply) { share()->setLoginToken(reply["tk"]); },
        "无法连接服务器", std::move(success), std::move(failed));
}

void getSdkCodeWithNumber(const std::string& phone, const std::string& name, const std::string& type,
                          std::function<void(const std::shared_ptr<VTBaseResponse>& result)> success,
                          Failed failed) {
    Params p;
    p.put("sj", phone).put("username", name).put("type", type);
    post(
        endpoint::sdkhomeYzm, p,
        [success, failed](const Value& reply) {
            // This endpoint reports success in "a", not "z", and its refusal text in "b".
            if (codeOf(reply, "a") == 1) {
                auto result = VTBaseResponse::responseWithDic(reply);
                // The server's own message is replaced with a fixed confirmation before the result
                // reaches success.
                result->setMesage(Value("验证码已发送"));
                if (success) success(result);
            } else if (failed) {
                failed(reply["b"]);
            }
        },
        failWith(failed, kServerError));
}

void LonginWithUsername(const std::string& userName, const std::string& password, LoginSuccess success,
                        FailedWithCode failed) {
    Params p;
    p.put("z", userName).put("b", password);
    // Unlike the phone login and registration, this login sends no version key "h".
    addClientKeys(p);
    login(
        endpoint::loginDologin, p, [](const Value& reply) { share()->setIosWapBoxUrl(reply["url"]); },
        kServerError, std::move(success), std::move(failed));
}

void registerNewWithUsername(const std::string& userName, const std::string& password,
                             std::function<void(const std::shared_ptr<RegisterResult>& result)> success,
                             Failed failed) {
    Params p;
    p.put("z", userName).put("b", password);
    addClientKeys(p).put("h", share()->version());
    post(endpoint::loginRegister, p, modelOrRefusal<RegisterResult>("d", std::move(success), failed),
         failWith(failed, kServerError));
}

void postRealNameToServerWithRealName(const std::string& realName, const std::string& userNumber,
                                      std::function<void(const std::shared_ptr<rzResult>& result)> success,
                                      Failed failed) {
    auto s = share();
    Params p;
    p.put("id", userNumber).put("r", realName).put("i", s->userName()).put("g", s->gameID());
    post(endpoint::loginIdcheck, p, modelOrRefusal<rzResult>("b", std::move(success), failed),
         failWith(failed, kServerError));
}

void GetNoticeWithSuccess(std::function<void(const std::shared_ptr<GetNotice>& notice)> success,
                          FailedWithCode failed) {
    auto s = share();
    Params p;
    p.put("z", s->userName()).put("b", s->chanelid()).put("c", s->gameID());
    post(
        endpoint::sdkmsgGetmsg, p,
        [success, failed](const Value& reply) {
            // The notice endpoint answers in "code"; a refusal gets a fixed text with the reply's
            // own code, a failed request kServerError with "501".
            if (codeOf(reply, "code") == 1) {
                if (success) success(GetNotice::responseWithDic(reply));
            } else if (failed) {
                failed(Value("获取失败"), reply["code"]);
            }
        },
        [failed] {
            if (failed) failed(Value(kServerError), Value(kNetworkFailureCode));
        });
}

void LonginOutSendToService() {
    auto s = share();
    Params p;
    // The logout puts its client keys under other letters than addClientKeys uses: b for the phone
    // type, d for the advertising id, e for the channel id.
    p.put("z", s->userName())
        .put("b", s->phoneType())
        .put("c", s->gameID())
        .put("e", s->chanelid())
        .put("f", s->appID())
        .put("h", s->version())
        .put("d", advertisingId());
    // The reply empties the name of the session that logged out, never of a login the
    // server accepted after it.
    post(
        endpoint::loginLogout, p,
        [asked = acceptedLogins](const Value&) {
            // asked is the count when the logout was sent: sent at 3, a login accepted meanwhile
            // makes it 4, so the reply leaves that login's name in place.
            if (acceptedLogins != asked) {
                foundation::log(foundation::LogLevel::Info, "channel",
                                "logout answered after a later login; that login's account stays");
                return;
            }
            // A reply that decodes to nil goes to the null failure block, so only a decoded reply
            // clears the name.
            share()->setUserName(Value(""));
        },
        nullptr);
}

void SetRoleInfoWithInfoDic(const Value& info, std::function<void()> success, Failed failed) {
    auto s = share();
    Params p;
    // The role fields are passed as info holds them, so a key missing from info leaves its
    // parameter out; the sub-account name goes as "xh".
    p.put("z", s->userName())
        .put("b", s->gameID())
        .put("c", info["roleId"])
        .put("d", info["roleName"])
        .put("e", info["roleLevel"])
        .put("f", info["zoneId"])
        .put("x", info["zoneName"])
        .put("h", info["ext"])
        .put("i", s->appID())
        .put("xh", s->subUserName());
    post(
        endpoint::userSetRole, p,
        [success, failed](const Value& reply) {
            if (codeOf(reply, "code") == 1) {
                if (success) success();
            } else if (failed) {
                // A refusal gets a fixed text; the reply's own message is not passed on.
                failed(Value("信息错误"));
            }
        },
        failWith(failed, kServerError));
}

void doUploadUserOlineTimeBlock(std::function<void(const Value& message)> block) {
    auto s = share();
    Params p;
    p.put("n", s->userName()).put("g", s->gameID());
    post(
        endpoint::loginSetTime, p,
        [block](const Value& reply) {
            // Any other code, a nil reply or a failed request runs nothing, so the report is
            // silent unless play time is used up.
            if (codeOf(reply, "z") == -2 && block) block(reply["b"]);
        },
        nullptr);
}

void requestOneRegisterName(std::function<void(const Value& userName)> success) {
    Params p;
    p.put("z", share()->appID());
    post(
        endpoint::loginOneRegister, p,
        [success](const Value& reply) {
            if (codeOf(reply, "z") == 1 && success) success(reply["b"]);
        },
        nullptr);
}

void requestForgetPassword(const std::string& phone, const std::string& code, const std::string& password,
                           std::function<void(bool accepted, const Value& message)> done, Failed failed) {
    Params p;
    p.put("phone", phone).put("yzm", code).put("password", password);
    post(
        endpoint::sdkhomeForgetpassword, p,
        [done](const Value& reply) {
            // Every decoded reply reaches done, accepted or not, with the reply's "b" as the
            // message.
            if (done) done(codeOf(reply, "a") == 1, reply["b"]);
        },
        failWith(failed, kServerError));
}

namespace {
// The sub-account requests identify the main account, the game and the client.
Params subAccountParams() {
    // Built fresh per call, so each request reads the shared state as it is then; the add request
    // appends "x" to its own copy.
    auto s = share();
    Params p;
    p.put("z", s->userName())
        .put("c", s->gameID())
        .put("e", s->chanelid())
        .put("f", s->appID())
        .put("t", "ios");
    return p;
}
}  // namespace

void requestSubAccounts(std::function<void(const Value& list, const Value& headImage)> success,
                        std::function<void(const Value& message)> empty, Failed failed) {
    post(
        endpoint::loginxiaoXiaohao, subAccountParams(),
        [success, empty](const Value& reply) {
            const Value& data = reply["data"];
            // Success rests only on a non-empty "data" array, not on any code: data [] or no data
            // at all gives empty(msg).
            if (data.isArray() && data.count() > 0) {
                if (success) success(data, reply["headimage"]);
            } else if (empty) {
                empty(reply["msg"]);
            }
        },
        failWith(failed, kServerError));
}

void requestAddSubAccount(const std::string& name, std::function<void(const Value& list)> success,
                          std::function<void(const Value& message)> refused, std::function<void()> failed) {
    Params p = subAccountParams();
    p.put("x", name);
    // A reply that decodes to nil and a failed request both call failed(), which here takes no
    // message.
    post(
        endpoint::loginxiaoAddxiaohao, p,
        [success, refused](const Value& reply) {
            if (codeOf(reply, "code") == 1) {
                if (success) success(reply["data"]);
            } else if (refused) {
                refused(reply["msg"]);
            }
        },
        std::move(failed));
}

void requestSubAccountPickLog(const std::string& subUserName, std::function<void()> allowed,
                              std::function<void(const Value& message)> refused, Failed failed) {
    auto s = share();
    Params p;
    // Uses long key names and the SDK version from the endpoint table, not the shared version that
    // the other requests send.
    p.put("username", s->userName())
        .put("cpsId", s->chanelid())
        .put("gid", s->gameID())
        .put("xh", subUserName)
        .put("login_device", s->phoneType())
        .put("version", endpoint::sdkVersion())
        .put("imeil", advertisingId());
    post(
        endpoint::indexAdddllog, p,
        [allowed, refused](const Value& reply) {
            // Any positive code lets the pick through: "a" 2 is allowed, while 0 is refused with
            // "b".
            if (codeOf(reply, "a") >= 1) {
                if (allowed) allowed();
            } else if (refused) {
                refused(reply["b"]);
            }
        },
        failWith(failed, kServerError));
}

}  // namespace channel::VTLoginAPI
