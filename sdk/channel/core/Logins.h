#pragma once
// The channel logins that the SDK's requests belong to. A logout ends the one under way:
// both transports note its number when a request goes out and drop the reply of a login
// that has ended (no block runs). A payment's reply is the exception: it says what became
// of money and reaches its order whatever the login did (NetWorkManager::PostPaymentURL).
#include "platform/foundation/LoginNumber.h"

namespace channel {

foundation::LoginNumber& logins();

}  // namespace channel
