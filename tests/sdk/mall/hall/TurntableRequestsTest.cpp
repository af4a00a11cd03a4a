// The turntables' draws and claims against the mall server's stand-in: what each sends
// and signs, and which block each reply reaches with what.
#include "platform/ui/HUD.h"
#include "sdk/mall/core/ZelEventHandleViewModel.h"
#include "sdk/mall/hall/HallFixture.h"

namespace malltest {
namespace {

using VM = mall::ZelEventHandleViewModel;

// Fixture whose three block factories all write into the same fields (outcome, payload, names), so
// a test that runs several requests resets those fields between them; vm and the role r serve
// every request.
class TurntableRequestsTest : public HallTest {
public:  // the case tables' requests reach the fixture's blocks
    // Runs a request and waits until its reply was handled.
    void run(const std::string& path, const std::function<void()>& request) {
        // Counting before the call makes the wait target exactly one new request on this path,
        // even when earlier cases already sent to it: with 2 recorded, it waits for 3.
        int before = standIn().count(path);
        request();
        waitForRequests(path, before + 1);
    }
    VM::PrizeBlock prizes() {
        // Clears names before refilling, so a seeded "stale" entry proves the block ran and
        // replaced rather than appended; an item without a name is kept as "".
        return [this](const std::vector<std::shared_ptr<mall::Items>>& list) {
            outcome = "success";
            names.clear();
            for (const auto& item : list) names.push_back(item->name.value_or(""));
        };
    }
    VM::ReplyBlock reply() {
        return [this](const Value& v) {
            outcome = "success";
            // The error toast is read inside the block, so it shows what the HUD held when success
            // was reported, which is how the claim test sees that the toast came first.
            toastsBeforeSuccess = ui::HUDRecorder::shared().lastText("error");
            payload = v.toJSON();
        };
    }
    VM::FailureBlock failure() {
        return [this](const Value& v) {
            // Tests compare this description with the reply's msg, e.g. "次数不足" for a 403 draw.
            outcome = "failure";
            payload = v.description();
        };
    }
    devserver::AccountServerStandIn::RecordedRequest sent(const std::string& path) {
        // Flags a missing or refused request, with the refusal as the message; a default
        // RecordedRequest is returned then, so the field checks that follow fail rather than
        // reading through an empty optional.
        auto r = standIn().lastRequest(path);
        EXPECT_TRUE(r && r->accepted) << (r ? r->refusal : "no request");
        return r.value_or(devserver::AccountServerStandIn::RecordedRequest{});
    }

