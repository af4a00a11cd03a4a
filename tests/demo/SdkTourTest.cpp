// The SDK tour: nimbo-app plays tools/devserver/sdk-tour.scenario headless on the manual
// clock, in portrait and in landscape side by side, each against dev server stand-ins of
// its own with the demo's data set, on a virtual X server of the test's own where the web
// engine shows the SDKs' web pages (the WeChat payments are made on one); then, on the
// same stand-ins, the update run and the minor's lock run. Every
// screen and popup of the three SDKs is shot and checked by the layout check (faults
// listed as known are reported, not failed), the index shows them side by side, and the
// road's outcomes are asserted on the servers. The tour plays once more on the long data
// set (demo-data-long.json), where every finding is one of that data set's known faults.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/window/X11Driver.h"
#include "demo/DemoStandIns.h"
#include "demo/DemoSupport.h"
#include "platform/foundation/MoneyText.h"

namespace {

using namespace demotest;

// The share of the pixels of rows [top, bottom) that differ between two pictures of one
// size (by more than a little in a channel); 1 when they cannot be compared.
double rowsDiffer(const std::string& a, const std::string& b, int top, int bottom) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
    unsigned char* p1 = stbi_load(a.c_str(), &w1, &h1, &n, 4);
    unsigned char* p2 = stbi_load(b.c_str(), &w2, &h2, &n, 4);
    double share = 1;
    if (p1 && p2 && w1 == w2 && h1 == h2 && top >= 0 && bottom <= h1 && top < bottom) {
        int differ = 0;
        for (int i = top * w1 * 4; i < bottom * w1 * 4; ++i) differ += std::abs(p1[i] - p2[i]) > 24;
        share = static_cast<double>(differ) / ((bottom - top) * w1 * 4);
    }
    stbi_image_free(p1);
    stbi_image_free(p2);
    return share;
}

// The labels of a view-tree dump, in order: each one's indent and text ("" for none).
struct DumpLabel {
    std::size_t indent = 0;
    std::string text;
    bool hidden = false;
    std::size_t line = 0;
};
std::vector<DumpLabel> labelsOf(const std::string& dump, std::vector<std::string>* lines = nullptr) {
    std::vector<DumpLabel> labels;
    std::istringstream in(dump);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line); ++number) {
        if (lines) lines->push_back(line);
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line.compare(indent, 6, "Label ") != 0) continue;
        DumpLabel label{indent, "", line.find(" hidden") != std::string::npos, number};
        if (const std::size_t at = line.find(" text="); at != std::string::npos) {
            std::size_t from = at + 6, to;
            // A text with spaces or beyond ASCII is quoted.
            if (line[from] == '"') to = line.find('"', ++from);
            else to = line.find(' ', from);
            label.text = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
        }
        labels.push_back(label);
    }
    return labels;
}

// The user centre's home as its dump shows it: the figure above each balance's caption, the
// vouchers' total and count, the unread messages' badge ("0" when hidden).
std::map<std::string, std::string> homeFigures(const std::string& dump) {
    std::vector<std::string> lines;
    const std::vector<DumpLabel> labels = labelsOf(dump, &lines);
    std::map<std::string, std::string> figures;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string& text = labels[i].text;
        if (i > 0 && (text == "平台币" || text == "代金券" || text == "星币") && labels[i - 1].indent == labels[i].indent)
            figures[text] = labels[i - 1].text;
        if (text == "我的代金券" && i + 2 < labels.size()) {
            figures["vouchers"] = labels[i + 1].text;
            figures["voucher count"] = labels[i + 2].text;
        }
    }
    // The badge lies beside the message centre's button.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].find("title=\"消息中心\"") == std::string::npos) continue;
        const std::size_t indent = lines[n].find_first_not_of(' ');
        for (const DumpLabel& label : labels)
            if (label.line > n && label.indent == indent) {
                figures["unread"] = label.hidden ? "0" : label.text;
                break;
            }
        break;
    }
    return figures;
}

// The pay centre's balance of the pay way whose name starts with `way`, as its row shows it
// ("（余额:60085平台币）" is "60085").
std::string payCentreBalance(const std::string& dump, const std::string& way) {
    const std::vector<DumpLabel> labels = labelsOf(dump);
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        if (labels[i].text.rfind(way, 0) != 0) continue;
        const std::string& shown = labels[i + 1].text;
        const std::size_t from = shown.find("余额:");
        if (from == std::string::npos) continue;
        std::size_t at = from + std::string("余额:").size(), to = at;
        while (to < shown.size() && (std::isdigit(static_cast<unsigned char>(shown[to])) || shown[to] == '.')) ++to;
        return shown.substr(at, to - at);
    }
    return "";
}

