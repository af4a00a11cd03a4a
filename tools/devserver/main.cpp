// The dev server program: serves a static root, the game-configuration reply, the stand-ins
// of the channel server and the publisher's account server, and the WebSocket echo on
// 127.0.0.1 until interrupted. Every answered request is printed as
// "devserver request METHOD PATH STATUS".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/devserver/AccountServer.h"
#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/DemoData.h"
#include "tools/devserver/DevServer.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

void usage() {
    std::fprintf(stderr,
                 "usage: devserver [--port N] [--ws-port N] [--root DIR] [--mount PREFIX]\n"
                 "                 [--game-code CODE] [--app-id ID] [--game-url URL]\n"
                 "                 [--channel-replies FILE] [--settings FILE] [--data FILE]\n");
}
}  // namespace

int main(int argc, char** argv) {
    devserver::DevServer::Options options;
    std::string root, mount = "/", gameCode = "qm4zr8k", appId = "100", gameUrl, channelReplies,
                settingsFile = NIMBO_SETTINGS_FILE, dataFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") options.port = std::atoi(next().c_str());
        else if (arg == "--ws-port") options.webSocketPort = std::atoi(next().c_str());
        else if (arg == "--root") root = next();
        else if (arg == "--mount") mount = next();
        else if (arg == "--game-code") gameCode = next();
        else if (arg == "--app-id") appId = next();
        else if (arg == "--game-url") gameUrl = next();
        else if (arg == "--channel-replies") channelReplies = next();
        else if (arg == "--settings") settingsFile = next();
        else if (arg == "--data") dataFile = next();
        else {
            usage();
            return 2;
        }
    }
    std::mutex printMutex;
    options.requestRecord = [&printMutex](const std::string& method, const std::string& path, int status) {
        std::lock_guard<std::mutex> lock(printMutex);
        std::printf("devserver request %s %s %d\n", method.c_str(), path.c_str(), status);
        std::fflush(stdout);
    };
    devserver::DevServer server(options);
    if (!root.empty() && !server.addStaticRoot(mount, root)) {
        std::fprintf(stderr, "devserver: cannot serve %s\n", root.c_str());
        return 1;
    }
    if (gameUrl.empty()) gameUrl = "{base}" + (mount == "/" ? std::string() : mount) + "/index.html";
    server.setGameConfig(gameCode, appId, gameUrl);
    // The keys and roots of the settings: the publisher's, the mall's and the payment
    // app's notice key.
    devserver::AccountServerStandIn::Options accountOptions;
    const bool settingsRead = devserver::AccountServerStandIn::optionsFromSettingsFile(settingsFile, accountOptions);
    // The channel server's stand-in under /sdkapicoupon2/, answering the account paths itself
    // unless the replies of a file say otherwise.
    devserver::ChannelServer channel(server);
    channel.setAccountStandIn(true);
    channel.setNoticeKey(accountOptions.noticeKey);
    if (!channelReplies.empty() && !channel.loadReplies(channelReplies)) {
        std::fprintf(stderr, "devserver: cannot read channel replies %s\n", channelReplies.c_str());
        return 1;
    }
    // The publisher's account server, keyed and rooted as the app's settings say.
    std::unique_ptr<devserver::AccountServerStandIn> account;
    if (settingsRead)
        account = std::make_unique<devserver::AccountServerStandIn>(server, accountOptions);
    else
        std::fprintf(stderr, "devserver: no account server stand-in (cannot read %s)\n", settingsFile.c_str());
    // The demo's data set: its account, game server, pay way and gift-centre menu.
    if (!dataFile.empty()) {
        std::string error;
        if (!account) error = "it needs the account server stand-in";
        if (!account || !devserver::loadDemoData(dataFile, channel, *account, error)) {
            std::fprintf(stderr, "devserver: cannot use the data set %s: %s\n", dataFile.c_str(), error.c_str());
            return 1;
        }
    }
    if (!server.start()) {
        std::fprintf(stderr, "devserver: cannot listen on port %d\n", options.port);
        return 1;
    }
    std::printf("devserver http %s ws %s\n", server.baseUrl().c_str(), server.webSocketUrl().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