    VM vm;
    // The role every request signs: its ids go out as role_id "70001" and player_id "r 1&2+3",
    // whose space, & and + must come through the encoding.
    std::shared_ptr<publisher::ZelJSuperRoleModel> r = role();
    // "none" tells a case where neither block ran apart from a success or a failure.
    std::string outcome = "none", payload, toastsBeforeSuccess;
    std::vector<std::string> names;
};

TEST_F(TurntableRequestsTest, EachRequestSignsItsMenuGoodIdAndRemarks) {
    struct Case {
        const char* path;
        std::function<void(TurntableRequestsTest&)> request;
        const char* menuId;
        const char* goodId;
        const char* remarks;
    } cases[] = {
        {"/getprop/welfare",
         [](TurntableRequestsTest& t) {
             // The turn time "5" is sent as remarks, with good_id fixed at "1".
             t.vm.getpropWelfareWithMenuIDTurnTimeInfoModelUrlSuccessBlockFailureBlock("12", "5", t.r, "/getprop/welfare",
                                                                                       t.prizes(), t.failure());
         },
         "12", "1", "5"},
        {"/getprop/superwelfare",
         [](TurntableRequestsTest& t) {
             // Same method as welfare; only the URL argument picks the endpoint, here with turn
             // time "1".
             t.vm.getpropWelfareWithMenuIDTurnTimeInfoModelUrlSuccessBlockFailureBlock(
                 "13", "1", t.r, "/getprop/superwelfare", t.prizes(), t.failure());
         },
         "13", "1", "1"},
        {"/getprop/bug",
         [](TurntableRequestsTest& t) {
             // Only the menu is passed; good_id and remarks both go out as "1".
             t.vm.getpropBugWelfareWithMenuIDInfoModelSuccessBlockFailureBlock("15", t.r, t.prizes(), t.failure());
         },
         "15", "1", "1"},
        {"/getprop/superprop",
         [](TurntableRequestsTest& t) {
             // The mid "m-88" travels as remarks while menu_id is fixed at "13".
             t.vm.getsuperpropWelfareWithMIDInfoModelSuccessBlockFailureBlock("m-88", t.r, t.reply(), t.failure());
         },
         "13", "1", "m-88"},
        {"/getprop/bugsnum",
         [](TurntableRequestsTest& t) {
             // The id "rule-4" travels as good_id, with menu_id fixed at "15".
             t.vm.getpropBugsnumWithIDInfoModelSuccessBlockFailureBlock("rule-4", t.r, t.reply(), t.failure());
         },
         "15", "rule-4", "1"},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case's path.
        SCOPED_TRACE(c.path);
        run(c.path, [&] { c.request(*this); });
        auto request = sent(c.path);
        EXPECT_EQ(request.field("menu_id"), c.menuId);
        EXPECT_EQ(request.field("good_id"), c.goodId);
        EXPECT_EQ(request.field("remarks"), c.remarks);
        EXPECT_EQ(request.field("role_id"), "70001");
        EXPECT_EQ(request.field("player_id"), "r 1&2+3");
    }
}

// The first reply's list mixes objects with 7 and "x", and only the objects become prizes (a, b,
// c); a data that is an array rather than an object still succeeds, with no prizes.
TEST_F(TurntableRequestsTest, ADrawHandsOverItsPrizesOrTheRefusal) {
    struct Case {
        std::string reply;
        std::string outcome;
        std::vector<std::string> names;
        std::string payload;
    } cases[] = {
        {R"({"code":200,"msg":"ok","data":{"list":[{"name":"a"},7,{"name":"b"},"x",{"name":"c"}]}})", "success",
         {"a", "b", "c"}, ""},
        // Nothing won: the caller still hears of it, with no prizes.
        {R"({"code":200,"msg":"ok","data":{"list":[]}})", "success", {}, ""},
        {R"({"code":200,"msg":"ok","data":[]})", "success", {}, ""},
        {R"({"code":403,"msg":"次数不足","data":[]})", "failure", {}, "次数不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        setReply("/getprop/bug", c.reply);
        // Resetting outcome and payload and seeding names with "stale" keeps one case's results
        // from passing for the next.
        outcome = "none";
        payload.clear();
        names = {"stale"};
        run("/getprop/bug", [&] {
            vm.getpropBugWelfareWithMenuIDInfoModelSuccessBlockFailureBlock("15", r, prizes(), failure());
        });
        EXPECT_EQ(outcome, c.outcome);
        // Names are checked only on success and the payload only on failure, since each block
        // fills just one of them.
        if (c.outcome == "success") EXPECT_EQ(names, c.names);
        else EXPECT_EQ(payload, c.payload);
    }
}

TEST_F(TurntableRequestsTest, AClaimToastsItsSuccessFirstOrItsRefusalAndTellsItsFailureBlock) {
    setReply("/getprop/superprop", R"({"code":200,"msg":"ok","data":{"n":1}})");
    run("/getprop/superprop", [&] {
        vm.getsuperpropWelfareWithMIDInfoModelSuccessBlockFailureBlock("m-1", r, reply(), failure());
    });
    EXPECT_EQ(outcome, "success");
    // Read inside the reply block, so this toast was already showing when success was reported.
    EXPECT_EQ(toastsBeforeSuccess, "领取成功");
    EXPECT_NE(payload.find("\"n\":1"), std::string::npos);

    // Only outcome is reset; the failure block overwrites payload.
    outcome = "none";
    setReply("/getprop/bugsnum", R"({"code":500,"msg":"未达成","data":[]})");
    run("/getprop/bugsnum", [&] {
        vm.getpropBugsnumWithIDInfoModelSuccessBlockFailureBlock("rule-1", r, reply(), failure());
    });
    // The refusal is toasted, and its failure block hears of it (the tapped control takes
    // taps again).
    EXPECT_EQ(outcome, "failure");
    EXPECT_EQ(payload, "未达成");
    // The refusal's msg reaches both the failure block and the error toast.
    EXPECT_EQ(ui::HUDRecorder::shared().lastText("error"), "未达成");
}

TEST_F(TurntableRequestsTest, AFailedTransferReachesTheFailureBlock) {
    devserver::ScriptedReply closed;
    // The server drops the connection without replying; the request is still counted, so run's
    // wait ends.
    closed.closeConnection = true;
    standIn().setReply("/getprop/welfare", closed);
    run("/getprop/welfare", [&] {
        vm.getpropWelfareWithMenuIDTurnTimeInfoModelUrlSuccessBlockFailureBlock("12", "1", r, "/getprop/welfare",
                                                                               prizes(), failure());
    });
    EXPECT_EQ(outcome, "failure");
    // Only a non-empty description is required, since the transfer error's text is not pinned
    // here.
    EXPECT_FALSE(payload.empty());
}

}  // namespace
}  // namespace malltest