// The purchases a tour's output noted, in order, each with the outcomes noted after it.
struct NotedPurchase {
    std::string what;
    std::vector<std::string> outcomes;
};
std::vector<NotedPurchase> notedPurchases(const std::string& output) {
    static const std::string kPurchase = "scenario note: purchase: ",
                             kOutcome = "scenario note: purchase outcome: ";
    std::vector<NotedPurchase> purchases;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kPurchase, 0) == 0) purchases.push_back({line.substr(kPurchase.size()), {}});
        else if (line.rfind(kOutcome, 0) == 0 && !purchases.empty())
            purchases.back().outcomes.push_back(line.substr(kOutcome.size()));
    }
    return purchases;
}

constexpr const char* kTourPublisherKey = "tour-publisher-key";
constexpr const char* kTourMallKey = "tour-mall-key";

// The servers of one orientation's run.
struct Stand : DemoStandIns {
    bool start(std::string& error, const std::string& dataSet = "demo-data.json") {
        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        if (!load(options, kTourPublisherKey, kTourMallKey, error, dataSet)) return false;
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

    // Writes the app home of an orientation's run; the command that plays it. The tour
    // itself has no run name; the update and lock runs shoot into the tour's folder with
    // a report of their own, the update run as an app with the channel SDK's old version.
    std::string prepare(const std::string& orientation, Stand& stand, const std::string& run = "",
                        const std::string& dataSet = "demo-data.json") {
        const std::string home = work + "/home-" + orientation + (run.empty() ? "" : "-" + run);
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
            << R"(/sdkapicoupon2/","boxPage":")" << base << R"(/box/download.html","chatURL":")" << base
            << R"(/game/chat/index.html?sysNum=1000&sourceId=1&lang=zh_CN","requestTimeout":15)"
            << (run == "update" ? R"(,"sdkVersion":"2")" : "") << R"(},"paymentApp":{"noticeKey":")"
            << DemoStandIns::kNoticeKey << R"("}})";
        return std::string("ALSOFT_DRIVERS=null '") + NIMBO_APP_PROGRAM + "' --home '" + home + "' --service-root '" +
               base + "' --scenario '" NIMBO_SOURCE_DIR "/tools/devserver/sdk-tour" + (run.empty() ? "" : "-" + run) +
               ".scenario' --shots '" + work + "/tour/" + orientation + "' --known-faults '" NIMBO_SOURCE_DIR
               "/tools/devserver/sdk-tour-known-faults.txt' --data-set " + dataSet +
               (run.empty() ? "" : " --report report-" + run + ".txt");
    }

    // An orientation's runs one after the other on its stand-ins: the tour, the update
    // run and the lock run; their output, one after the other, and the first failed status.
    RunResult playOrientation(const std::string& orientation, Stand& stand) {
        RunResult all;
        all.status = 0;
        for (const char* run : {"", "update", "lock"}) {
            RunResult one = runCommand(prepare(orientation, stand, run));
            all.output += one.output;
            if (all.status == 0) all.status = one.status;
        }
        return all;
    }

    // The two orientations' runs side by side, each on its own stand-ins.
    static void sideBySide(RunResult (&runs)[2], const std::function<RunResult(int)>& play) {
        std::thread other([&] { runs[1] = play(1); });
        runs[0] = play(0);
        other.join();
    }

    std::string work;
    Stand stands[2];
};

