#include "sdk/channel/core/Logins.h"

namespace channel {

foundation::LoginNumber& logins() {
    static foundation::LoginNumber number("channel");
    return number;
}

}  // namespace channel
