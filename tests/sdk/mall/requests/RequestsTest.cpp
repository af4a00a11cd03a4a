// The request view model against the mall server's stand-in: what each operation sends
// and signs, which block each reply reaches with what, and the per-window model cache.
#include <atomic>
#include <functional>

#include "platform/ui/HUD.h"
#include "sdk/mall/boot/MallBootFixture.h"
#include "sdk/mall/core/ZelJHPropsGiftsViewModel.h"
#include "sdk/mall/core/models/ActivityModels.h"
#include "sdk/mall/core/models/ResourceHallModels.h"
#include "support/ReplyGate.h"

namespace malltest {
namespace {

using mall::ZelJHPropsGiftsViewModel;
using VM = ZelJHPropsGiftsViewModel;

// What a request's blocks received.
struct Outcome {
    // Stays "none" when neither block runs, so a case can tell a dropped reply from one that
    // reached the failure block.
    std::string block = "none";  // "success", "failure" or "none"
    std::string payload;         // a value's JSON, or "N records"
};

// Reports only the count, so list cases compare how many records were parsed, not their contents;
// two parsed gift records give "2 records".
template <class Record>
std::string describe(const std::vector<std::shared_ptr<Record>>& list) {
    return std::to_string(list.size()) + " records";
}

class RequestsTest : public MallBootTest {
protected:
    void SetUp() override {
        MallBootTest::SetUp();
        vm = VM::create();
    }
    // Runs a request and waits until the stand-in has answered it and its blocks ran.
    void run(const std::function<void()>& request) {
        // The count is taken before sending so the wait only succeeds on this request; without it,
        // any earlier recorded request would end the wait at once.
        std::size_t before = standIn().requests().size();
        request();
        // Waits up to 10 seconds. EXPECT rather than ASSERT means a request that never arrives is
        // reported, but the caller still goes on to inspect its outcome.
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().requests().size() > before; }, 10.0));
        settle();
    }
    // Blocks that record into the outcome.
    VM::ReplyBlock success(Outcome& o) {
        // Each block captures the Outcome by reference, so the Outcome must outlive the request;
        // the tests keep it on the stack until run() returns. Each call assigns the whole Outcome,
        // so a later block would overwrite an earlier one.
        return [&o](const Value& v) { o = {"success", v.toJSON()}; };
    }
    template <class Record>
    VM::ListBlock<Record> list(Outcome& o) {
        return [&o](const std::vector<std::shared_ptr<Record>>& l) { o = {"success", describe(l)}; };
    }
    VM::FailureBlock failure(Outcome& o) {
        return [&o](const Value& v) { o = {"failure", v.toJSON()}; };
    }
    // Only the menu id varies. The other ids match the fixture's role, so signed and unsigned
    // requests can be checked against the same values.
    Value menuQuery(const std::string& menuId) {
        return Value::dictionary({{"game_id", "100"}, {"server_id", "3"}, {"role_id", "70001"},
                                  {"menu_id", menuId}, {"super_user_id", "9001"}});
    }

    std::shared_ptr<VM> vm;
    // Taken when the fixture object is constructed, which is before SetUp runs.
    std::shared_ptr<publisher::ZelJSuperRoleModel> r = role();
};

