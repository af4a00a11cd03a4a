/*
 * Builds the sub-account row models from decoded reply values: modelWithDic reads the text keys
 * through replyText, and collect maps an array's elements through a model's modelWithDic, dropping
 * those that give null.
 */
#include "sdk/channel/login/SubAccountModels.h"

namespace channel {
namespace {

using foundation::Value;

template <class Model>
std::vector<std::shared_ptr<Model>> collect(const Value& array) {
    std::vector<std::shared_ptr<Model>> out;
    if (!array.isArray()) return out;
    for (std::size_t i = 0; i < array.count(); ++i)
        if (auto m = Model::modelWithDic(array.at(i))) out.push_back(std::move(m));
    return out;
}

}  // namespace

std::shared_ptr<VTSubViewModel> VTSubViewModel::modelWithDic(const Value& dic) {
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTSubViewModel>();
    // The id is set from the raw value rather than through replyText, and is left unset when the
    // lookup reports isNothing.
    if (!dic["id"].isNothing()) m->setXiaohao_id(dic["id"]);
    m->setNickname(replyText(dic, "nickname"));
    m->setUsername(replyText(dic, "username"));
    m->setSign(replyText(dic, "sign"));
    m->setLogin_time(replyText(dic, "login_time"));
    m->setLasttime(replyText(dic, "lasttime"));
    return m;
}

std::vector<std::shared_ptr<VTSubViewModel>> VTSubViewModel::modelsWithArray(const Value& array) {
    return collect<VTSubViewModel>(array);
}

std::shared_ptr<VTSuSubNameModel> VTSuSubNameModel::modelWithDic(const Value& dic) {
    // Unlike the other model, isShow is never read from the reply; it starts false.
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTSuSubNameModel>();
    m->setRolename(replyText(dic, "rolename"));
    m->setZonename(replyText(dic, "zonename"));
    m->setRolelevel(replyText(dic, "rolelevel"));
    m->setLasttime(replyText(dic, "lasttime"));
    m->setNickname(replyText(dic, "nickname"));
    m->setUsername(replyText(dic, "username"));
    return m;
}

std::vector<std::shared_ptr<VTSuSubNameModel>> VTSuSubNameModel::modelsWithArray(const Value& array) {
    return collect<VTSuSubNameModel>(array);
}

}  // namespace channel
