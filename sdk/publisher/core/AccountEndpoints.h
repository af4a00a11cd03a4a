#pragma once
// The account server's endpoints and their signatures. The roots of the account and
// mall servers and the signing key are deployment values from the settings. A signed
// request carries "random" (a fresh nonce) and "sign": the MD5 of its signed fields'
// values read as text, run together in a fixed order, then the nonce, then the key.
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace publisher::account {

inline constexpr const char* kInit = "/init";
inline constexpr const char* kLoginIndex = "/login/index";
inline constexpr const char* kLoginEnter = "/login/enter";
inline constexpr const char* kRoleIndex = "/role/index";
inline constexpr const char* kOrderIndex = "/order/index";
inline constexpr const char* kPayIndex = "/pay/index";
inline constexpr const char* kCheckOrder = "/checkorder/index";
// On the mall server.
inline constexpr const char* kNotice = "/notice/index";

// The signed fields of each signed endpoint, in signing order.
inline const std::vector<std::string> kRoleSignedFields = {"super_user_id", "game_id", "service_id"};
inline const std::vector<std::string> kOrderSignedFields = {"super_user_id", "platform_id", "game_order_sn",
                                                           "game_id"};
inline const std::vector<std::string> kPaySignedFields = {"order_id", "pay_type"};

std::string accountServerRoot();
std::string mallServerRoot();

// The sign of the named fields of `params` with the nonce.
std::string signature(const foundation::Value& params, const std::vector<std::string>& signedFields,
                      const std::string& nonce);
// Draws a new nonce and adds "random" and "sign" to the parameters.
void addSignature(foundation::Value& params, const std::vector<std::string>& signedFields);

// The query of the pay page for an order and a pay type ("1" Alipay, "2" WeChat):
// order_id, pay_type, random and sign.
foundation::Value payPageQuery(const std::string& orderId, const std::string& payType);

}  // namespace publisher::account