TEST_F(RequestsTest, EachOperationSendsItsPathAndSignedForm) {
    // A "long" form carries both sign and good_id, a "short" one only sign. An empty menuId,
    // goodId or remarks is compared with whatever field() returns for that name.
    struct Case {
        const char* name;
        std::function<void(VM&, const std::shared_ptr<publisher::ZelJSuperRoleModel>&)> call;
        const char* method;
        const char* path;
        const char* form;  // "long", "short" or "" (an unsigned GET)
        const char* menuId;
        const char* goodId;
        const char* remarks;
    } cases[] = {
        {"menu data", [this](VM& m, auto&) { m.loadMenuDataWithDicSuccessBlockFailureBlock(menuQuery("11"), nullptr, nullptr); },
         "GET", "/newmenu/index", "", "11", "", ""},
        {"shop list", [](VM& m, auto&) { m.getShopListWithSuccessBlockFailureBlock(nullptr, nullptr); }, "GET",
         "/shop/index", "", "", "", ""},
        {"coins", [](VM& m, auto& r) { m.getShopCoinsWithUserInfoSuccessBlockFailureBlock(r, nullptr, nullptr); },
         "POST", "/shop/coins", "short", "", "", "1"},
        {"sign-in", [](VM& m, auto& r) { m.shopSigninWithUserInfoSuccessBlockFailureBlock(r, nullptr, nullptr); },
         "POST", "/shop/signin", "short", "", "", "1"},
        {"loop gift", [](VM& m, auto& r) { m.shopLoopgiftWithUserInfoSuccessBlockFailureBlock(r, nullptr, nullptr); },
         "POST", "/shop/loopgift", "long", "96", "1", "1"},
        {"gift list",
         [](VM& m, auto& r) { m.getShopGiftListWithUserInfoSuccessBlockFailureBlock(r, nullptr, nullptr); }, "POST",
         "/shop/gift", "short", "", "", "1"},
        {"exchange",
         [](VM& m, auto& r) { m.shopExchangeWithUserInfoGood_idSuccessBlockFailureBlock(r, "g 5&6", nullptr, nullptr); },
         "POST", "/shop/exchange", "long", "97", "g 5&6", "1"},
        {"daily gift",
         [](VM& m, auto& r) {
             // Only the menu id is passed in, yet good_id and remarks both arrive as "1". The view
             // model sets them itself.
             m.dayGiftImageGetByMenuIDInfoModelSuccessBlockFailureBlock("11", r, nullptr, nullptr);
         },
         "POST", "/getprop/daymenu", "long", "11", "1", "1"},
        {"card flop",
         [](VM& m, auto& r) { m.luckFlopGetByRemarkInfoModelSuccessBlockFailureBlock("2", r, nullptr, nullptr); },
         "POST", "/getprop/luckflop", "long", "19", "1", "2"},
        {"row claim",
         [](VM& m, auto& r) {
             // The model string "o+1" goes out as both good_id and remarks. Its "+" checks that
             // form encoding keeps it from reading back as a space.
             m.getpropInfiniteWithMenuIDInfoModelModelUrlSuccessBlockFailureBlock("14", r, "o+1", "/getprop/supportpower",
                                                                                  nullptr, nullptr);
         },
         "POST", "/getprop/supportpower", "long", "14", "o+1", "o+1"},
        {"row order",
         [](VM& m, auto& r) {
             // The order id "o2" likewise fills both good_id and remarks, under menu 11.
             m.postInfiniteOrderMenuIDModelInfoModelSuccessBlockFailureBlock("11", "o2", r, nullptr, nullptr);
         },
         "POST", "/neworder/index", "long", "11", "o2", "o2"},
        {"claim",
         [](VM& m, auto& r) {
             // The remark "tab 1" has a space and must arrive unchanged. The URL argument picks
             // the path.
             m.getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock("6", "t9", "tab 1", r,
                                                                                 "/getprop/cumulative", nullptr, nullptr);
         },
         "POST", "/getprop/cumulative", "long", "6", "t9", "tab 1"},
        {"order",
         [](VM& m, auto& r) {
             // Same path as the row order, but here good_id and remarks come from separate
             // arguments: p1 and r1.
             m.commonChargeWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock("18", "p1", "r1", r, nullptr,
                                                                                  nullptr);
         },
         "POST", "/neworder/index", "long", "18", "p1", "r1"},
        {"token rule",
         [](VM& m, auto& r) {
             // The token rule sends all three ids as given, to a path of its own.
             m.getLuckflopWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock("19", "30", "1", r, nullptr, nullptr);
         },
         "POST", "/luckflop/get", "long", "19", "30", "1"},
        {"recharge chances",
         [](VM& m, auto& r) {
             // The recharge-chances request also sends its menu, good and remark arguments
             // unchanged.
             m.getAllInfinitebrushWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock("20", "1", "2", r, nullptr,
                                                                                          nullptr);
         },
         "POST", "/infinitebrush/getall", "long", "20", "1", "2"},
        {"recharge end",
         [](VM& m, auto& r) {
             // Only the remark "17" is passed. Menu 20 and good_id 1 are filled in by the view
             // model, and the URL argument picks the end path.
             m.infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock("17", r, "/infinitebrush/end", nullptr,
                                                                               nullptr);
         },
         "POST", "/infinitebrush/end", "long", "20", "1", "17"},
        {"red dots",
         [](VM& m, auto& r) { m.getBootRedlistStatusWithInfoModelSuccessBlockFailureBlock(r, nullptr, nullptr); },
         "GET", "/boot/redlist", "", "", "", ""},
    };
    // All cases share one view model. Because run() waits for the request count to grow, back() is
    // the request this case just sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run([&] { c.call(*vm, r); });
        auto sent = standIn().requests().back();
        EXPECT_TRUE(sent.accepted) << sent.refusal;
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.path, c.path);
        std::string form = c.form;
        // Signing and good_id are tied to the form: an unsigned GET has neither, a short form only
        // sign, a long form both.
        EXPECT_EQ(sent.hasField("sign"), !form.empty());
        EXPECT_EQ(sent.hasField("good_id"), form == "long");
        EXPECT_EQ(sent.field("menu_id"), c.menuId);
        EXPECT_EQ(sent.field("good_id"), c.goodId);
        EXPECT_EQ(sent.field("remarks"), c.remarks);
        if (!form.empty()) {
            // The publisher's role id goes as role_id, the game's as player_id.
            EXPECT_EQ(sent.field("role_id"), "70001");
            // The player id holds a space, "&" and "+", and the role name is non-ASCII plus "&".
            // Wrong form encoding would split or alter them.
            EXPECT_EQ(sent.field("player_id"), "r 1&2+3");
            EXPECT_EQ(sent.field("role_name"), "勇士 A&B");
            EXPECT_EQ(sent.field("game_id"), "100");
        }
    }
    // The red-dot request is an unsigned GET, yet it still carries the player and server ids. The
    // shop list, also unsigned, carries no game id.
    auto dots = standIn().lastRequest("/boot/redlist");
    EXPECT_EQ(dots->field("player_id"), "r 1&2+3");
    EXPECT_EQ(dots->field("server_id"), "3");
    EXPECT_FALSE(standIn().lastRequest("/shop/index")->hasField("game_id"));
}

