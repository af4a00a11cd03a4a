#pragma once
// The built-in scripts carried by the program, by pseudo-URL ("nimbo://native/WebGame.js").
// This is the runtime's slot for them: empty texts until the scripts are packed in.
#include <string>

namespace nimbo {

class BuiltinScripts {
public:
    // Makes the scripts available (inflates the packed blob once).
    static bool inflate() { return true; }
    // The source of a built-in script; empty when there is none.
    static std::string source(const std::string& url) { return std::string(); }
};

}  // namespace nimbo
