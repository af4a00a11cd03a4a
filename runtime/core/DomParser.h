#pragma once
// DomParser: the entry page's document as the script sees it. This is the runtime's slot
// for it: the object the runtime creates and hands to the script engine, the release of
// external scripts once the built-in scripts ran, its page host, and the reset at stop.
#include <memory>

#include "runtime/core/PageHost.h"
#include "runtime/core/ScriptObject.h"

namespace nimbo {

class DomParser : public ScriptObject {
public:
    void setScriptsReady() { scriptsReady_ = true; }
    bool scriptsReady() const { return scriptsReady_; }
    // The page host, one per document; the reset destroys it.
    void setPageHost(std::unique_ptr<PageHost> host) { pageHost_ = std::move(host); }
    PageHost* pageHost() const { return pageHost_.get(); }
    void reset() {
        scriptsReady_ = false;
        pageHost_.reset();
    }

private:
    bool scriptsReady_ = false;
    std::unique_ptr<PageHost> pageHost_;
};

}  // namespace nimbo