TEST_F(SdkTourTest, EveryScreenInBothOrientationsIsShotCheckedAndIndexed) {
    const char* const orientations[] = {"portrait", "landscape"};
    // The tour's own display, whatever the environment names: its web pages meet no other
    // program's windows.
    xtest::VirtualDisplay display(true);
    ASSERT_TRUE(display.ok()) << display.error();
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(stands[i].start(error)) << error;
    }
    RunResult runs[2];
    sideBySide(runs, [&](int i) { return playOrientation(orientations[i], stands[i]); });
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(orientations[i]);
        const std::string& out = runs[i].output;
        EXPECT_EQ(runs[i].status, 0) << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
        EXPECT_EQ(occurrences(out, "scenario passed"), 3u);
        EXPECT_FALSE(contains(out, "JS:ERROR")) << out;

        // Every screen was shot with its view tree and checked.
        const std::string folder = work + "/tour/" + orientations[i];
        for (const char* name : {"/report.txt", "/report-update.txt", "/report-lock.txt"}) {
            const std::string report = readFile(folder + name);
            EXPECT_TRUE(contains(report, "result\tpassed")) << name << "\n" << report;
        }
        // The update prompt and the minor's lock were shot.
        EXPECT_TRUE(std::filesystem::exists(folder + "/update-prompt.png"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/anti-addiction-lock.png"));
        int shots = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".png") continue;
            ++shots;
            auto dump = entry.path();
            EXPECT_TRUE(std::filesystem::exists(dump.replace_extension(".txt"))) << dump;
        }
        EXPECT_GE(shots, 80);
        // On the display the web pages show: the WeChat pay page's green title bar and
        // button are in its picture, the customer-service chat's blue bar in its, and no
        // shot was reported blank.
        EXPECT_FALSE(contains(out, "shows a web page blank")) << out;
        EXPECT_GT(countPixels(folder + "/pay-wechat-page.png",
                              [](int r, int g, int b) { return r < 40 && g > 170 && b > 70 && b < 120; }),
                  3000);
        EXPECT_TRUE(
            contains(readFile(folder + "/uc-customer-service.txt"), "/game/chat/index.html?sysNum=1000"));
        EXPECT_GT(countPixels(
                      folder + "/uc-customer-service.png",
                      [](int r, int g, int b) { return r < 90 && g > 75 && g < 100 && b > 150 && b < 185; }),
                  3000);
        // A shot waits for the animations under way to end: the comment bar, sent, rests
        // where it rests before a comment is typed (its toast, the shot's title, stays).
        EXPECT_LT(rowsDiffer(folder + "/uc-comment-sent.png", folder + "/uc-comments-by-time.png", 692, 720),
                  0.02);
        EXPECT_TRUE(contains(readFile(folder + "/uc-comment-sent.txt"), "评论成功，审核后展示"));
        // A shot waits for the toast of the step before to go.
        for (const char* shot :
             {"gifts-silver-privilege", "gifts-cumulative-recharge-second-week", "gifts-holiday",
              "hall-buy-gift-turntable", "hall-welfare-turntable", "hall-sponsor-privileges"})
            EXPECT_FALSE(contains(readFile(folder + "/" + shot + ".txt"), "HUDView")) << shot;

        // The road's outcomes: a claim was made whose reply changed its row (the tour
        // waits for the row's "已领取").
        const Stand& stand = stands[i];
        auto claim = stand.account->lastRequest("/getprop/privilege");
        ASSERT_TRUE(claim);
        EXPECT_TRUE(claim->accepted) << claim->refusal;
        EXPECT_EQ(claim->field("good_id"), "s1");
        // An order is paid when the payment company says so: the payment app told of the
        // Alipay orders it paid (the 648 bill and Pay 6), not of the one left unpaid; the
        // WeChat page's button paid the sponsor offer and Pay 6, not the order whose page
        // was left.
        const auto fieldsOf = [](const std::vector<devserver::ChannelServer::RecordedRequest>& requests,
                                 const char* field) {
            std::vector<std::string> values;
            for (const auto& request : requests) values.push_back(request.field(field));
            return values;
        };
        const auto alipayOrders = fieldsOf(stand.channel->requests("AlipayappBillion/apppay"), "n");
        const auto notices = fieldsOf(stand.channel->requests("paydesk/notify"), "out_trade_no");
        ASSERT_EQ(alipayOrders.size(), 3u);
        EXPECT_EQ(notices, (std::vector<std::string>{alipayOrders[1], alipayOrders[2]}));
        const auto weChatOrders = fieldsOf(stand.channel->requests("Wxh5Billion/h5pay"), "n");
        std::vector<std::string> paidOnPage;
        for (const auto& request : stand.channel->requests("paydesk/wechat"))
            if (request.method == "POST") paidOnPage.push_back(request.field("order"));
        ASSERT_EQ(weChatOrders.size(), 3u);
        EXPECT_EQ(paidOnPage, (std::vector<std::string>{weChatOrders[1], weChatOrders[2]}));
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
        // The sheet's order was paid in WeChat, which told the account server, once.
        auto sheetNotice = stand.account->requests("/pay/notify");
        ASSERT_EQ(sheetNotice.size(), 1u);
        EXPECT_TRUE(sheetNotice[0].accepted) << sheetNotice[0].refusal;
        EXPECT_EQ(sheetNotice[0].field("out_trade_no"), "SO-SHEET-1");
        EXPECT_EQ(sheetNotice[0].field("total_amount"), "12");
        // The tour noted each purchase as its pay screen showed it (what, its price, what
        // was to be paid and how), the game's own payments among them, and how each ended.
        const auto purchases = notedPurchases(out);
        ASSERT_EQ(purchases.size(), 14u) << out;
        for (const auto& purchase : purchases) EXPECT_FALSE(purchase.outcomes.empty()) << purchase.what;
        EXPECT_EQ(purchases[5].what, "大额礼包 648超值礼包 (648元), 615.6元 by Alipay");
        EXPECT_EQ(purchases[11].what, "the game's Pay 6: Star pack (6元), 4.75元 with a voucher, by Alipay");
        EXPECT_EQ(purchases[13].what, "the game's Sheet 12: 12元 by WeChat Pay on the publisher's pay sheet");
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
    for (const char* orientation : orientations) {
        for (const auto& entry : std::filesystem::directory_iterator(work + "/tour/" + orientation)) {
            if (entry.path().extension() == ".png") {
                EXPECT_TRUE(contains(html, std::string(orientation) + "/" + entry.path().filename().string()))
                    << entry.path();
            }
        }
    }
}

