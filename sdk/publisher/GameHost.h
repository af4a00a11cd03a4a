#pragma once
// GameHost: what the publisher's game bridge needs of the app that runs the game: the
// game's events in and out, the launch screen's fade before the first login, and a
// restart of the game after a logout. The app shell implements it and hands it to the
// bridge (PlatformIns), so the publisher SDK never reaches into the app. Main thread only.
#include <functional>
#include <string>

namespace publisher {

class GameHost {
public:
    // (code, text): 0 and the game's message text, or 0 and "" when the fade ended.
    using Callback = std::function<void(int code, const std::string& value)>;

    virtual ~GameHost() = default;

    // A handler of the game's event: the callback gets 0 and the message text.
    virtual void addGameEvent(const std::string& name, Callback callback) = 0;
    // Sends the message to the game under the event name.
    virtual void sendGameEvent(const std::string& name, const std::string& message) = 0;
    // Fades the launch screen out, then calls the block with 0 and "".
    virtual void hideLaunchScreen(Callback done) = 0;
    // Starts the game again from its configuration.
    virtual void restartGame() = 0;
};

}  // namespace publisher
