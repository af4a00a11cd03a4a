#pragma once
// ScriptLoadCallback: the completion of one page script fetch (PageHost::loadScript). The
// page loader makes one per external script; the fetch's listener owns it and deletes it
// when the request ends. onFailed and onTimeout get the request's result record (JSON text
// {"url","path","code"}), which an implementation may ignore.
#include <string>

namespace nimbo {

class ScriptLoadCallback {
public:
    virtual ~ScriptLoadCallback() = default;
    virtual void onLoaded(const std::string& url) = 0;
    virtual void onFailed(const std::string& resultJson) = 0;
    virtual void onTimeout(const std::string& resultJson) = 0;
};

}  // namespace nimbo