TEST_F(RequestsTest, RepliesReachTheirBlocks) {
    // Dropping the connection with no body stands in for being offline.
    devserver::ScriptedReply closed;
    closed.closeConnection = true;
    auto json = [](const char* text) {
        devserver::ScriptedReply reply;
        reply.json = text;
        return reply;
    };
    struct Case {
        const char* name;
        const char* path;
        devserver::ScriptedReply reply;
        std::function<void(VM&, Outcome&)> call;
        const char* block;
        const char* payload;  // "" when no block runs
        const char* toast;    // "" when none
    };
    auto coins = [this](VM& m, Outcome& o) {
        m.getShopCoinsWithUserInfoSuccessBlockFailureBlock(r, success(o), failure(o));
    };
    auto charge = [this](VM& m, Outcome& o) {
        m.commonChargeWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock("18", "p1", "r1", r, success(o),
                                                                              failure(o));
    };
    auto brushEnd = [this](VM& m, Outcome& o) {
        m.infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock("5", r, "/infinitebrush/end", success(o),
                                                                          failure(o));
    };
    auto dayGift = [this](VM& m, Outcome& o) {
        m.dayGiftImageGetByMenuIDInfoModelSuccessBlockFailureBlock("11", r, list<mall::Items>(o), failure(o));
    };
    // Codes decide the route. Both 200 and "200" count as success. Other codes on coins and orders
    // reach no block. An order's refusal message is toasted as sent, markup and all. An offline
    // coins request stays silent, while an offline order reaches failure. The card flop passes
    // even a 500 reply whole to success. Recharge end sends code 0 to failure. A daily gift list
    // that is empty reaches no block, and the non-object entry "x" is dropped, giving 1 record.
    Case cases[] = {
        {"coins 200", "/shop/coins", json(R"({"code":200,"data":{"coins":"30","gift":[]}})"), coins, "success",
         R"({"coins":"30","gift":[]})", ""},
        {"coins other code", "/shop/coins", json(R"({"code":201,"msg":"x"})"), coins, "none", "", ""},
        {"coins offline", "/shop/coins", closed, coins, "none", "", ""},
        {"order 200", "/neworder/index", json(R"({"code":"200","data":{"order_id":"S1"}})"), charge, "success",
         R"({"order_id":"S1"})", ""},
        {"order 200 without data", "/neworder/index", json(R"({"code":200})"), charge, "success", "{}", ""},
        {"order refused", "/neworder/index", json(R"({"code":201,"msg":"<b>库存不足</b>"})"), charge, "none", "",
         "<b>库存不足</b>"},
        {"order offline", "/neworder/index", closed, charge, "failure", "", ""},
        {"exchange refused", "/shop/exchange", json(R"({"code":201,"msg":"金币不足"})"),
         [this](VM& m, Outcome& o) {
             // An exchange refusal shows its message as an error toast and runs neither block.
             m.shopExchangeWithUserInfoGood_idSuccessBlockFailureBlock(r, "3", success(o), failure(o));
         },
         "none", "", "金币不足"},
        {"card flop 500", "/getprop/luckflop", json(R"({"code":500,"msg":"m"})"),
         [this](VM& m, Outcome& o) { m.luckFlopGetByRemarkInfoModelSuccessBlockFailureBlock("1", r, success(o), failure(o)); },
         "success", R"({"code":500,"msg":"m"})", ""},
        {"recharge end refused", "/infinitebrush/end", json(R"({"code":0,"msg":"no"})"), brushEnd, "failure",
         R"({"code":0,"msg":"no"})", ""},
        {"recharge end 200", "/infinitebrush/end", json(R"({"code":200,"data":[]})"), brushEnd, "success",
         R"({"code":200,"data":[]})", ""},
        {"daily gift, empty list", "/getprop/daymenu", json(R"({"code":200,"data":{"list":[]}})"), dayGift, "none",
         "", ""},
        {"daily gift", "/getprop/daymenu", json(R"({"code":200,"data":{"list":[{"name":"元宝","amount":5},"x"]}})"),
         dayGift, "success", "1 records", ""},
        {"shop list without data", "/shop/index", json(R"({"code":200})"),
         [this](VM& m, Outcome& o) { m.getShopListWithSuccessBlockFailureBlock(list<mall::ZelJHVoucherListModel>(o), failure(o)); },
         "success", "0 records", ""},
        {"gift list", "/shop/gift", json(R"({"code":200,"data":[{"id":"1","items":[]},{"id":"2"},7]})"),
         [this](VM& m, Outcome& o) {
             // The bare 7 in the list is not an object and is skipped, so two of the three entries
             // become records.
             m.getShopGiftListWithUserInfoSuccessBlockFailureBlock(r, list<mall::ZelJHShopGiftModel>(o), failure(o));
         },
         "success", "2 records", ""},
        {"red dots", "/boot/redlist",
         json(R"({"code":200,"data":{"list":[{"menu_id":"11","red_status":1},{"menu_id":"12","red_status":0}]}})"),
         [this](VM& m, Outcome& o) {
             // Both entries become records whatever their red_status.
             m.getBootRedlistStatusWithInfoModelSuccessBlockFailureBlock(r, list<mall::ZelRedlistItem>(o), failure(o));
         },
         "success", "2 records", ""},
        {"a body that is no JSON", "/getprop/online", json("<html>busy</html>"),
         [this](VM& m, Outcome& o) {
             // A body that does not parse reaches neither block and raises no toast.
             m.getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock("8", "1", "1", r, "/getprop/online",
                                                                                 success(o), failure(o));
         },
         "none", "", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first means lastText sees only this case's toast; an expected "" means none was
        // shown.
        ui::HUDRecorder::shared().clear();
        standIn().setReply(c.path, c.reply);
        Outcome o;
        run([&] { c.call(*vm, o); });
        EXPECT_EQ(o.block, c.block);
        // The payload is checked only where the case expects one.
        if (*c.payload) EXPECT_EQ(o.payload, c.payload);
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), c.toast);
    }
}

