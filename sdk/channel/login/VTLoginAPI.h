#pragma once
// The channel SDK's account requests: logins, registration, SMS codes, the real-name check,
// the notice, role and online-time reports, the logout, and the requests the login views
// send for one-click names, password resets and sub-accounts.
//
// Each operation builds its parameters from its arguments and the shared state (a value
// that is missing leaves its key out), posts them to one path on the encoded or the form
// transport, and calls at most one of its blocks, on the main queue. Codes are read by
// their integer value whatever their JSON type; a reply without the code key is a refusal.
// A request that got no usable reply (no answer, or a body that decodes to nothing) takes
// the failure road. Parameters and replies are never logged: they carry passwords,
// phone numbers, identity-card numbers and tokens.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel::VTLoginAPI {

using foundation::Value;

// Failure blocks: the message alone, or the message with a code (the reply's own code
// value, or the text "501" for a failed request).
using Failed = std::function<void(const Value& message)>;
using FailedWithCode = std::function<void(const Value& message, const Value& code)>;

using LoginSuccess = std::function<void(const std::shared_ptr<LoginResult>& result)>;

// The code text of a request that failed on the network.
inline constexpr const char* kNetworkFailureCode = "501";

// Phone number and SMS code ("Login/telregister"). On acceptance the reply's token becomes
// the login token and its "url" the box URL.
void doPhoneYzmLoginWithNumber(const std::string& phone, const std::string& code, LoginSuccess success,
                               FailedWithCode failed);
// The stored login token ("Login/auto_login"); the token is left out when there is none.
void doNoPwdLoginWithSuccess(LoginSuccess success, FailedWithCode failed);
// Asks for an SMS code of a kind ("Sdkhome/yzm", form): "8" phone login, "5" password
// reset, "4" and "7" phone binding and unbinding.
void getSdkCodeWithNumber(const std::string& phone, const std::string& name, const std::string& type,
                          std::function<void(const std::shared_ptr<VTBaseResponse>& result)> success,
                          Failed failed);
// User name and password ("login/dologin"). On acceptance the reply's "url" becomes the
// box URL; the login token is left as it was.
void LonginWithUsername(const std::string& userName, const std::string& password, LoginSuccess success,
                        FailedWithCode failed);
void registerNewWithUsername(const std::string& userName, const std::string& password,
                             std::function<void(const std::shared_ptr<RegisterResult>& result)> success,
                             Failed failed);
void postRealNameToServerWithRealName(const std::string& realName, const std::string& userNumber,
                                      std::function<void(const std::shared_ptr<rzResult>& result)> success,
                                      Failed failed);
void GetNoticeWithSuccess(std::function<void(const std::shared_ptr<GetNotice>& notice)> success,
                          FailedWithCode failed);
// Tells the server the player left. Any reply empties the stored user name, unless the
// server accepted another login meanwhile (that login's name stays); a failed request
// changes nothing. Reports nothing.
void LonginOutSendToService();
// Role report from a dictionary with "roleId", "roleName", "roleLevel", "zoneId",
// "zoneName" and "ext".
void SetRoleInfoWithInfoDic(const Value& info, std::function<void()> success, Failed failed);
// Online-time report. The block runs only when the server says the day's play time is
// used up (code -2), with the server's message.
void doUploadUserOlineTimeBlock(std::function<void(const Value& message)> block);

// ---- requests of the login views

// A suggested user name for one-click registration ("login/oneRegister"); the block runs
// only when the server offers one.
void requestOneRegisterName(std::function<void(const Value& userName)> success);
// Password reset by SMS code ("Sdkhome/forgetpassword"): done(accepted, the server's text);
// a failed request gives failed("服务器错误").
void requestForgetPassword(const std::string& phone, const std::string& code, const std::string& password,
                           std::function<void(bool accepted, const Value& message)> done, Failed failed);
// The account's sub-accounts ("loginxiao/xiaohao"): success(the non-empty "data" array, the
// avatar URL "headimage"), else empty(the server's "msg"); failed("服务器错误") when the
// request got no usable reply.
void requestSubAccounts(std::function<void(const Value& list, const Value& headImage)> success,
                        std::function<void(const Value& message)> empty, Failed failed);
// Adds a sub-account ("loginxiao/addxiaohao"): success(the new "data" list) when accepted,
// refused(the server's "msg"), failed() when the request failed.
void requestAddSubAccount(const std::string& name, std::function<void(const Value& list)> success,
                          std::function<void(const Value& message)> refused, std::function<void()> failed);
// Logs the pick of a sub-account by its user name ("Index/adddllog", form): allowed() when
// the server's "a" is 1 or more, refused(its "b"), failed("服务器错误").
void requestSubAccountPickLog(const std::string& subUserName, std::function<void()> allowed,
                              std::function<void(const Value& message)> refused, Failed failed);

}  // namespace channel::VTLoginAPI
