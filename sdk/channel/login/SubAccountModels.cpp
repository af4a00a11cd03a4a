#include "sdk/channel/login/SubAccountModels.h"

namespace channel {
namespace {

using foundation::Value;

// A text property's value: strings as they are, numbers as their text, nil otherwise.
Value text(const Value& dic, const char* key) {
    const Value& v = dic[key];
    if (v.isString()) return v;
    if (v.isNumber()) return Value(v.description());
    return Value();
}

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
    if (!dic["id"].isNothing()) m->setXiaohao_id(dic["id"]);
    m->setNickname(text(dic, "nickname"));
    m->setUsername(text(dic, "username"));
    m->setSign(text(dic, "sign"));
    m->setLogin_time(text(dic, "login_time"));
    m->setLasttime(text(dic, "lasttime"));
    return m;
}

std::vector<std::shared_ptr<VTSubViewModel>> VTSubViewModel::modelsWithArray(const Value& array) {
    return collect<VTSubViewModel>(array);
}

std::shared_ptr<VTSuSubNameModel> VTSuSubNameModel::modelWithDic(const Value& dic) {
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTSuSubNameModel>();
    m->setRolename(text(dic, "rolename"));
    m->setZonename(text(dic, "zonename"));
    m->setRolelevel(text(dic, "rolelevel"));
    m->setLasttime(text(dic, "lasttime"));
    m->setNickname(text(dic, "nickname"));
    m->setUsername(text(dic, "username"));
    return m;
}

std::vector<std::shared_ptr<VTSuSubNameModel>> VTSuSubNameModel::modelsWithArray(const Value& array) {
    return collect<VTSuSubNameModel>(array);
}

}  // namespace channel