TEST_F(RequestsTest, MenuDataFillsTheCacheByMenuId) {
    // Reports whether the success block got the view model's own cache, compared by address rather
    // than by contents, so a copy would fail.
    auto load = [&](const std::string& menuId, const std::string& reply) {
        setReply("/newmenu/index", reply);
        bool called = false;
        run([&] {
            vm->loadMenuDataWithDicSuccessBlockFailureBlock(
                menuQuery(menuId), [&](const VM::ModelCache& cache) { called = &cache == &vm->mDict(); }, nullptr);
        });
        return called;
    };
    // Menus without a model leave the cache as it is but still answer.
    for (const char* menu : {"16", "1", "21"}) {
        EXPECT_TRUE(load(menu, R"({"code":200,"data":{"title":"x"}})")) << menu;
        EXPECT_TRUE(vm->mDict().empty()) << menu;
    }
    // Menus 11 and 14 both map to the resource props model, so each gets its own entry under its
    // own id.
    EXPECT_TRUE(load("11", R"({"code":200,"data":{"title":"资源柜","menu_info":{"list":[{"id":"o1"}]}}})"));
    EXPECT_TRUE(load("14", R"({"code":200,"data":{"title":"赞助"}})"));
    ASSERT_EQ(vm->mDict().size(), 2u);
    // The pointer is kept so the reload of 11 below can prove that 14's entry is the same object.
    auto sponsor = vm->mDict().at("14");
    auto cabinet = std::dynamic_pointer_cast<mall::ZelResourcesPropsModel>(vm->mDict().at("11"));
    ASSERT_TRUE(cabinet);
    EXPECT_EQ(cabinet->menu_info->list[0]->ID, "o1");
    EXPECT_TRUE(std::dynamic_pointer_cast<mall::ZelResourcesPropsModel>(sponsor));
    // Loading 11 again replaces only 11.
    EXPECT_TRUE(load("11", R"({"code":"200","data":{"title":"新"}})"));
    EXPECT_EQ(vm->mDict().at("11")->title, "新");
    EXPECT_EQ(vm->mDict().at("14"), sponsor);
    // "200" without data gives an empty model; "0200" is no success.
    EXPECT_TRUE(load("2", R"({"code":200})"));
    auto limited = std::dynamic_pointer_cast<mall::ZelTimeLimitGiftModel>(vm->mDict().at("2"));
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->title, std::nullopt);
    EXPECT_EQ(limited->day_gift_get, 0);
    EXPECT_FALSE(limited->menu_info);
    // "0200" is compared as text, not as a number, so the success block does not run and no entry
    // for 8 appears.
    EXPECT_FALSE(load("8", R"({"code":"0200","data":{}})"));
    EXPECT_EQ(vm->mDict().count("8"), 0u);
}

