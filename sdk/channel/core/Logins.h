#pragma once
// The channel logins that the SDK's requests belong to. A logout ends the one under way:
// both transports note its number when a request goes out and drop the reply of a login
// that has ended (no block runs).
#include "platform/foundation/LoginNumber.h"

namespace channel {

foundation::LoginNumber& logins();

}  // namespace channel