TEST_F(SdkTourTest, EveryScreenHoldsTheLongDataSetInBothOrientations) {
    // The tour on tools/devserver/demo-data-long.json: titles of 40 characters and more,
    // prices of seven, lists of none and of fifty, eleven prizes. It plays through, and
    // every layout finding is a known fault of that data set, none of them stale.
    const char* const orientations[] = {"portrait", "landscape"};
    // Its WeChat payments are made on a web page: the tour needs its display.
    xtest::VirtualDisplay display(true);
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string dataSet = "demo-data-long.json";
    for (auto& stand : stands) {
        std::string error;
        ASSERT_TRUE(stand.start(error, dataSet)) << error;
    }
    RunResult runs[2];
    sideBySide(runs, [&](int i) { return runCommand(prepare(orientations[i], stands[i], "", dataSet)); });
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(orientations[i]);
        const std::string& out = runs[i].output;
        EXPECT_EQ(runs[i].status, 0) << out.substr(out.size() > 20000 ? out.size() - 20000 : 0);
        EXPECT_EQ(occurrences(out, "scenario passed"), 1u);
        const std::string report = readFile(work + "/tour/" + orientations[i] + "/report.txt");
        EXPECT_TRUE(contains(report, "result\tpassed")) << report.substr(report.size() > 5000 ? report.size() - 5000 : 0);
        EXPECT_TRUE(contains(report, "\tknown\t")) << "the long data set shows its known faults";
        EXPECT_FALSE(contains(report, "\nstale\t")) << report;
        // The purchases noted carry the long data set's figures as the pay centre showed
        // them: the large bill of 64800.50 yuan, 61560.47 to pay by Alipay.
        int largeBills = 0, byAlipay = 0;
        for (const auto& purchase : notedPurchases(out)) {
            if (purchase.what.rfind("大额礼包 648超值礼包·", 0) != 0) continue;
            ++largeBills;
            byAlipay += contains(purchase.what, "(64800.50元), 61560.47元 by Alipay");
        }
        EXPECT_EQ(largeBills, 3);
        EXPECT_EQ(byAlipay, 2);

        // Every figure of the user centre's home is the account's own, as its purse holds it:
        // the balances the pay centre showed before them (nothing was paid from them after),
        // as the server tells them now; the vouchers and unread messages its lists hold (less
        // the voucher claimed after the home was shot).
        const std::string folder = work + "/tour/" + orientations[i];
        const auto home = homeFigures(readFile(folder + "/uc-home.txt"));
        const std::string payCentre = readFile(folder + "/pay-centre.txt");
        const Stand& stand = stands[i];
        const auto ask = [&](const std::string& path, const std::string& json) {
            const auto table = devserver::ChannelServer::testKeyTable();
            httplib::Client client(stand.server->baseUrl());
            auto res = client.Post(("/sdkapicoupon2/" + path).c_str(),
                                   devserver::ChannelServer::encodeReply(json, table), "text/html");
            rapidjson::Document doc;
            const std::string body =
                res ? devserver::ChannelServer::decodeRequest(res->body, table).value_or("") : std::string();
            doc.Parse(body.c_str(), body.size());
            return doc;
        };
        const rapidjson::Document coins = ask("Ttbpay/getTTB", R"({"z":"1","b":"demo01"})");
        ASSERT_TRUE(coins.IsObject() && coins.HasMember("b"));
        EXPECT_EQ(home.at("平台币"), coins["b"].GetString());
        for (const char* balance : {"平台币", "代金券", "星币"}) {
            SCOPED_TRACE(balance);
            ASSERT_TRUE(home.count(balance));
            const double figure = std::strtod(home.at(balance).c_str(), nullptr);
            EXPECT_GE(figure, 0);
            // Shown as money, cut to the fen: never rounded up in the player's favour.
            EXPECT_EQ(payCentreBalance(payCentre, balance), foundation::money::text(home.at(balance)).value_or("?"));
        }
        // Each row of a list of the account's (its pages one after the other) to `visit`.
        const auto eachRow = [&](const std::string& path, httplib::Params params, const char* rows,
                                 const std::function<void(const rapidjson::Value&)>& visit) {
            for (int page = 1; page < 100; ++page) {
                params.erase("pagecode");
                params.emplace("pagecode", std::to_string(page));
                httplib::Client client(stand.server->baseUrl());
                auto res = client.Get(("/sdkapicoupon2/" + path).c_str(), params, httplib::Headers{});
                ASSERT_TRUE(res);
                rapidjson::Document list;
                list.Parse(res->body.c_str());
                ASSERT_TRUE(list.IsObject() && list.HasMember(rows) && list[rows].IsArray()) << res->body;
                if (list[rows].Empty()) return;
                for (const auto& row : list[rows].GetArray()) visit(row);
            }
        };
        long count = 0, cents = 0;
        eachRow("Sdkhomexiao/mycoupon",
                {{"username", "demo01"}, {"gid", "1"}, {"cpsId", "1"}, {"appid", "1"}, {"status", "1"}}, "lists",
                [&](const rapidjson::Value& v) {
                    if (std::string(v["cid"].GetString()) == "31") return;
                    ++count;
                    cents += std::lround(std::strtod(v["coupon_money"].GetString(), nullptr) * 100);
                });
        // Money as the server writes it: "50248.5", "379".
        std::string total = std::to_string(cents / 100);
        if (cents % 100) total += "." + std::string(cents % 10 ? std::to_string(100 + cents % 100).substr(1)
                                                               : std::to_string(cents % 100 / 10));
        EXPECT_EQ(home.at("vouchers"), "￥" + total);
        EXPECT_EQ(home.at("voucher count"), "共" + std::to_string(count) + "张");
        long unread = 0;
        eachRow("Mynews/listnews", {{"username", "demo01"}, {"channel", "1"}}, "c",
                [&](const rapidjson::Value& message) { unread += std::string(message["status"].GetString()) == "0"; });
        EXPECT_EQ(home.at("unread"), std::to_string(unread));
    }
}

// A known fault excuses one text: a finding about a text names it whole, never with '*'
// (a wildcard label would also excuse a cut amount or price in the same view).
TEST(SdkTourKnownFaults, EachNamesTheTextItExcuses) {
    std::ifstream file(NIMBO_SOURCE_DIR "/tools/devserver/sdk-tour-known-faults.txt");
    ASSERT_TRUE(file);
    std::string line;
    int faults = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        ++faults;
        const auto open = line.find('"'), close = line.rfind('"');
        const bool aboutText = line.find(" is cut") != std::string::npos ||
                               line.find(" is hard to read") != std::string::npos ||
                               line.find(" is covered") != std::string::npos;
        if (open == std::string::npos || close == open) {
            EXPECT_FALSE(aboutText) << "names no text: " << line;
            continue;
        }
        EXPECT_EQ(line.substr(open, close - open).find('*'), std::string::npos) << "a wildcard text: " << line;
    }
    EXPECT_GT(faults, 0);
}

}  // namespace
