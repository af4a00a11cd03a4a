#pragma once
// PageHost: the runtime's service to the entry-page loader. It fetches the page's external
// scripts, runs script files from their local copies and inline scripts through the script
// engine, and marks the page as loaded. One per page document, made by the runtime's init.
// Main thread only.
#include <memory>
#include <string>

namespace nimbo {

class NativeContext;
class ScriptLoadCallback;

class PageHost {
public:
    explicit PageHost(NativeContext* runtime) : runtime_(runtime) {}
    virtual ~PageHost() = default;

    // Requests the URL (a GET that a local copy may answer, default time-out); the callback
    // learns the outcome and is owned by the request from here on.
    virtual void loadScript(const std::string& url, std::unique_ptr<ScriptLoadCallback> callback);
    // Runs the local copy of the URL's script in the charset remembered for the URL; a
    // missing or empty file is logged and skipped.
    virtual void runScriptFile(const std::string& url);
    virtual void runInlineScript(const std::string& source, const std::string& url, int startLine);
    // Module scripts (see ScriptEngine::runModule): false when the module could not run (its
    // copy missing, or a module only a module loader runs).
    virtual bool runModuleFile(const std::string& url);
    virtual bool runInlineModule(const std::string& source, const std::string& url, int startLine);
    // The last node of the page is in the tree (deferred scripts run next): `onHtmlParsed`
    // of `nimbo_native`, where the document becomes "interactive".
    virtual void onPageParsed();
    // `onHtmlLoaded` of `nimbo_native`, then the runtime's "starting" state.
    virtual void onPageLoaded();
    virtual void onPageHook() {}
    // Logs at ERROR a format with one text argument.
    virtual void logError(const char* format, const std::string& argument);

    NativeContext* runtime() const { return runtime_; }

private:
    NativeContext* runtime_;
};

}  // namespace nimbo
