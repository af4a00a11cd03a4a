#pragma once
// The publisher core against the account server's stand-in on 127.0.0.1: a fresh app
// home, the settings' roots pointed at the stand-in, and helpers that send a request
// through the core's client and wait (on the main run loop) for its outcome.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ScriptedRandom.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/HUD.h"
#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "support/TempHome.h"
#include "tools/devserver/AccountServer.h"

namespace publishertest {

// What a request through the core's client came to.
struct Outcome {
    bool done = false;
    bool onMainThread = false;
    std::optional<foundation::Value> reply;    // the success block's reply
    std::optional<std::string> failure;        // the failure block's message
};

class AccountServerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        foundation::RunLoop::resetMain();
        ui::HUD::reset();
        ui::HUDRecorder::shared().clear();
        ui::HUDRecorder::shared().setRecording(true);
        startServer(devserver::DevServer::Options());
    }
    void TearDown() override {
        ui::HUDRecorder::shared().setRecording(false);
        server.reset();
        foundation::RandomSource::install(nullptr);
        ui::HUD::reset();
        foundation::RunLoop::resetMain();
        TempHomeTest::TearDown();
    }

    void startServer(devserver::DevServer::Options options) {
        options.webSocketEcho = false;
        server.reset();
        server = std::make_unique<Server>(options);
        ASSERT_TRUE(server->http.start());
        auto& settings = foundation::Settings::shared();
        settings.set("publisher.accountServerRoot", server->http.baseUrl() + "/publisher");
        settings.set("mall.serverRoot", server->http.baseUrl() + "/mall");
    }

    std::string accountUrl(const std::string& endpoint) const {
        return server->http.baseUrl() + server->standIn.options().accountPrefix + endpoint;
    }
    std::string mallUrl(const std::string& endpoint) const {
        return server->http.baseUrl() + server->standIn.options().mallPrefix + endpoint;
    }
    devserver::AccountServerStandIn& standIn() { return server->standIn; }
    static devserver::ScriptedReply reply(std::string json, int status = 200) {
        devserver::ScriptedReply r;
        r.json = std::move(json);
        r.status = status;
        return r;
    }

    // Sends through the client and runs the main loop until an outcome arrives.
    Outcome send(bool post, const std::string& url, const foundation::Value& params) {
        auto outcome = std::make_shared<Outcome>();
        auto success = [outcome](const foundation::Value& reply) {
            outcome->onMainThread = foundation::RunLoop::main().isCurrentThread();
            outcome->reply = reply;
            outcome->done = true;
        };
        auto failure = [outcome](const std::string& message) {
            outcome->onMainThread = foundation::RunLoop::main().isCurrentThread();
            outcome->failure = message;
            outcome->done = true;
        };
        if (post) publisher::SZelJHNetworkManager::PostWithURL(url, params, success, failure);
        else publisher::SZelJHNetworkManager::getWithURL(url, params, success, failure);
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return outcome->done; }, 10.0));
        return *outcome;
    }
    Outcome post(const std::string& url, const foundation::Value& params) { return send(true, url, params); }
    Outcome get(const std::string& url, const foundation::Value& params = {}) { return send(false, url, params); }

    struct Server {
        explicit Server(const devserver::DevServer::Options& options)
            : http(options), standIn(http, standInOptions()) {}
        ~Server() { http.stop(); }  // no handler may run once the stand-in is gone
        static devserver::AccountServerStandIn::Options standInOptions() {
            devserver::AccountServerStandIn::Options o;
            o.signKey = foundation::Settings::shared().string("publisher.signKey");
            return o;
        }
        devserver::DevServer http;
        devserver::AccountServerStandIn standIn;
    };
    std::unique_ptr<Server> server;
};

}  // namespace publishertest
