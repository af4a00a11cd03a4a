#pragma once
// DomParser: the entry page's document as the script sees it. This is the runtime's slot
// for it: the object the runtime creates and hands to the script engine, the release of
// external scripts once the built-in scripts ran, and the reset at stop.
#include "runtime/core/ScriptObject.h"

namespace nimbo {

class DomParser : public ScriptObject {
public:
    void setScriptsReady() { scriptsReady_ = true; }
    bool scriptsReady() const { return scriptsReady_; }
    void reset() { scriptsReady_ = false; }

private:
    bool scriptsReady_ = false;
};

}  // namespace nimbo
