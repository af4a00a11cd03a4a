#pragma once
// TextInput: the script object behind `textInput`. This is the runtime's slot for it: the
// object the runtime creates, initialises and hands to the script engine, its mode (3: the
// mini-game keyboard bar) and the hide that closes an open editor.
#include "runtime/core/ScriptObject.h"

namespace nimbo {

class TextInput : public ScriptObject {
public:
    enum { KeyboardBarMode = 3 };
    bool init() { return true; }
    virtual int mode() const { return 0; }
    virtual void hide() {}
};

}  // namespace nimbo
