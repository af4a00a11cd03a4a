// From the tap on a gift-centre menu entry to its page shown, on the real clock: the request
// goes out through the mall's transport to the mall server's stand-in on 127.0.0.1, whose
// reply lists n entries, and the page is bound and laid out in the landscape window. Pages:
// the cumulative recharge (menu 6, n tiers in a tab), the holiday welfare (menu 10, n reward
// columns) and the time-limited gifts (menu 2, n packages).
//
// Counters: the entries, the reply's size, `longest_turn_ms`, the longest single turn of
// the main loop between the tap and the page (what a player sees as the longest frame: the
// reply is read into its models off the main thread), and `peak_MB`, the most memory the
// process held while the page ran (its resident peak, the dev server's stand-in and its
// reply text included). Figures vary with the machine's load; take the minimum of several
// repetitions (--benchmark_repetitions=5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "bench/sdk/BenchApp.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Settings.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/ZelJHNetworkManager.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/gifts/ZelJHPropsGiftsView.h"
#include "sdk/mall/welfare/ZelWelfare.h"
#include "tools/devserver/AccountServer.h"

namespace {

using foundation::Value;

const char* const kSmallMenu = "7";

// The texts joined (appended in place: a list of 100,000 entries is built in one string).
void add(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.append(part);
}

// Where the props' pictures are: the stand-in's address once it runs (the reply then goes
// out as it stands, not rewritten with the address per request).
std::string& iconBase() {
    static std::string base = "{base}";
    return base;
}

void addItem(std::string& out, long i) {
    add(out, {R"({"name":"元宝)", std::to_string(i % 100), R"(","mid":"m)", std::to_string(i),
              R"(","amount":)", std::to_string(i + 1), R"(,"desc":"可在商城购买道具","icon":")", iconBase(),
              R"(/game/icons/ingot.png"})"});
}

// An entry's fields, then its two props.
void addEntry(std::string& out, long i, std::initializer_list<std::string_view> fields, const char* itemsKey) {
    if (i) out += ',';
    out += '{';
    add(out, fields);
    add(out, {R"(,")", itemsKey, R"(":[)"});
    addItem(out, i);
    out += ',';
    addItem(out, i + 1);
    out += "]}";
}

// The menu's reply JSON with n entries, written as text (a server's reply is text).
std::string cumulative(long n) {
    std::string out =
        R"({"code":200,"msg":"success","data":{"menu_id":"6","title":"累计充值","rule_1":"活动期间累计充值即可领取",)"
        R"("day_gift_get":1,"menu_info":{"total_money":"128","list":[{"id":"w1","title":"首周累充","content":"规则",)"
        R"("total_money":"128","refresh_time":259200,"day_nums":7,"list":[)";
    for (long i = 0; i < n; ++i) {
        const std::string k = std::to_string(i), money = std::to_string(30 + i);
        addEntry(out, i,
                 {R"("full_id":"f)", k, R"(","title":"档位)", k, R"(","total_money":")", money,
                  R"(","is_open":1,"is_get":0)"},
                 "items");
    }
    return out + "]}]}}}";
}

std::string holiday(long n) {
    std::string out =
        R"({"code":200,"msg":"success","data":{"menu_id":"10","title":"节日福利","rule_1":"活动期间累计充值即可领取",)"
        R"("day_gift_get":1,"menu_info":{"list":{"id":"h1","title":"冬日福利","contents":"累计充值领好礼",)"
        R"("start_time":"2026.12.01","end_time":"2026.12.31","prop_list":[)";
    for (long i = 0; i < n; ++i) {
        const std::string k = std::to_string(i), money = std::to_string(6 + i);
        addEntry(out, i,
                 {R"("id":"c)", k, R"(","title":"暖冬)", k, R"(","total_money":")", money,
                  R"(","is_open":1,"is_get":0)"},
                 "items");
    }
    return out + "]}}}}";
}