// Two loads of one menu (a reload on becoming active, another after a payment) answered in
// the other order: the earlier load's late answer, reply or failure, changes neither the
// cache nor the screen the later one bound.
TEST_F(RequestsTest, AMenuLoadAnsweredAfterALaterOneOfItsMenuChangesNothing) {
    struct Case {
        const char* name;
        bool lateFails;
    } cases[] = {{"late reply", false}, {"late failure", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view model per case means its cache holds no entry from the earlier case.
        vm = VM::create();
        auto gate = std::make_shared<testsupport::ReplyGate>();
        auto arrived = std::make_shared<std::atomic<int>>(0);
        const bool fails = c.lateFails;
        // The first request to reach the handler waits at the gate and answers "旧", or drops the
        // connection. Any later request answers "新" at once. The gate and counter are captured as
        // shared pointers, so the handler holds its own references to them.
        standIn().setHandler("/newmenu/index", [gate, arrived, fails](const devserver::RecordedRequest&) {
            devserver::ScriptedReply r;
            if ((*arrived)++ == 0) {
                gate->wait();
                r.json = R"({"code":200,"data":{"title":"旧"}})";
                r.closeConnection = fails;
            } else {
                r.json = R"({"code":200,"data":{"title":"新"}})";
            }
            return r;
        });
        std::vector<std::string> seen;
        auto load = [&] {
            vm->loadMenuDataWithDicSuccessBlockFailureBlock(
                menuQuery("11"),
                [&](const VM::ModelCache& cache) { seen.push_back(cache.at("11")->title.value_or("")); },
                [&](const Value&) { seen.push_back("failure"); });
        };
        const int before = standIn().count("/newmenu/index");
        load();
        auto sent = [&] { return standIn().count("/newmenu/index") > before; };
        ASSERT_TRUE(foundation::RunLoop::main().runUntil(sent, 10.0));
        load();
        // The second load's answer is awaited before the gate opens, so the first answer arrives
        // last.
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !seen.empty(); }, 10.0));
        // Once the gate opens, the first load's reply or failure arrives late. It must add nothing
        // to seen and must leave "新" in the cache.
        gate->open();
        settle();
        EXPECT_EQ(seen, std::vector<std::string>{"新"});
        EXPECT_EQ(vm->mDict().at("11")->title, "新");
    }
}

