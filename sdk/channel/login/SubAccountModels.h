#pragma once
// Rows of the sub-account lists: the login window's chooser (one element of the reply's
// "data") and the user centre's sub-account page. Texts keep the reply's value (a number
// becomes its decimal text); a missing key leaves the property nil.
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "sdk/channel/core/ReplyModels.h"

namespace channel {

class VTSubViewModel {
public:
    // Null when the element is not a dictionary.
    static std::shared_ptr<VTSubViewModel> modelWithDic(const foundation::Value& dic);
    // The models of an array's dictionaries, in order (none for anything but an array).
    static std::vector<std::shared_ptr<VTSubViewModel>> modelsWithArray(const foundation::Value& array);

    CHANNEL_REPLY_PROPERTY(xiaohao_id, setXiaohao_id)  // the key "id", kept as received
    CHANNEL_REPLY_PROPERTY(nickname, setNickname)
    CHANNEL_REPLY_PROPERTY(username, setUsername)
    CHANNEL_REPLY_PROPERTY(sign, setSign)
    CHANNEL_REPLY_PROPERTY(login_time, setLogin_time)
    CHANNEL_REPLY_PROPERTY(lasttime, setLasttime)
};

class VTSuSubNameModel {
public:
    static std::shared_ptr<VTSuSubNameModel> modelWithDic(const foundation::Value& dic);
    static std::vector<std::shared_ptr<VTSuSubNameModel>> modelsWithArray(const foundation::Value& array);

    bool isShow() const { return isShow_; }
    void setIsShow(bool v) { isShow_ = v; }

    CHANNEL_REPLY_PROPERTY(rolename, setRolename)
    CHANNEL_REPLY_PROPERTY(zonename, setZonename)
    CHANNEL_REPLY_PROPERTY(rolelevel, setRolelevel)
    CHANNEL_REPLY_PROPERTY(lasttime, setLasttime)
    CHANNEL_REPLY_PROPERTY(nickname, setNickname)
    CHANNEL_REPLY_PROPERTY(username, setUsername)

private:
    bool isShow_ = false;
};

}  // namespace channel
