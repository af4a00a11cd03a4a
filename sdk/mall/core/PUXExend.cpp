#include "sdk/mall/core/PUXExend.h"

#include "sdk/mall/core/PUXGeneral.h"

namespace mall::PUXExend {

bool pux_isValidObject(const foundation::Value& value) {
    if (value.isNothing()) return true;
    return value.isString() && PUXGeneral::pux_trim(value.asString()).empty();
}

}  // namespace mall::PUXExend