TEST_F(RequestsTest, EachMenuMapsToItsModelClass) {
    using Check = std::function<bool(const std::shared_ptr<mall::ZelFeatureModel>&)>;
    // The null pointer only carries the model type into the check.
    auto is = [](auto* type) -> Check {
        using T = std::remove_pointer_t<decltype(type)>;
        return [](const std::shared_ptr<mall::ZelFeatureModel>& m) { return std::dynamic_pointer_cast<T>(m) != nullptr; };
    };
    // Used for ids with no model class: "0", "17", "-2" and "abc". By contrast, "12abc" gets a
    // turntable model.
    Check none = [](const std::shared_ptr<mall::ZelFeatureModel>& m) { return m == nullptr; };
    struct Case {
        const char* menu;
        Check check;
    } cases[] = {
        {"2", is((mall::ZelTimeLimitGiftModel*)nullptr)},      {"3", is((mall::ZelJHPropsModel*)nullptr)},
        {"9", is((mall::ZelJHPropsModel*)nullptr)},            {"18", is((mall::ZelJHPropsModel*)nullptr)},
        {"6", is((mall::ZelTotalChargeModel*)nullptr)},        {"8", is((mall::ZelOnlineTimeModel*)nullptr)},
        {"10", is((mall::ZelHolidayGiftModel*)nullptr)},       {"14", is((mall::ZelResourcesPropsModel*)nullptr)},
        {"12abc", is((mall::ZelTurnTablePropsModel*)nullptr)}, {"13", is((mall::ZelSuperTurnTableModel*)nullptr)},
        {"15", is((mall::ZelBugTurnTableModel*)nullptr)},      {"19", is((mall::ZelJHLuckFlopModel*)nullptr)},
        {"20", is((mall::ZelJHInfiniteRechargeModel*)nullptr)}, {"0", none},
        {"17", none},                                          {"-2", none},
        {"abc", none},
    };
    // Each id is mapped with an empty dictionary, so the result depends on the id alone.
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(VM::featureModelForMenuID(c.menu, Value::dictionary()))) << c.menu;
}

TEST_F(RequestsTest, AReplyAfterTheViewModelIsGoneIsDropped) {
    setReply("/newmenu/index", R"({"code":200,"data":{}})");
    bool called = false;
    run([&] {
        vm->loadMenuDataWithDicSuccessBlockFailureBlock(menuQuery("11"), [&](const VM::ModelCache&) { called = true; },
                                                        nullptr);
        vm.reset();
    });
    // The success block must not run once the view model is gone.
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace malltest
