#pragma once
// The user centre's own requests on the encoded or the form transport: parameters from key
// and value pairs (a missing value leaves its key out), replies read by their envelope key.
// A reply that is no JSON object is no answer and takes the failure road. Parameters and replies
// are never logged: they carry phone numbers, codes and names.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace channel::SuRequest {

using Params = std::vector<std::pair<const char*, foundation::Value>>;
using Reply = std::function<void(const foundation::Value& reply)>;

inline constexpr const char* kServerError = "服务器错误";

// POSTs the parameters to the relative path; `reply` or `failed` runs on the main queue.
void post(const char* path, const Params& params, Reply reply, std::function<void()> failed);
// The same on the form transport.
void postForm(const char* path, const Params& params, Reply reply, std::function<void()> failed);
// The parameters as a dictionary, without the missing values.
foundation::Value parameters(const Params& params);

// Whether the envelope's code key reads 1 (a text or a number).
bool accepted(const foundation::Value& reply, const char* key = "a");

// A reply value as a toast on the view: nothing for a missing or empty one.
void toast(const foundation::Value& message, const std::shared_ptr<ui::View>& view);

}  // namespace channel::SuRequest