std::string timeLimited(long n) {
    std::string out =
        R"({"code":200,"msg":"success","data":{"menu_id":"2","title":"限时礼包","rule_1":"限时特惠",)"
        R"("rule_2":"活动结束后礼包下架","day_gift_get":1,"menu_info":{"refresh_time":"172800","list":[)";
    for (long i = 0; i < n; ++i) {
        const std::string k = std::to_string(i), money = std::to_string(6 + i % 100);
        addEntry(out, i,
                 {R"("good_id":"tl)", k, R"(","gift_name":"限时礼包)", k, R"(","is_buy":0,"gift_money":")", money,
                  R"(","optional_num":0,"is_all_fixed":0,"optional_gift":[])"},
                 "fixed_gift");
    }
    return out + "]}}}";
}

const char* const kSmallReply =
    R"({"code":200,"msg":"success","data":{"menu_id":"7","title":"等级限购","menu_info":{"list":[{"good_id":"lv1",)"
    R"("good_name":"等级限购礼包","lost_time":7200,"money":"18","is_buy":0,"items":[]}]}}})";

// The process's app: a home, the real clock, a key window, the mall started with the gift
// centre and welfare pages, and the stand-in.
struct MallApp {
    MallApp() {
        home = benchsupport::freshPlatform(NIMBO_SOURCE_DIR "/resources");
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();

        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        server = std::make_unique<devserver::DevServer>(options);
        devserver::AccountServerStandIn::Options standInOptions;
        standInOptions.signKey = foundation::Settings::shared().string("publisher.signKey");
        standInOptions.mallSignKey = foundation::Settings::shared().string("mall.signKey");
        standIn = std::make_unique<devserver::AccountServerStandIn>(*server, standInOptions);
        server->start();
        iconBase() = server->baseUrl();
        foundation::Settings::shared().set("mall.serverRoot", server->baseUrl() + "/mall");
        clearMenus();

        mall::ZelPropsSDK::sharedInstance().props_initDatasWithDevicesInfoPlatformId(
            "6F9619FF-8B86-D011-B42D-00C04FC964FF", "256");
        mall::registerGiftCentre();
        mall::registerWelfare();
    }
    ~MallApp() {
        if (gifts) gifts->removeFromSuperview();
        gifts.reset();
        server->stop();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    // The stand-in with the small menu only: a measured menu's long reply does not stay for
    // the benchmarks after it.
    void clearMenus() {
        standIn->reset();
        standIn->setReply("/boot/redlist", R"({"code":200,"data":{"list":[]}})");
        setMenu(kSmallMenu, kSmallReply);
    }

    void setMenu(const std::string& menuId, std::string reply) {
        devserver::ScriptedReply r;
        r.json = std::move(reply);
        standIn->setReplyWhen("/newmenu/index", "menu_id", menuId, r);
    }

    // The gift centre on the small menu and the measured one.
    void open(const std::string& menuId) {
        if (gifts) gifts->removeFromSuperview();
        auto w = std::dynamic_pointer_cast<mall::ZelPropsGiftsWindow>(mall::ZelPropsClasses::makeWindow("1", false));
        auto role = publisher::ZelJSuperRoleModel::modelWithDictionary(Value::dictionary({
            {"super_user_id", "9001"}, {"role_id", "r1"}, {"superrole_id", "70001"}, {"game_id", "100"},
            {"service_id", "3"}, {"service_name", "一区"}, {"role_name", "勇士"}, {"role_level", "25"},
            {"platform_id", "256"},
        }));
        w->setUserInfo(role);
        mall::ZelJHMenuList entries;
        for (const std::string& id : {std::string(kSmallMenu), menuId}) {
            auto entry = std::make_shared<mall::ZelJHMenuItem>();
            entry->menu_id = id;
            entry->menu_name = "菜单" + id;
            entries.push_back(entry);
        }
        w->setMenuInfo(entries);
        w->show();
        gifts = w;
        waitForPage(kSmallMenu);
    }

    // Taps the entry and runs the main loop until its page is bound and laid out; the
    // longest turn of the loop meanwhile.
    double tapAndWait(const std::string& menuId) {
        driver.tapText("菜单" + menuId);
        return waitForPage(menuId);
    }

    double waitForPage(const std::string& menuId) {
        return benchsupport::runUntilShown(*window, [&] {
            return gifts->lastMenu() && gifts->lastMenu()->menuId() == menuId &&
                   mall::ZelJHNetworkManager::requestsInFlight() == 0;
        });
    }

    std::string home;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<devserver::AccountServerStandIn> standIn;
    std::shared_ptr<mall::ZelPropsGiftsWindow> gifts;
    ui::TestDriver driver;
};

// The process's resident peak (VmHWM) in megabytes, and a fresh start for it from what the
// process holds now: a benchmark reports its own peak, not the largest of those run before
// it.
void resetPeakMemory() {
    foundation::dispatch::returnFreedMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMemoryMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;  // kB
    return 0;
}

MallApp& app() {
    static MallApp* instance = new MallApp();
    return *instance;
}

void measure(benchmark::State& state, const std::string& menuId, std::string (*reply)(long)) {
    MallApp& a = app();
    a.clearMenus();
    a.open(kSmallMenu);
    resetPeakMemory();
    std::string text = reply(state.range(0));
    const double bytes = static_cast<double>(text.size());
    a.setMenu(menuId, std::move(text));
    a.open(menuId);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.tapAndWait(kSmallMenu);
        state.ResumeTiming();
        longest = std::max(longest, a.tapAndWait(menuId));
    }
    const bool shown = a.gifts->lastMenu() && a.gifts->lastMenu()->menuId() == menuId;
    if (!shown) state.SkipWithError("the page was not shown");
    state.counters["entries"] = static_cast<double>(state.range(0));
    state.counters["reply_MB"] = bytes / 1e6;
    state.counters["longest_turn_ms"] = longest;
    state.counters["peak_MB"] = peakMemoryMB();
}

