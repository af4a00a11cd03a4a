/*
 * Wraps foundation::Value's JSON conversion. Failures are reported by a nil value or an empty
 * optional. The overloads without an error pointer call the ones with it and log the reason.
 */
#include "app/JSON.h"

#include "platform/foundation/Log.h"

namespace app {

foundation::Value JSON::parse(const std::string& text, std::string* error) {
    std::string reason;
    foundation::Value value = foundation::Value::fromJSON(text, &reason);
    // A nil result with no reason from fromJSON still gets the reason "no value", so a failure
    // never reports an empty error.
    if (value.isNil() && reason.empty()) reason = "no value";
    // The error string is written only on failure and left untouched on success.
    if (value.isNil() && error) *error = reason;
    return value;
}

foundation::Value JSON::parse(const std::string& text) {
    std::string error;
    foundation::Value value = parse(text, &error);
    // The stringify overload logs under the same "parseWithMessage" prefix.
    if (value.isNil()) foundation::logf(foundation::LogLevel::Info, "app", "parseWithMessage: error: %s", error.c_str());
    return value;
}

std::optional<std::string> JSON::stringify(const foundation::Value& value, std::string* error) {
    if (value.isNil()) {
        if (error) *error = "nothing to write";
        foundation::log(foundation::LogLevel::Info, "app", "error:nothing to write");
        return std::nullopt;
    }
    // The argument true asks toJSON for pretty-printed output.
    return value.toJSON(true);
}

std::optional<std::string> JSON::stringify(const foundation::Value& value) {
    std::string error;
    auto text = stringify(value, &error);
    if (!text) foundation::logf(foundation::LogLevel::Info, "app", "parseWithMessage: error: %s", error.c_str());
    return text;
}

}  // namespace app
