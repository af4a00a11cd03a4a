#pragma once
// The two start-up steps of a mini-game: the package launch (the game package named by
// the option "Entry", the orientation its game.json asks for, and the sub-package host
// pattern completed for the adapter script) and the optional plugin script of a package
// of its own. Both run on the main thread during start-up, in the mini-game modes only.
#include <string>

namespace nimbo {

class ScriptEngine;

namespace MiniGameLaunch {

// Replaces every occurrence of `placeholder` by `value`, left to right; the search goes on
// behind each inserted text, so inserted text is never searched again.
std::string replacePlaceholder(const std::string& text, const std::string& placeholder, const std::string& value);

// Opens the game package, applies game.json's orientation and rewrites "wx.packHost".
void launchPackage();

// Runs "plugin.js" of the package named by "wx.pluginPath" in the engine, if there is one.
void loadPlugin(ScriptEngine* engine);

}  // namespace MiniGameLaunch

}  // namespace nimbo
