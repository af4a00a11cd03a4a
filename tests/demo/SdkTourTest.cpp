// The SDK tour: nimbo-app plays tools/devserver/sdk-tour.scenario headless on the manual
// clock, in portrait and in landscape side by side, each against dev server stand-ins of
// its own with the demo's data set. Every screen and popup of the three SDKs is shot and
// checked by the layout check (faults listed as known are reported, not failed), the
// index shows them side by side, and the road's outcomes are asserted on the servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoStandIns.h"
#include "demo/DemoSupport.h"

namespace {

using namespace demotest;

constexpr const char* kTourPublisherKey = "tour-publisher-key";
constexpr const char* kTourMallKey = "tour-mall-key";

// The servers of one orientation's run.
struct Stand : DemoStandIns {
    bool start(std::string& error) {
        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        if (!load(options, kTourPublisherKey, kTourMallKey, error)) return false;
        return server->start();
    }
};

class SdkTourTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-sdk-tour-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
    }
    void TearDown() override {
        for (auto& stand : stands)
            if (stand.server) stand.server->stop();
        std::error_code ec;
        // A failed tour keeps its pictures for the reader.
        if (!HasFailure()) std::filesystem::remove_all(work, ec);
        else std::printf("the tour's pictures: %s/tour/index.html\n", work.c_str());
    }

    // Writes the app home of an orientation's run; the command that plays the tour.
    std::string prepare(const std::string& orientation, Stand& stand) {
        const std::string home = work + "/home-" + orientation;
        std::filesystem::create_directories(home);
        const std::string base = stand.server->baseUrl();
        std::ofstream(home + "/settings.json")
            << R"({"device":{"screen":{"scale":1})"
            // Held in landscape, the phone's cutout lies on the sides, the home indicator below.
            << (orientation == "landscape"
                    ? R"(,"orientation":"landscapeRight","safeAreaInsets":{"top":0,"left":44,"bottom":21,"right":44})"
                    : "")
            << "},"
            << R"("publisher":{"accountServerRoot":")" << base << R"(/publisher","siteRoot":")" << base
            << R"(/site","imageHost":")" << base << R"(/images","signKey":")" << kTourPublisherKey
            << R"(","requestTimeout":15},"mall":{"serverRoot":")" << base << R"(/mall","signKey":")"
            << kTourMallKey << R"(","requestTimeout":15},"channel":{"baseURL":")" << base
            << R"(/sdkapicoupon2/","boxPage":")" << base << R"(/box/download.html"}})";
        return std::string("ALSOFT_DRIVERS=null '") + NIMBO_APP_PROGRAM + "' --home '" + home + "' --service-root '" +
               base + "' --scenario '" NIMBO_SOURCE_DIR "/tools/devserver/sdk-tour.scenario' --shots '" + work +
               "/tour/" + orientation + "' --known-faults '" NIMBO_SOURCE_DIR
               "/tools/devserver/sdk-tour-known-faults.txt'";
    }

    std::string work;
    Stand stands[2];
};

TEST_F(SdkTourTest, EveryScreenInBothOrientationsIsShotCheckedAndIndexed) {
    const char* const orientations[] = {"portrait", "landscape"};
    std::string commands[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(stands[i].start(error)) << error;
        commands[i] = prepare(orientations[i], stands[i]);
    }
    RunResult runs[2];
    {
        std::thread other([&] { runs[1] = runCommand(commands[1]); });
        runs[0] = runCommand(commands[0]);
        other.join();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(orientations[i]);
        const std::string& out = runs[i].output;
        EXPECT_EQ(runs[i].status, 0) << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
        EXPECT_TRUE(contains(out, "scenario passed"));
        EXPECT_FALSE(contains(out, "JS:ERROR")) << out;

        // Every screen was shot with its view tree and checked.
        const std::string folder = work + "/tour/" + orientations[i];
        const std::string report = readFile(folder + "/report.txt");
        EXPECT_TRUE(contains(report, "result\tpassed")) << report;
        int shots = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".png") continue;
            ++shots;
            auto dump = entry.path();
            EXPECT_TRUE(std::filesystem::exists(dump.replace_extension(".txt"))) << dump;
        }
        EXPECT_GE(shots, 80);

        // The road's outcomes: a claim was made whose reply changed its row (the tour
        // waits for the row's "已领取").
        const Stand& stand = stands[i];
        auto claim = stand.account->lastRequest("/getprop/privilege");
        ASSERT_TRUE(claim);
        EXPECT_TRUE(claim->accepted) << claim->refusal;
        EXPECT_EQ(claim->field("good_id"), "s1");
        // The pay centre's payments carried the orders the publisher created (each paid
        // once), and the voucher the player chose; the game heard of both payments, and of
        // the one on the publisher's sheet.
        auto alipay = stand.channel->lastRequest("AlipayappBillion/apppay");
        ASSERT_TRUE(alipay);
        EXPECT_EQ(alipay->field("n").rfind("SO", 0), 0u) << alipay->field("n");
        EXPECT_FALSE(alipay->field("cid").empty());
        auto wechat = stand.channel->lastRequest("Wxh5Billion/h5pay");
        ASSERT_TRUE(wechat);
        EXPECT_EQ(wechat->field("n").rfind("SO", 0), 0u) << wechat->field("n");
        EXPECT_NE(wechat->field("n"), alipay->field("n"));
        EXPECT_EQ(occurrences(out, "JS:INFO:sample pay result: paid Pay 6"), 2u);
        EXPECT_EQ(occurrences(out, "JS:INFO:sample pay result: paid Sheet 12"), 1u);
        // The lucky-card draw and the infinite recharge's round went out signed.
        for (const char* path : {"/getprop/luckflop", "/infinitebrush/start", "/infinitebrush/end"}) {
            auto asked = stand.account->lastRequest(path);
            ASSERT_TRUE(asked) << path;
            EXPECT_TRUE(asked->accepted) << path << ": " << asked->refusal;
        }
        // The channel's web pages the tour opened were served from the data set.
        for (const char* path : {"Agreement/Information2", "Agreement/rw", "sdkservicesdk/sdk_kefu_index"})
            EXPECT_TRUE(stand.channel->lastRequest(path)) << path;
        // The gift pack claimed was the row tapped (礼包12, the first not yet claimed).
        auto gift = stand.channel->lastRequest("Card1/receive");
        ASSERT_TRUE(gift);
        EXPECT_EQ(gift->field("cardid"), "12");
        // The comment sent carried the emoji typed on the emoji keyboard.
        auto comment = stand.channel->lastRequest("Sdkcomments/commit");
        ASSERT_TRUE(comment);
        EXPECT_EQ(comment->field("content"), "😀");
    }

    // The index shows each screen's two pictures side by side.
    RunResult index = runCommand(std::string("'") + NIMBO_APP_PROGRAM + "' --tour-index '" + work + "/tour'");
    ASSERT_EQ(index.status, 0) << index.output;
    const std::string html = readFile(work + "/tour/index.html");
    for (const char* orientation : orientations)
        for (const auto& entry : std::filesystem::directory_iterator(work + "/tour/" + orientation))
            if (entry.path().extension() == ".png")
                EXPECT_TRUE(contains(html, std::string(orientation) + "/" + entry.path().filename().string()))
                    << entry.path();
}

}  // namespace
