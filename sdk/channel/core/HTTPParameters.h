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

// A request body in the making: put() leaves a missing value's key out, field() sends it
// as "".
class Parameters {
public:
    Parameters& put(const std::string& key, const foundation::Value& value) {
        setObjectForOPField(dict_, value, key);
        return *this;
    }
    Parameters& field(const std::string& key, const foundation::Value& value) {
        setObjectForField(dict_, value, key);
        return *this;
    }
    const foundation::Value& value() const { return dict_; }

private:
    foundation::Value dict_ = foundation::Value::dictionary();
};

}  // namespace channel::HTTP
