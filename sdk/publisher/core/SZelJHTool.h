#pragma once
// The start-up request (/init) and the server-entry check (/login/enter) of the
// publisher core.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace publisher {

class SZelJHTool {
public:
    using ReplyBlock = std::function<void(const foundation::Value& reply)>;
    using TextBlock = std::function<void(const std::string& text)>;

    // Posts /init. The success block gets the reply when its code is "200" (other codes
    // do nothing); the failure block gets the transport's message.
    void zelSetNoticeViewWithPlatform_ID(const std::string& platformId, ReplyBlock success, TextBlock failure);
    // Posts /login/enter. Code "200" answers "1"; another code shows the reply's "msg"
    // on the HUD and fails with "0"; a transport failure fails with its message.
    void zeljh_canEnterGameWithServiceID(const std::string& serviceId, const std::string& serviceName,
                                          const std::string& userId, TextBlock success, TextBlock failure);

    foundation::Value& mDict() { return mDict_; }
    const std::shared_ptr<ZelJSuperRoleModel>& roleinfo() const { return roleinfo_; }
    void setRoleinfo(std::shared_ptr<ZelJSuperRoleModel> role) { roleinfo_ = std::move(role); }

private:
    foundation::Value mDict_ = foundation::Value::dictionary();
    std::shared_ptr<ZelJSuperRoleModel> roleinfo_;
};

}  // namespace publisher
