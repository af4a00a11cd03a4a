#pragma once
// The resource functions of `nimbo_native`: loadResource, loadResourceSync and httpRequest
// start HTTP requests through the runtime's Network with a ScriptRequestListener,
// abortNetworkTask cancels one, and readResource reads a resource that is already local
// (preload folder, package, bundle or HTTP disk cache), on a worker or at once.
#include <string>

#include "runtime/core/script/ScriptClass.h"

namespace nimbo {

JSValueRef nimboLoadResource(ScriptCall& call);
JSValueRef nimboLoadResourceSync(ScriptCall& call);
JSValueRef nimboHttpRequest(ScriptCall& call);
JSValueRef nimboAbortNetworkTask(ScriptCall& call);
JSValueRef nimboReadResource(ScriptCall& call);

// The request method code of a method text, compared without regard to case: "get" 0,
// "post" 4, "head" 3, "put" 6, any other text 7.
int requestMethodCode(const std::string& method);

}  // namespace nimbo
