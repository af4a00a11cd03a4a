#pragma once
// GameConfig: the game's "game.json" at the root of the loaded packages, read through the
// file utilities on first use and parsed once. A missing, empty or unparsable file marks
// the document as failed, and every lookup in it then finds nothing.
#include <optional>
#include <string>

namespace nimbo {

class GameConfig {
public:
    // The string value of a top-level member; none when the member is missing, is not a
    // string, or the document failed.
    static std::optional<std::string> getString(const std::string& member);
    // A top-level member of any kind as JSON text; none when it is missing or the document
    // failed.
    static std::optional<std::string> getJson(const std::string& member);
    // Forgets the parsed document, so that the next lookup reads the file again (a new
    // game package was loaded).
    static void reset();
};

}  // namespace nimbo
