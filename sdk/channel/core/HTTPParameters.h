#pragma once
// Setters for request parameters that treat a missing (nil) value in different ways; a
// present value is stored under the key unchanged.
#include <string>

#include "platform/foundation/Value.h"

namespace channel::HTTP {

// nil becomes the empty text "".
void setObjectForField(foundation::Value& dict, const foundation::Value& object, const std::string& field);
// nil becomes the null value.
void setObjectForFKField(foundation::Value& dict, const foundation::Value& object, const std::string& field);
// nil becomes the number 0.
void setObjectForTMField(foundation::Value& dict, const foundation::Value& object, const std::string& field);
// nil (or null) leaves the key out.
void setObjectForOPField(foundation::Value& dict, const foundation::Value& object, const std::string& field);

}  // namespace channel::HTTP
