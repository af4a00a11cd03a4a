/*
 * Prepares a mini-game at start-up: launchPackage sets up the game package, and loadPlugin loads
 * an optional plugin script from a separate package. launchPackage resets GameConfig before adding
 * the package named by "Entry", so later lookups parse that package's game.json. It then applies
 * game.json's orientation and fills the markers in the "wx.packHost" option with
 * replacePlaceholder. loadPlugin reads the zip named by "wx.pluginPath" in one read and checks it
 * against the size or digest from game.json's "plugin" member. It runs plugin.js only if that
 * check passes. Both steps share state only through RuntimeOptions and GameConfig's cached
 * document.
 */
#include "runtime/context/native/MiniGameLaunch.h"

#include <chrono>

#include "platform/ui/Application.h"
#include "runtime/context/native/GameConfig.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/services/files/FileExpectation.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ZipFile.h"

namespace nimbo::MiniGameLaunch {

namespace {

// The markers that launchPackage fills inside the "wx.packHost" pattern: the first takes
// game.json's "subpackagesurl", the second takes the option "wx.gameId".
constexpr const char* kSubpackUrlMark = "{{JSON_SUBPACK_URL}}";
constexpr const char* kGameIdMark = "{{GAME_ID}}";
// The name under which plugin.js is run in the engine, whatever file path its package came from.
constexpr const char* kPluginUrl = "nimbo://native/plugin.js";

// Does nothing when the option "defaultOrientation" is 1, or when game.json has no string
// "deviceOrientation".
void applyOrientation() {
    if (RuntimeOptions::getInt("defaultOrientation", 0) == 1) return;
    std::optional<std::string> value = GameConfig::getString("deviceOrientation");
    if (!value) return;
    using foundation::InterfaceOrientation;
    InterfaceOrientation orientation;
    // "landscape" counts as "landscapeRight". Any value not listed here returns without touching
    // the status bar orientation.
    if (*value == "portrait")
        orientation = InterfaceOrientation::Portrait;
    else if (*value == "landscape" || *value == "landscapeRight")
        orientation = InterfaceOrientation::LandscapeRight;
    else if (*value == "landscapeLeft")
        orientation = InterfaceOrientation::LandscapeLeft;
    else
        return;
    ui::Application::shared().setStatusBarOrientation(orientation);
}

}  // namespace

// Without this check, an empty placeholder would match at every position, and with an empty value
// `at` would never move, so the loop would not end.
std::string replacePlaceholder(const std::string& text, const std::string& placeholder, const std::string& value) {
    if (placeholder.empty()) return text;
    std::string result = text;
    std::size_t at = 0;
    while ((at = result.find(placeholder, at)) != std::string::npos) {
        result.replace(at, placeholder.size(), value);
        // Skipping past the inserted value keeps it from being searched again. Example: text "ab",
        // placeholder "ab", value "xab" gives "xab", and at = 3 finds nothing more.
        at += value.size();
    }
    return result;
}

void launchPackage() {
    // The reset must come before addPackage, so that the lookups below read this package's
    // game.json and not a cached document from an earlier package.
    GameConfig::reset();
    const char* entry = RuntimeOptions::get("Entry");
    // On a missing "Entry" option or a failed addPackage, the orientation and "wx.packHost" are
    // left as they were.
    if (!entry || !FileUtils::shared().addPackage(entry)) {
        Log::print(Log::Error, "load package(%s) failed", entry ? entry : "(null)");
        return;
    }
    applyOrientation();

    // Without a host pattern there is nothing to rewrite. A marker whose value is missing stays in
    // the text, and the result is written back either way.
    const char* packHost = RuntimeOptions::get("wx.packHost");
    if (!packHost) return;
    std::string host = packHost;
    if (std::optional<std::string> url = GameConfig::getString("subpackagesurl"))
        host = replacePlaceholder(host, kSubpackUrlMark, *url);
    if (const char* gameId = RuntimeOptions::get("wx.gameId")) host = replacePlaceholder(host, kGameIdMark, gameId);
    RuntimeOptions::set("wx.packHost", host);
}

void loadPlugin(ScriptEngine* engine) {
    std::string path = RuntimeOptions::getString("wx.pluginPath");
    // An empty or missing "wx.pluginPath" means the game has no plugin, and nothing is logged.
    if (path.empty()) return;
    auto start = std::chrono::steady_clock::now();

    // The plugin's package is read once and never joins the game's packages. When
    // game.json gives its size or digest ("plugin": {"size", "sha256"}), a package that
    // does not match is not opened, so its code never runs; the bytes checked are the
    // bytes opened.
    ZipFile plugin;
    // value_or("") hands fromJson an empty text when game.json has no "plugin" member or failed to
    // parse.
    FileExpectation expected = FileExpectation::fromJson(GameConfig::getJson("plugin").value_or(""));
    ByteBuffer package = FileUtils::shared().getFileData(path, true);
    // The package passes when it was read and either no expectation was given or the expectation
    // matches the exact buffer that openMemory then takes.
    bool trusted = !package.isNull() && (expected.empty() || expected.matches(package.view()));
    ByteBuffer source;
    // An empty plugin.js is there all the same: a loaded script that does nothing.
    bool present = false;
    if (trusted && plugin.openMemory(std::move(package))) {
        source = plugin.readEntry("plugin.js");
        // A zero-length readEntry alone cannot tell a missing entry from an empty one. Here the
        // empty case counts only if the zip lists "plugin.js" with size 0.
        present = source.size() > 0 || (plugin.contains("plugin.js") && plugin.entryInfo("plugin.js").size == 0);
    } else {
        Log::print(Log::Error, "load plugin package(%s) failed", path.c_str());
    }
    if (present) {
        // With no engine, or an empty script, nothing runs, but the plugin still counts as loaded
        // and its time is logged.
        if (engine && source.size() > 0)
            engine->runScript(std::string(reinterpret_cast<const char*>(source.data()), source.size()), kPluginUrl, 0);
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        Log::print(Log::Warning, "load plugin cost %ums", static_cast<unsigned>(elapsed.count()));
    } else {
        Log::print(Log::Error, "load plugin(%s) failed", path.c_str());
    }
    plugin.close();
}

}  // namespace nimbo::MiniGameLaunch
