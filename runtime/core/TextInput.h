#pragma once
// TextInput: the script object behind `textInput`. This is the runtime's slot for it: the
// object the runtime creates, initialises and hands to the script engine.
#include "runtime/core/ScriptObject.h"

namespace nimbo {

class TextInput : public ScriptObject {
public:
    bool init() { return true; }
};

}  // namespace nimbo
