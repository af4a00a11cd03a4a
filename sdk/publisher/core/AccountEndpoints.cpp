/*
 * Builds signatures for account-server requests. The server roots and the signing key are read
 * from the shared settings at each call, so a changed setting applies to the next request.
 */
#include "sdk/publisher/core/AccountEndpoints.h"

#include "platform/foundation/Settings.h"
#include "sdk/publisher/core/ZelJHFunDataFormat.h"

namespace publisher::account {

std::string accountServerRoot() { return foundation::Settings::shared().string("publisher.accountServerRoot"); }
std::string mallServerRoot() { return foundation::Settings::shared().string("mall.serverRoot"); }

// Example: fields {"order_id","pay_type"} with values "A1" and "2" and nonce N give the MD5 of
// "A12" + N + key. Values are joined with no separator, and a missing field contributes its
// description text.
std::string signature(const foundation::Value& params, const std::vector<std::string>& signedFields,
                      const std::string& nonce) {
    std::string text;
    for (const std::string& field : signedFields) text += params[field].description();
    text += nonce;
    text += foundation::Settings::shared().string("publisher.signKey");
    return ZelJHFunDataFormat::ZelJHMD5WithNSString(text);
}

// The sign is computed before "random" and "sign" are set, so neither enters its own signature.
void addSignature(foundation::Value& params, const std::vector<std::string>& signedFields) {
    std::string nonce = ZelJHFunDataFormat::ZelJHMD5GetRandomStr();
    std::string sign = signature(params, signedFields, nonce);
    params.set("random", nonce);
    params.set("sign", sign);
}

foundation::Value payPageQuery(const std::string& orderId, const std::string& payType) {
    foundation::Value query = foundation::Value::dictionary({{"order_id", orderId}, {"pay_type", payType}});
    addSignature(query, kPaySignedFields);
    return query;
}

}  // namespace publisher::account
