#pragma once
// The role and order checks before the mall opens or orders: the publisher core's checks
// (the first blank required field's message on the HUD, then the defaults).
#include "sdk/publisher/core/SZelDetectParam.h"

namespace mall {

class ZelDetectParam : public publisher::SZelDetectParam {};

}  // namespace mall
