#pragma once
// The error a payment ends with: a domain text ("支付失败", "支付失败,用户取消支付"), a code
// and extra information (the payment package's "ErrorInfo").
#include <string>

#include "platform/foundation/Value.h"

namespace channel {

struct PayError {
    std::string domain;
    long code = 0;
    foundation::Value userInfo;
};

}  // namespace channel
