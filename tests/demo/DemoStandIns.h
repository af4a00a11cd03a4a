#pragma once
// The sample game and the SDKs' stand-ins on one dev server with the demo data set (or
// another of tools/devserver), as scripts/demo serves them. The caller adds replies of its own, then starts the server.
#include <memory>
#include <string>

#include "tools/devserver/AccountServer.h"
#include "tools/devserver/ChannelServer.h"
#include "tools/devserver/DemoData.h"
#include "tools/devserver/DevServer.h"

namespace demotest {

struct DemoStandIns {
    // The key the payment app signs its notices of paid orders with (the app's setting
    // paymentApp.noticeKey).
    static constexpr const char* kNoticeKey = "demo-test-notice-key";

    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<devserver::ChannelServer> channel;
    std::unique_ptr<devserver::AccountServerStandIn> account;

    // Makes the server and its stand-ins with the SDKs' sign keys and the payment app's
    // notice key, and loads the data set (a file of tools/devserver); false, with `error`
    // set, when a part cannot be set up.
    bool load(const devserver::DevServer::Options& options, const char* publisherKey, const char* mallKey,
              std::string& error, const std::string& dataSet = "demo-data.json") {
        server = std::make_unique<devserver::DevServer>(options);
        if (!server->addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game")) {
            error = "the sample game's folder cannot be served";
            return false;
        }
        server->setGameConfig("qm4zr8k", "100", "{base}/game/index.html");
        channel = std::make_unique<devserver::ChannelServer>(*server);
        channel->setAccountStandIn(true);
        channel->setNoticeKey(kNoticeKey);
        devserver::AccountServerStandIn::Options keys;
        keys.signKey = publisherKey;
        keys.mallSignKey = mallKey;
        keys.noticeKey = kNoticeKey;
        account = std::make_unique<devserver::AccountServerStandIn>(*server, keys);
        return devserver::loadDemoData(NIMBO_SOURCE_DIR "/tools/devserver/" + dataSet, *channel, *account, error);
    }
};

}  // namespace demotest