void BM_CumulativeRechargePage(benchmark::State& state) { measure(state, "6", cumulative); }
void BM_HolidayWelfarePage(benchmark::State& state) { measure(state, "10", holiday); }
void BM_TimeLimitedGiftPage(benchmark::State& state) { measure(state, "2", timeLimited); }

// The stages of the same road, each alone, for the cumulative recharge's reply: the stand-in
// building its reply and the transport reading it (the body as the loader hands it over),
// the parse of the body to a Value, and the mapping of the Value to the menu's models.
void BM_StandInAndTransport(benchmark::State& state) {
    MallApp& a = app();
    const std::string text = cumulative(state.range(0));
    a.setMenu("6", text);
    const net::URLRequest request = mall::ZelJHNetworkManager::requestForGet(
        mall::ZelJHNetworkManager::urlForPath("/newmenu/index"), Value::dictionary({{"menu_id", "6"}}));
    std::size_t received = 0;
    for (auto _ : state) {
        std::promise<std::size_t> done;
        net::URLSession::sharedSession()
            ->dataTask(request, [&done](const std::string& data, auto, const net::URLError&) {
                done.set_value(data.size());
            })
            ->resume();
        received = done.get_future().get();
    }
    if (received < text.size()) state.SkipWithError("the reply did not arrive whole");
    state.counters["reply_MB"] = static_cast<double>(received) / 1e6;
}

void BM_ParseReply(benchmark::State& state) {
    const std::string text = cumulative(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Value::fromJSON(text));
}

void BM_MapReply(benchmark::State& state) {
    const Value reply = Value::fromJSON(cumulative(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(mall::ZelJHPropsGiftsViewModel::featureModelForMenuID("6", reply["data"]));
}

#define STAGE_SIZES Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_StandInAndTransport)->STAGE_SIZES;
BENCHMARK(BM_ParseReply)->STAGE_SIZES;
BENCHMARK(BM_MapReply)->STAGE_SIZES;

#define MENU_PAGE_SIZES Arg(10)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_CumulativeRechargePage)->MENU_PAGE_SIZES;
BENCHMARK(BM_HolidayWelfarePage)->MENU_PAGE_SIZES;
BENCHMARK(BM_TimeLimitedGiftPage)->MENU_PAGE_SIZES;

}  // namespace
