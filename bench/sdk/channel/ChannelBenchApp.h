#pragma once
// What the channel's page benchmarks share: the process's app with a home of its own, the
// real clock, a key window, the channel's user centre and community pages, a logged-in
// player and the channel server's stand-in on 127.0.0.1.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/sdk/BenchApp.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Window.h"
#include "sdk/channel/community/Community.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/usercentre/UserCentre.h"
#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/DevServer.h"

namespace benchsupport {

struct ChannelBenchApp {
    ChannelBenchApp() {
        home = freshPlatform(NIMBO_SOURCE_DIR "/resources");
        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();

        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        server = std::make_unique<devserver::DevServer>(options);
        channel = std::make_unique<devserver::ChannelServer>(*server);
        server->start();
        foundation::Settings::shared().set("channel.baseURL", channel->baseUrl());
        channel::ShareVale::sharedInstance()->setUserName("player01");
        channel::registerUserCentre();
        channel::registerCommunity();
    }
    ~ChannelBenchApp() {
        server->stop();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::string home;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<devserver::ChannelServer> channel;
};

}  // namespace benchsupport
