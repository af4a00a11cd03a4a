/*
 * The setters differ only in what replaces a nil object before it is stored under the field; the
 * optional setter delegates to setIfPresent and stores nothing in that case.
 */
#include "sdk/channel/core/HTTPParameters.h"
#include "platform/foundation/PresentKeys.h"

namespace channel::HTTP {

using foundation::Value;

void setObjectForField(Value& dict, const Value& object, const std::string& field) {
    dict.set(field, object.isNil() ? Value("") : object);
}

void setObjectForFKField(Value& dict, const Value& object, const std::string& field) {
    dict.set(field, object.isNil() ? Value::null() : object);
}

void setObjectForTMField(Value& dict, const Value& object, const std::string& field) {
    dict.set(field, object.isNil() ? Value(0) : object);
}

void setObjectForOPField(Value& dict, const Value& object, const std::string& field) {
    foundation::setIfPresent(dict, field, object);
}

}  // namespace channel::HTTP
