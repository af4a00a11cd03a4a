// HTTP requests of the runtime: the disk cache and its local answers, revalidation,
// error pages, redirects, synchronous requests, time-outs, abort, stop, pause and resume.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "../files/resources/ZipFixture.h"
#include "NetworkTestSupport.h"
#include "platform/foundation/Clock.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/services/files/CacheName.h"
#include "runtime/services/net/HttpResponseHeader.h"
#include "runtime/services/net/HttpTask.h"
#include "support/FileSizeLimit.h"
#include "support/HttpDate.h"
#include "support/RangedReplies.h"
#include "support/ReplyGate.h"

using namespace nimbo;
using devserver::Request;
using devserver::Response;

namespace nettest {
namespace {

// Whether a temporary download file of the body is left beside it.
bool leavesTemporary(const std::filesystem::path& body) {
    const std::string prefix = body.filename().string() + "#temp";
    if (!std::filesystem::exists(body.parent_path())) return false;
    for (const auto& entry : std::filesystem::directory_iterator(body.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

class HttpRequestTest : public NetworkTest {
protected:
    void addEndpoints() override {
        server.get("/fresh", [](const Request&, Response& res) {
            res.setHeader("Cache-Control", "max-age=600");
            res.setHeader("X-Title", "\xE4\xBD\xA0\xE5\xA5\xBD world");
            res.body = "fresh body";
        });
        server.get("/bin", [](const Request&, Response& res) {
            res.contentType = "application/octet-stream";  // sent as it is, with its length
            res.body = std::string(3000, 'z');
        });
        server.get("/etag", [this](const Request& req, Response& res) {
            lastIfNoneMatch = req.header("If-None-Match");
            if (lastIfNoneMatch == "\"v1\"") {
                res.status = 304;
                return;
            }
            res.setHeader("ETag", "\"v1\"");
            res.setHeader("Cache-Control", "no-cache");
            res.body = "etag body";
        });
        server.get("/expires", [this](const Request& req, Response& res) {
            std::lock_guard<std::mutex> lock(expiresMutex);
            expiresIfNoneMatch = req.header("If-None-Match");
            res.setHeader("Date", servedDate);
            res.setHeader("Expires", servedExpires);
            res.setHeader("ETag", "\"x1\"");
            if (expiresIfNoneMatch == "\"x1\"") {
                res.status = 304;
                return;
            }
            res.body = "expiring body";
        });
        server.get("/flaky", [this](const Request&, Response& res) {
            if (flakyFails) {
                res.status = 404;
                res.body = "missing";
                return;
            }
            res.setHeader("Cache-Control", "no-cache");
            res.body = "good copy";
        });
        server.get("/dir/r1", [](const Request&, Response& res) {
            res.status = 302;
            res.setHeader("Location", "r2");  // relative to /dir/
            res.body = "moved";
        });
        server.get("/dir/r2", [](const Request&, Response& res) {
            res.status = 301;
            res.setHeader("Location", "/final");
        });
        server.get("/final", [](const Request&, Response& res) {
            res.setHeader("Cache-Control", "max-age=600");
            res.body = "final body";
        });
        server.get("/to-preload", [](const Request&, Response& res) {
            res.status = 302;
            res.setHeader("Location", "/pre/a.txt");
        });
        server.get("/to-package", [](const Request&, Response& res) {
            res.status = 302;
            res.setHeader("Location", "/pkgdir/b.txt");
        });
        server.get("/pre/a.txt", [](const Request&, Response& res) { res.body = "from the server"; });
        server.get("/pkgdir/b.txt", [](const Request&, Response& res) { res.body = "from the server"; });
        server.get("/moved-once", [this](const Request&, Response& res) {
            if (movedOnceHits++ == 0) {
                res.status = 301;
                res.setHeader("Location", "/final");
                return;
            }
            res.setHeader("Cache-Control", "no-cache");
            res.body = "here now";
        });
        server.get("/loop", [](const Request&, Response& res) {
            res.status = 302;
            res.setHeader("Location", "/loop");
        });
        // Ten times as late as the tests' time-outs: a busy machine's late timer still fires first.
        server.get("/slow", [](const Request&, Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.body = "late";
        });
        // /hop?n=K: 150 ms, then a redirect to /hop?n=K-1; /hop?n=0 answers.
        server.get("/hop", [](const Request& req, Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            int left = std::atoi(req.param("n").c_str());
            if (left > 0) {
                res.status = 302;
                res.setHeader("Location", "/hop?n=" + std::to_string(left - 1));
            }
            res.body = "hops";
        });
        auto echo = [](const Request& req, Response& res) {
            res.body = req.method + " " + req.path + " x=" + req.param("x") + " h=" + req.header("X-Custom") +
                       " body=" + req.body;
        };
        server.get("/echo", echo);
        server.post("/echo", echo);
        server.handle("PUT", "/echo", echo);
        server.handle("HEAD", "/echo", echo);
        server.handle("DELETE", "/echo", echo);
        // Ten bytes with a validator; a Range is answered with its part, whatever the
        // validators that come with it.
        auto ranged = testsupport::tenBytesWithRanges("\"r1\"", false);
        server.get("/ranged", [this, ranged](const Request& req, Response& res) {
            {
                std::lock_guard<std::mutex> lock(rangedMutex);
                rangedAsked.push_back(req.header("Range") + "|" + req.header("If-None-Match"));
            }
            ranged(req, res);
        });
        // Any address below /nb/: its own text, fresh for ten minutes; each arrival counted.
        server.get("/nb/.*", [this](const Request& req, Response& res) {
            {
                std::lock_guard<std::mutex> lock(neighboursMutex);
                ++neighbourArrivals[req.target];
            }
            res.setHeader("Cache-Control", "max-age=600");
            res.body = "body of " + req.target;
        });
        // Requests held until the gate opens, each arrival counted: a purchase, a change and
        // a read.
        server.post("/buy", [this](const Request& req, Response& res) {
            ++postArrivals;
            gate.wait();
            res.body = "bought " + req.body;
        });
        server.handle("PUT", "/buy", [this](const Request& req, Response& res) {
            ++putArrivals;
            gate.wait();
            res.body = "put " + req.body;
        });
        server.get("/held", [this](const Request&, Response& res) {
            ++getArrivals;
            gate.wait();
            res.body = "held body";
        });
        // Any address below /queued/: its own text once the gate opens; below /stopped/,
        // once the second gate opens.
        server.get("/queued/.*", [this](const Request& req, Response& res) {
            gate.wait();
            res.body = "body of " + req.target;
        });
        server.get("/stopped/.*", [this](const Request&, Response& res) {
            stopGate.wait();
            res.body = "never heard";
        });
        // Two downloads that answer only once both have asked.
        for (const char* name : {"/twin/a", "/twin/b"}) {
            server.get(name, [this](const Request& req, Response& res) {
                std::unique_lock<std::mutex> lock(twinMutex);
                ++twinsAsked;
                twinAsked.notify_all();
                twinAsked.wait_for(lock, std::chrono::seconds(5), [this] { return twinsAsked >= 2; });
                res.body = std::string(4000, req.path.back());
            });
        }
    }

    std::string cachePath(const std::string& u) { return work.path() + "/" + toCacheName(Url(u)).full; }

    // What /expires sends, and the validator it was last asked with.
    void serveExpires(const std::string& date, const std::string& expires) {
        std::lock_guard<std::mutex> lock(expiresMutex);
        servedDate = date;
        servedExpires = expires;
    }
    std::string askedWithETag() {
        std::lock_guard<std::mutex> lock(expiresMutex);
        return expiresIfNoneMatch;
    }

    std::string lastIfNoneMatch;
    std::mutex expiresMutex;
    std::string servedDate, servedExpires, expiresIfNoneMatch;
    std::mutex twinMutex;
    std::condition_variable twinAsked;
    int twinsAsked = 0;
    std::atomic<bool> flakyFails{false};
    std::atomic<int> movedOnceHits{0};
    std::mutex rangedMutex;
    std::vector<std::string> rangedAsked;  // Range|If-None-Match of each request of /ranged
    std::mutex neighboursMutex;
    std::map<std::string, int> neighbourArrivals;  // by path and query
    testsupport::ReplyGate gate;
    testsupport::ReplyGate stopGate;
    std::atomic<int> postArrivals{0}, putArrivals{0}, getArrivals{0};
};

TEST_F(HttpRequestTest, GetStoresBodyAndHeaderFileThenAnswersLocally) {
    std::shared_ptr<Heard> first;
    long id = start(info(url("/fresh"), RequestInfo::Get), first);
    EXPECT_GE(id, 1);
    ASSERT_TRUE(pumpUntil([&] { return first->finished; }));
    EXPECT_EQ(joined(first->events), "header 200,success");
    EXPECT_EQ(first->path, cachePath(url("/fresh")));
    EXPECT_EQ(readFile(first->path), "fresh body");
    EXPECT_FALSE(leavesTemporary(first->path));
    std::string side = readFile(first->path + "#header");
    EXPECT_NE(side.find("Cache-Control: max-age=600\r\n"), std::string::npos) << side;
    EXPECT_NE(side.find("Nimbo-Save-Time: "), std::string::npos) << side;
    EXPECT_NE(side.find("X-Title: \xE4\xBD\xA0\xE5\xA5\xBD world\r\n"), std::string::npos) << side;
    EXPECT_TRUE(first->deleted);
    EXPECT_EQ(network->liveRequests(), 0u);

    // Same run and a new run: both answered from the valid copy without the server.
    for (int run = 0; run < 2; ++run) {
        auto other = run == 0 ? nullptr : newNetwork();
        std::shared_ptr<Heard> again;
        EXPECT_EQ(start(info(url("/fresh"), RequestInfo::Get), again, other.get()), -1);
        EXPECT_TRUE(again->events.empty());  // answered on the main thread, later
        ASSERT_TRUE(pumpUntil([&] { return again->finished; }));
        EXPECT_EQ(joined(again->events), "header 200,success");
        EXPECT_NE(again->headersJson.find("max-age=600"), std::string::npos);
        EXPECT_EQ(again->headersJson.find("Nimbo-"), std::string::npos) << again->headersJson;
        EXPECT_EQ(again->path, first->path);
    }
    EXPECT_EQ(server.hitCount("/fresh"), 1);

    // A synchronous request answered locally hears the copy's headers and has its final
    // call before it returns.
    auto heard = std::make_shared<Heard>();
    EXPECT_EQ(network->requestSync(info(url("/fresh"), RequestInfo::Get), new RecordingListener(heard)), -1);
    EXPECT_EQ(joined(heard->events), "header 200,success");
    EXPECT_NE(heard->headersJson.find("max-age=600"), std::string::npos);
    EXPECT_EQ(server.hitCount("/fresh"), 1);
}

// A 304 to the cache's own validator answers from the copy, as 200 with the stored headers
// (the cache's bookkeeping lines kept to itself); a 304 to a condition the caller asked
// itself is the caller's answer as it came.
TEST_F(HttpRequestTest, NotModifiedAnswersFromTheCopyUnlessTheCallerAskedTheCondition) {
    auto first = run(info(url("/etag"), RequestInfo::Get));
    ASSERT_EQ(joined(first->events), "header 200,success");
    std::string side = readFile(first->path + "#header");

    // The next run revalidates: the copy is not fresh, but its ETag is sent.
    auto next = newNetwork();
    auto second = run(info(url("/etag"), RequestInfo::Get), next.get());
    EXPECT_EQ(server.hitCount("/etag"), 2);
    EXPECT_EQ(lastIfNoneMatch, "\"v1\"");
    EXPECT_EQ(joined(second->events), "header 200,success");
    // The caller sees the stored response the 304 confirmed, not the 304's own headers.
    for (const char* header :
         {"\"Content-Type\":\"text/plain\"", "\"Content-Length\":\"9\"", "\"ETag\":\"\\\"v1\\\"\""})
        EXPECT_NE(second->headersJson.find(header), std::string::npos)
            << header << " in " << second->headersJson;
    EXPECT_EQ(second->headersJson.find("Nimbo-"), std::string::npos) << second->headersJson;
    EXPECT_EQ(second->path, first->path);
    EXPECT_EQ(readFile(second->path), "etag body");
    EXPECT_NE(readFile(second->path + "#header").find("ETag: \"v1\""), std::string::npos);

    RequestInfo* own = info(url("/etag"), RequestInfo::GetNoCache);
    own->addHeadersFromJson(R"({"If-None-Match":"\"v1\""})");
    auto third = run(own);
    EXPECT_EQ(lastIfNoneMatch, "\"v1\"");
    EXPECT_EQ(joined(third->events), "header 304,data");
    EXPECT_EQ(third->data, "");
}

// A copy stays fresh only until its Expires comes, by the platform clock: the next run asks
// again (with the copy's validator) for a copy whose Expires has passed, whatever its Date.
TEST_F(HttpRequestTest, ExpiredCopiesAreAskedForAgainInTheNextRun) {
    auto clock = std::make_shared<foundation::ManualClock>();
    foundation::Clock::install(clock);
    struct RealClockAfter {
        ~RealClockAfter() { foundation::Clock::install(nullptr); }
    } restore;
    auto nextRun = [&] {
        auto fresh = newNetwork();
        auto heard = run(info(url("/expires"), RequestInfo::Get), fresh.get());
        EXPECT_EQ(joined(heard->events), "header 200,success");
        EXPECT_EQ(readFile(heard->path), "expiring body");
    };

    // A day's life that ended long ago.
    serveExpires("Mon, 01 Jan 2001 00:00:00 GMT", "Tue, 02 Jan 2001 00:00:00 GMT");
    nextRun();
    nextRun();
    EXPECT_EQ(server.hitCount("/expires"), 2);
    EXPECT_EQ(askedWithETag(), "\"x1\"");

    // An hour ahead of now: answered locally until the clock passes it.
    auto now = static_cast<std::int64_t>(clock->wallTime());
    serveExpires(testsupport::httpDate(now), testsupport::httpDate(now + 3600));
    nextRun();  // revalidated (304): the copy takes the new Expires
    EXPECT_EQ(server.hitCount("/expires"), 3);
    nextRun();
    EXPECT_EQ(server.hitCount("/expires"), 3);
    clock->advance(3601);
    nextRun();
    EXPECT_EQ(server.hitCount("/expires"), 4);
}

TEST_F(HttpRequestTest, ErrorPageNeverReplacesTheCachedCopy) {
    auto first = run(info(url("/flaky"), RequestInfo::Get));
    ASSERT_EQ(readFile(first->path), "good copy");
    std::string side = readFile(first->path + "#header");

    flakyFails = true;
    auto next = newNetwork();
    auto second = run(info(url("/flaky"), RequestInfo::Get), next.get());
    // The error page is delivered (status 400 or more is not a transport error) ...
    EXPECT_EQ(joined(second->events), "header 404,success");
    EXPECT_NE(second->path, first->path);
    EXPECT_EQ(readFile(second->path), "missing");
    // ... but the cached copy and its header file stay as they were.
    EXPECT_EQ(readFile(first->path), "good copy");
    EXPECT_EQ(readFile(first->path + "#header"), side);
    ASSERT_FALSE(host.boardLog.empty());
    EXPECT_EQ(host.boardLog.back(), "2 Network Error: " + url("/flaky") + " Response Code: 404");
    // Nothing was remembered as cached: the same run asks the server again.
    run(info(url("/flaky"), RequestInfo::Get), next.get());
    EXPECT_EQ(server.hitCount("/flaky"), 3);
}

// A part the caller asked (its own Range) is its answer, from a file of its own: it never
// replaces the cached copy, which a plain GET reads whole in this run and the next. The
// cache's validators do not go with the caller's range (a 304 would stand for the whole
// copy).
TEST_F(HttpRequestTest, APartTheCallerAskedNeverReplacesTheCachedCopy) {
    // GETs that check the copy's freshness, as the page's are: /ranged's must be asked again.
    auto get = [this] {
        RequestInfo* i = info(url("/ranged"), RequestInfo::Get);
        i->checkCacheFreshness = true;
        return i;
    };
    auto whole = run(get());
    ASSERT_EQ(readFile(whole->path), "0123456789");
    const std::string side = readFile(whole->path + "#header");

    RequestInfo* ranged = get();
    ranged->addHeadersFromJson(R"({"Range":"bytes=0-4"})");
    auto part = run(ranged);
    EXPECT_EQ(joined(part->events), "header 206,success");
    EXPECT_NE(part->path, whole->path);
    EXPECT_EQ(readFile(part->path), "01234");
    EXPECT_EQ(readFile(whole->path), "0123456789");
    EXPECT_EQ(readFile(whole->path + "#header"), side);

    for (int next = 0; next < 2; ++next) {
        auto other = next == 0 ? nullptr : newNetwork();
        auto plain = run(get(), other.get());
        EXPECT_EQ(joined(plain->events), "header 200,success") << next;
        EXPECT_NE(plain->headersJson.find("\"Content-Length\":\"10\""), std::string::npos)
            << plain->headersJson;
        EXPECT_EQ(readFile(plain->path), "0123456789") << next;
    }
    std::lock_guard<std::mutex> lock(rangedMutex);
    EXPECT_EQ(rangedAsked, (std::vector<std::string>{"|", "bytes=0-4|", "|\"r1\"", "|\"r1\""}));
}

TEST_F(HttpRequestTest, RedirectChainWithRelativeLocation) {
    auto heard = run(info(url("/dir/r1"), RequestInfo::Get));
    EXPECT_EQ(joined(heard->events), "header 200,success");
    EXPECT_EQ(heard->finalUrl, url("/final"));
    EXPECT_EQ(heard->path, cachePath(url("/final")));
    EXPECT_EQ(readFile(heard->path), "final body");
    // Each hop's headers stay beside the old URL; its body file is not written.
    std::string r1 = cachePath(url("/dir/r1"));
    EXPECT_FALSE(std::filesystem::exists(r1));
    EXPECT_NE(readFile(r1 + "#header").find("Location: r2"), std::string::npos);
    EXPECT_NE(readFile(cachePath(url("/dir/r2")) + "#header").find("Nimbo-Response-Code: 301"), std::string::npos);
    EXPECT_EQ(server.hitCount("/final"), 1);

    // A redirect loop ends as an error after 20 redirects.
    auto loop = run(info(url("/loop"), RequestInfo::GetNoCache));
    EXPECT_EQ(joined(loop->events), "error");
    EXPECT_EQ(server.hitCount("/loop"), HttpTask::kMaxRedirects + 1);
}

// A redirect onto a URL with a local copy is answered from that copy, asynchronously as
// synchronously: the preload file is not overwritten, and a package entry's name never
// becomes a file in the process's working folder.
TEST_F(HttpRequestTest, RedirectsOntoLocalCopiesAreAnsweredFromThem) {
    testsupport::TempDir preload;
    std::filesystem::create_directories(preload / "pre");
    testsupport::writeBytes(preload / "pre/a.txt", "preloaded");
    ASSERT_TRUE(testsupport::writeZip(work / "game.zip", {{"pkgdir/b.txt", "packaged"}}));
    ASSERT_TRUE(FileUtils::shared().addPackage(work / "game.zip"));
    for (bool async : {true, false}) {
        auto fresh = newNetwork();
        fresh->resourceCache()->setPreloadPath(preload.path().c_str());
        struct Case {
            const char* from;
            std::string path;
        } cases[] = {{"/to-preload", preload / "pre/a.txt"}, {"/to-package", "pkgdir/b.txt"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.from) + (async ? " async" : " sync"));
            std::shared_ptr<Heard> heard = std::make_shared<Heard>();
            if (async) heard = run(info(url(c.from), RequestInfo::Get), fresh.get());
            else fresh->requestSync(info(url(c.from), RequestInfo::Get), new RecordingListener(heard));
            EXPECT_EQ(joined(heard->events), "header 200,success");
            EXPECT_EQ(heard->path, c.path);
        }
    }
    EXPECT_EQ(readFile(preload / "pre/a.txt"), "preloaded");
    EXPECT_FALSE(leavesTemporary(preload / "pre/a.txt"));
    EXPECT_FALSE(std::filesystem::exists("pkgdir"));
    EXPECT_EQ(server.hitCount("/pre/a.txt") + server.hitCount("/pkgdir/b.txt"), 0);
    FileUtils::shared().removeAllPackages();
}

// The stored response code follows the latest response: a URL that once answered 301 and
// now answers 200 with no-cache is asked again on every run.
TEST_F(HttpRequestTest, StoredResponseCodeFollowsTheLatestResponse) {
    for (int runs = 0; runs < 3; ++runs) {
        auto fresh = newNetwork();
        auto heard = run(info(url("/moved-once"), RequestInfo::Get), fresh.get());
        EXPECT_EQ(joined(heard->events), "header 200,success");
    }
    EXPECT_EQ(server.hitCount("/moved-once"), 3);
    std::string side = readFile(cachePath(url("/moved-once")) + "#header");
    EXPECT_EQ(side.find("Nimbo-Response-Code"), std::string::npos) << side;
    EXPECT_NE(side.find("Cache-Control: no-cache"), std::string::npos) << side;
}

TEST_F(HttpRequestTest, SynchronousRequestFollowsRedirectsAndReportsTheFinalStatus) {
    for (int method : {RequestInfo::Get, RequestInfo::GetNoCache}) {
        auto heard = std::make_shared<Heard>();
        EXPECT_EQ(network->requestSync(info(url("/dir/r1"), method), new RecordingListener(heard)), -1);
        EXPECT_EQ(joined(heard->events), method == RequestInfo::Get ? "header 200,success" : "header 200,data")
            << method;
        EXPECT_NE(heard->headersJson.find("max-age=600"), std::string::npos) << heard->headersJson;
        EXPECT_EQ(heard->finalUrl, url("/final"));
        if (method == RequestInfo::Get) EXPECT_EQ(readFile(heard->path), "final body");
        else EXPECT_EQ(heard->data, "final body");
        EXPECT_TRUE(heard->deleted);
    }
    // An error page is told as such: its status comes before the final call.
    flakyFails = true;
    auto missing = std::make_shared<Heard>();
    network->requestSync(info(url("/flaky"), RequestInfo::Get), new RecordingListener(missing));
    EXPECT_EQ(joined(missing->events), "header 404,success");
    EXPECT_EQ(network->liveRequests(), 0u);
}

TEST_F(HttpRequestTest, MethodsBodiesAndHeadersInMemory) {
    struct Case {
        int method;
        const char* body;
        const char* expected;
    } cases[] = {
        {RequestInfo::GetNoCache, "", "GET /echo x=a b h=yes body="},
        {RequestInfo::Post, "p=1", "POST /echo x=a b h=yes body=p=1"},
        {RequestInfo::Put, "put!", "PUT /echo x=a b h=yes body=put!"},
        {RequestInfo::Other, "gone", "DELETE /echo x=a b h=yes body=gone"},
        {RequestInfo::Head, "", ""},
    };
    for (const auto& c : cases) {
        // An escape already in the URL is kept; the space is escaped once.
        RequestInfo* i = info(url("/echo?x=a%20b"), c.method);
        if (c.method == RequestInfo::Other) i->verb = "DELETE";
        i->body.copyFrom(c.body, std::strlen(c.body));
        i->addHeadersFromJson(R"({"X-Custom":"yes","X-Number":5})");
        auto heard = run(i);
        EXPECT_EQ(joined(heard->events), "header 200,data") << c.method;
        EXPECT_EQ(heard->data, c.expected) << c.method;
    }
    EXPECT_EQ(server.hitCount("/echo"), 5);
    // A verb that is no HTTP method is refused as an error, never sent as another method.
    RequestInfo* bad = info(url("/echo"), RequestInfo::Other);
    bad->verb = "GET /x HTTP/1.1\r\nX:";
    auto heard = run(bad);
    EXPECT_EQ(joined(heard->events), "error");
    EXPECT_EQ(server.hitCount("/echo"), 5);
    EXPECT_EQ(network->liveRequests(), 0u);
}

TEST(RequestHeaders, FromJsonAndUrlEscapes) {
    struct Case {
        const char* json;
        std::vector<std::string> lines;
    } cases[] = {
        {R"({"A":"1","B":"x: y"})", {"A: 1", "B: x: y"}},
        {R"({"A":1,"B":null,"C":"c"})", {"C: c"}},
        {R"(["A"])", {}},
        {"{broken", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        RequestInfo info;
        info.addHeadersFromJson(c.json);
        EXPECT_EQ(info.headers, c.lines) << c.json;
    }
    EXPECT_EQ(escapeUrlIllegalBytes("http://h/a b?q=%20x#f"), "http://h/a%20b?q=%20x#f");
    EXPECT_EQ(escapeUrlIllegalBytes("http://h/\xE4\xBD\xA0\"{|}"), "http://h/%E4%BD%A0%22%7B%7C%7D");
}

TEST_F(HttpRequestTest, TimeoutAbortAndStop) {
    auto timedOut = run(info(url("/slow"), RequestInfo::GetNoCache, 150));
    EXPECT_EQ(joined(timedOut->events), "timeout");
    EXPECT_EQ(timedOut->resultJson, R"({"url":")" + url("/slow") + R"(","path":"","code":0})");
    ASSERT_FALSE(host.boardLog.empty());
    EXPECT_EQ(host.boardLog.back(), "2 Network Timeout: " + url("/slow"));

    // The runtime option gives requests without their own time-out one.
    RuntimeOptions::set("defaultTimeout", "150");
    auto withDefault = newNetwork();
    RuntimeOptions::clear();
    EXPECT_EQ(withDefault->defaultTimeout(), 150u);
    EXPECT_EQ(joined(run(info(url("/slow"), RequestInfo::GetNoCache), withDefault.get())->events), "timeout");

    std::shared_ptr<Heard> aborted;
    long id = start(info(url("/slow"), RequestInfo::Get), aborted);
    network->abort(id + 1000);  // unknown: nothing
    network->abort(id);
    ASSERT_TRUE(pumpUntil([&] { return aborted->finished; }));
    EXPECT_EQ(joined(aborted->events), "abort");
    EXPECT_TRUE(aborted->deleted);
    EXPECT_FALSE(leavesTemporary(cachePath(url("/slow"))));
    network->abort(id);  // finished: nothing

    std::shared_ptr<Heard> stopped;
    start(info(url("/slow"), RequestInfo::GetNoCache), stopped);
    network->stop();
    EXPECT_TRUE(stopped->deleted);
    EXPECT_EQ(network->liveRequests(), 0u);
    pumpUntil([] { return false; }, 0.8);
    EXPECT_TRUE(stopped->events.empty());
}

// A time-out counts from the request's start, across its redirects: five hops of 150 ms each
// pass a time-out of 400 ms, asynchronous or synchronous; without one they end at the answer.
TEST_F(HttpRequestTest, ATimeOutCoversEveryRedirectOfTheRequest) {
    for (bool sync : {false, true}) {
        for (int method : {RequestInfo::Get, RequestInfo::GetNoCache}) {
            SCOPED_TRACE(std::to_string(method) + (sync ? " sync" : ""));
            const std::string address = url("/hop?n=5&m=" + std::to_string(method) + (sync ? "s" : ""));
            auto heard = std::make_shared<Heard>();
            if (sync) network->requestSync(info(address, method, 400), new RecordingListener(heard));
            else heard = run(info(address, method, 400));
            EXPECT_EQ(joined(heard->events), "timeout");
        }
    }
    EXPECT_EQ(joined(run(info(url("/hop?n=2"), RequestInfo::GetNoCache))->events), "header 200,data");
    EXPECT_EQ(network->liveRequests(), 0u);
}

// A body cut short (1000 bytes promised, 10 sent, then the connection closed) is a failure
// that carries no status, whatever status line came first: no response came whole. Into the
// cache, in memory and synchronously alike; nothing of it is kept.
TEST_F(HttpRequestTest, ABodyCutShortFailsWithoutAStatus) {
    ScriptedServer cut([](int, const std::string&, int fd, ScriptedServer&) {
        ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789");
    });
    for (bool sync : {false, true}) {
        for (int method : {RequestInfo::Get, RequestInfo::GetNoCache}) {
            SCOPED_TRACE(std::to_string(method) + (sync ? " sync" : ""));
            const std::string address = cut.url("/cut-" + std::to_string(method) + (sync ? "-sync" : ""));
            std::shared_ptr<Heard> heard = std::make_shared<Heard>();
            if (sync) network->requestSync(info(address, method), new RecordingListener(heard));
            else heard = run(info(address, method));
            EXPECT_EQ(joined(heard->events), "header 200,error");
            EXPECT_EQ(heard->resultJson, R"({"url":")" + address + R"(","path":")" +
                                             (method == RequestInfo::Get ? cachePath(address) : std::string()) +
                                             R"(","code":0})");
            EXPECT_FALSE(std::filesystem::exists(cachePath(address)));
            EXPECT_FALSE(leavesTemporary(cachePath(address)));
        }
    }
    EXPECT_EQ(network->liveRequests(), 0u);
}

TEST_F(HttpRequestTest, TempFileThatCannotBeCreatedIsAnError) {
    std::string blocker = work.path() + "/plain-file";
    std::ofstream(blocker) << "x";
    RequestInfo* i = info(url("/fresh"), RequestInfo::Download);
    i->savePath = blocker + "/sub/target";
    auto heard = run(i);
    EXPECT_EQ(joined(heard->events), "error");
    EXPECT_EQ(server.hitCount("/fresh"), 0);
}

TEST_F(HttpRequestTest, DownloadToSavePathReportsProgress) {
    std::string target = work.path() + "/downloads/file.bin";
    RequestInfo* i = info(url("/bin"), RequestInfo::Download);
    i->savePath = target;
    auto heard = run(i);
    EXPECT_EQ(joined(heard->events), "header 200,success");
    EXPECT_EQ(heard->path, target);
    EXPECT_EQ(readFile(target), std::string(3000, 'z'));
    EXPECT_EQ(heard->loaded, 3000);
    EXPECT_EQ(heard->total, 3000);
    EXPECT_FALSE(std::filesystem::exists(target + "#header"));
}

// A download that cannot take its target's place whole (a folder in the way, a full disk)
// is a failure: the old target stays as it was and no temporary file is left behind.
TEST_F(HttpRequestTest, FailedDownloadsLeaveTheOldTargetWhole) {
    std::string folder = work / "in-the-way";
    std::filesystem::create_directories(folder + "/inner");
    testsupport::writeBytes(folder + "/inner/keep.txt", "kept");
    RequestInfo* onFolder = info(url("/bin"), RequestInfo::Download);
    onFolder->savePath = folder;
    auto heard = run(onFolder);
    EXPECT_EQ(joined(heard->events), "header 200,error");
    EXPECT_EQ(readFile(folder + "/inner/keep.txt"), "kept");

    std::string target = work / "saved.bin";
    testsupport::writeBytes(target, "old content");
    {
        testsupport::FileSizeLimit full(1000);  // the 3000-byte body does not fit
        RequestInfo* onFullDisk = info(url("/bin"), RequestInfo::Download);
        onFullDisk->savePath = target;
        heard = run(onFullDisk);
    }
    EXPECT_EQ(joined(heard->events), "header 200,error");
    EXPECT_EQ(readFile(target), "old content");

    // A cached GET on a full disk keeps the cached copy it had.
    std::string cached = cachePath(url("/fresh"));
    std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
    testsupport::writeBytes(cached, "old copy");
    {
        testsupport::FileSizeLimit full(4);
        heard = run(info(url("/fresh"), RequestInfo::Get));
    }
    EXPECT_EQ(joined(heard->events), "header 200,error");
    EXPECT_EQ(readFile(cached), "old copy");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work.path()))
        EXPECT_EQ(entry.path().string().find("#temp"), std::string::npos) << entry.path();
}

TEST_F(HttpRequestTest, SelfSignedCertificateIsRefused) {
    testsupport::TempDir certs;
    devserver::DevServer::Options options;
    options.tls = true;
    options.webSocketEcho = false;
    ASSERT_TRUE(devserver::generateTestCertificate(certs.path(), options.tlsFiles));
    devserver::DevServer tls(options);
    tls.get("/secret", [](const Request&, Response& res) { res.body = "secret"; });
    ASSERT_TRUE(tls.start());
    auto heard = run(info(tls.baseUrl() + "/secret", RequestInfo::GetNoCache, 2000));
    EXPECT_EQ(joined(heard->events), "error");
    EXPECT_EQ(tls.hitCount("/secret"), 0);
}

// Pause and resume: the first connection delivers half of the body and is held open; the
// resumed request asks for the rest only if the resource is unchanged (If-Range with the
// first response's validator). A changed resource, or one without a validator, comes back
// whole and replaces the half already written: bodies are never spliced.
TEST_F(HttpRequestTest, PauseAndResumeWithRange) {
    std::string full = std::string(500, 'a') + std::string(500, 'b');
    std::string changed = std::string(1000, 'c');
    struct Case {
        const char* name;
        const char* validator;  // header line of the first response, or ""
        bool unchanged;         // the server still has the first version
        const char* ifRange;    // expected If-Range value, or "" for no range request
    } cases[] = {
        {"unchanged etag", "ETag: \"v1\"\r\n", true, "\"v1\""},
        {"unchanged date", "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n", true,
         "Sun, 06 Nov 1994 08:49:37 GMT"},
        {"changed", "ETag: \"v1\"\r\n", false, "\"v1\""},
        {"weak etag", "ETag: W/\"v1\"\r\n", true, ""},
        {"no validator", "", true, ""},
    };
    for (const Case& c : cases) {
        ScriptedServer scripted([&](int index, const std::string& request, int fd, ScriptedServer& self) {
            if (index == 0) {
                ScriptedServer::send(fd, std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n") + c.validator +
                                             "\r\n" + full.substr(0, 500));
                self.waitForPeerClose(fd);
            } else if (c.unchanged && request.find("Range: bytes=500-") != std::string::npos) {
                ScriptedServer::send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: 500\r\n"
                                         "Content-Range: bytes 500-999/1000\r\n\r\n" + full.substr(500));
            } else {
                const std::string& body = c.unchanged ? full : changed;
                ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body);
            }
        });
        std::string target = work.path() + "/paused-" + std::to_string(&c - cases);
        RequestInfo* i = info(scripted.url("/big"), RequestInfo::Download);
        i->savePath = target;
        std::shared_ptr<Heard> heard;
        start(i, heard);
        ASSERT_TRUE(pumpUntil([&] { return heard->loaded == 500; })) << c.name;
        network->pause();
        pumpUntil([] { return false; }, 0.1);
        EXPECT_FALSE(heard->finished) << c.name;  // a pause calls nothing
        network->resume();
        ASSERT_TRUE(pumpUntil([&] { return heard->finished; })) << c.name;
        EXPECT_EQ(joined(heard->events), "header 200,success") << c.name;
        EXPECT_EQ(readFile(target), c.unchanged ? full : changed) << c.name;
        auto requests = scripted.requests();
        ASSERT_EQ(requests.size(), 2u) << c.name;
        EXPECT_EQ(requests[0].find("Range:"), std::string::npos) << c.name;
        if (*c.ifRange) {
            EXPECT_NE(requests[1].find("\r\nRange: bytes=500-\r\n"), std::string::npos) << requests[1];
            EXPECT_NE(requests[1].find(std::string("If-Range: ") + c.ifRange + "\r\n"), std::string::npos)
                << requests[1];
        } else {
            EXPECT_EQ(requests[1].find("Range:"), std::string::npos) << requests[1];
        }
    }
}

// A transfer of a range the caller asked, paused and resumed, asks that range again as it
// was (never the rest by a range of the runtime's) and keeps one copy of the part.
TEST_F(HttpRequestTest, APausedRangeOfTheCallersIsAskedAgainAsItWas) {
    ScriptedServer scripted([](int index, const std::string&, int fd, ScriptedServer& self) {
        const std::string head = "HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\nContent-Length: 10\r\n"
                                 "Content-Range: bytes 0-9/100\r\n\r\n";
        if (index == 0) {
            ScriptedServer::send(fd, head + "01234");
            self.waitForPeerClose(fd);
        } else {
            ScriptedServer::send(fd, head + "0123456789");
        }
    });
    RequestInfo* i = info(scripted.url("/part"), RequestInfo::Download);
    i->savePath = work.path() + "/part.bin";
    i->addHeadersFromJson(R"({"Range":"bytes=0-9"})");
    std::shared_ptr<Heard> heard;
    start(i, heard);
    ASSERT_TRUE(pumpUntil([&] { return heard->loaded == 5; }));
    network->pause();
    pumpUntil([] { return false; }, 0.1);
    network->resume();
    ASSERT_TRUE(pumpUntil([&] { return heard->finished; }));
    EXPECT_EQ(joined(heard->events), "header 206,success");
    EXPECT_EQ(readFile(work.path() + "/part.bin"), "0123456789");
    auto requests = scripted.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("\r\nRange: bytes=0-9\r\n"), std::string::npos) << requests[1];
    EXPECT_EQ(requests[1].find("If-Range"), std::string::npos) << requests[1];
}

TEST_F(HttpRequestTest, AbortWhilePausedEndsTheRequest) {
    ScriptedServer scripted([](int, const std::string&, int fd, ScriptedServer& self) {
        ScriptedServer::send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'a'));
        self.waitForPeerClose(fd);
    });
    RequestInfo* i = info(scripted.url("/big"), RequestInfo::Download);
    i->savePath = work.path() + "/aborted";
    std::shared_ptr<Heard> heard;
    long id = start(i, heard);
    ASSERT_TRUE(pumpUntil([&] { return heard->loaded == 500; }));
    network->pause();
    network->abort(id);
    ASSERT_TRUE(pumpUntil([&] { return heard->finished; }));
    EXPECT_EQ(joined(heard->events), "header 200,abort");
    EXPECT_EQ(network->liveRequests(), 0u);
    network->resume();  // nothing left to resume
    EXPECT_EQ(scripted.requests().size(), 1u);
    EXPECT_FALSE(leavesTemporary(work.path() + "/aborted"));
}

// Two downloads into one file at the same time each write a temporary file of their own:
// both complete, and the file holds one whole body.
TEST_F(HttpRequestTest, TwoDownloadsIntoOneFileDoNotWriteIntoEachOther) {
    const std::string target = work.path() + "/twin.bin";
    std::shared_ptr<Heard> a, b;
    for (auto [path, heard] : {std::pair{"/twin/a", &a}, std::pair{"/twin/b", &b}}) {
        RequestInfo* i = info(url(path), RequestInfo::Download);
        i->savePath = target;
        start(i, *heard);
    }
    ASSERT_TRUE(pumpUntil([&] { return a->finished && b->finished; }));
    EXPECT_EQ(joined(a->events), "header 200,success");
    EXPECT_EQ(joined(b->events), "header 200,success");
    const std::string body = readFile(target);
    EXPECT_TRUE(body == std::string(4000, 'a') || body == std::string(4000, 'b')) << body.substr(0, 40);
    EXPECT_FALSE(leavesTemporary(target));
}

// Files of the process open on a download's temporary file.
int openTemporaries() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.find("#temp") != std::string::npos) ++count;
    }
    return count;
}

// A page may start hundreds of loads at once; those that wait for a connection hold no open
// file each (past the process's limit of open files, loads failed or answered 200 with an
// empty body). All of them load, and a stop leaves no temporary file of those under way.
TEST_F(HttpRequestTest, RequestsWaitingForAConnectionHoldNoOpenFile) {
    constexpr int kRequests = 200;
    std::vector<std::shared_ptr<Heard>> heard(kRequests);
    for (int i = 0; i < kRequests; ++i) start(info(url("/queued/" + std::to_string(i)), RequestInfo::Get), heard[i]);
    EXPECT_EQ(openTemporaries(), 0);
    gate.open();
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(heard.begin(), heard.end(), [](const auto& h) { return h->finished; });
    }));
    for (int i = 0; i < kRequests; ++i) {
        const std::string address = "/queued/" + std::to_string(i);
        EXPECT_EQ(joined(heard[i]->events), "header 200,success") << address;
        EXPECT_EQ(readFile(heard[i]->path), "body of " + address);
    }
    EXPECT_EQ(openTemporaries(), 0);

    for (int i = 0; i < 10; ++i) start(info(url("/stopped/" + std::to_string(i)), RequestInfo::Get), heard[i]);
    network->stop();
    stopGate.open();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work.path()))
        EXPECT_EQ(entry.path().filename().string().find("#temp"), std::string::npos) << entry.path();
}

// A request with a body is never sent twice: a POST or PUT in flight when the app goes to
// the background runs on and ends once, with the server's one answer, while a GET in flight
// starts again at the resume and completes.
TEST_F(HttpRequestTest, APauseSendsNoBodyTwiceWhileAGetStartsAgain) {
    std::shared_ptr<Heard> bought, put, got;
    RequestInfo* post = info(url("/buy"), RequestInfo::Post);
    post->body.copyFrom("item=7", 6);
    start(post, bought);
    RequestInfo* change = info(url("/buy"), RequestInfo::Put);
    change->body.copyFrom("item=8", 6);
    start(change, put);
    start(info(url("/held"), RequestInfo::GetNoCache), got);
    ASSERT_TRUE(pumpUntil([&] { return postArrivals == 1 && putArrivals == 1 && getArrivals == 1; }));
    network->pause();
    pumpUntil([] { return false; }, 0.1);
    network->resume();
    ASSERT_TRUE(pumpUntil([&] { return getArrivals == 2; }));
    gate.open();
    ASSERT_TRUE(pumpUntil([&] { return bought->finished && put->finished && got->finished; }));
    pumpUntil([] { return false; }, 0.3);  // room for a second answer to arrive
    EXPECT_EQ(joined(bought->events), "header 200,data");
    EXPECT_EQ(bought->data, "bought item=7");
    EXPECT_EQ(joined(put->events), "header 200,data");
    EXPECT_EQ(put->data, "put item=8");
    EXPECT_EQ(joined(got->events), "header 200,data");
    EXPECT_EQ(got->data, "held body");
    EXPECT_EQ(postArrivals.load(), 1);
    EXPECT_EQ(putArrivals.load(), 1);
    EXPECT_EQ(network->liveRequests(), 0u);
}

// Every address loads and is cached whatever its neighbours in the cache: one whose file
// name another address's folder takes (/g beside /g/x.txt, /h beside /h/), one below
// another address's file (/c/a/b.txt below /c/a), a segment too long for a file name, and
// addresses that differ only by bytes the cache name escapes. Each pair loads one after the
// other in both orders and at once; each body is right, also from the cache in the same run
// and in the next one.
TEST_F(HttpRequestTest, EveryAddressLoadsWhateverItsNeighboursInTheCache) {
    const std::pair<std::string, std::string> pairs[] = {
        {"/c/a", "/c/a/b.txt"},
        {"/g/x.txt", "/g"},
        {"/h/", "/h"},
        {"/s/" + std::string(237, 's'), "/s/" + std::string(248, 't')},
        {"/s/" + std::string(255, 'u'), "/s/" + std::string(300, 'v') + "/w"},
        {"/k/a:b", "/k/a*b"},
        {"/q?a/b.", "/q?a/b>"},
    };
    std::vector<std::string> addresses;
    for (const char* order : {"/nb/first", "/nb/second", "/nb/together"}) {
        for (const auto& [one, other] : pairs) {
            std::string a = order + one, b = order + other;
            if (std::string(order) == "/nb/second") std::swap(a, b);
            std::shared_ptr<Heard> heardA, heardB;
            start(info(url(a), RequestInfo::Get), heardA);
            if (std::string(order) != "/nb/together") ASSERT_TRUE(pumpUntil([&] { return heardA->finished; }));
            start(info(url(b), RequestInfo::Get), heardB);
            ASSERT_TRUE(pumpUntil([&] { return heardA->finished && heardB->finished; }));
            for (auto [address, heard] : {std::pair{a, heardA}, std::pair{b, heardB}}) {
                EXPECT_EQ(joined(heard->events), "header 200,success") << address;
                EXPECT_EQ(readFile(heard->path), "body of " + escapeUrlIllegalBytes(address)) << address;
                addresses.push_back(address);
            }
        }
    }
    // The same run and the next one answer every address from its copy.
    for (int run = 0; run < 2; ++run) {
        auto next = run == 0 ? nullptr : newNetwork();
        for (const std::string& address : addresses) {
            std::shared_ptr<Heard> heard;
            start(info(url(address), RequestInfo::Get), heard, next.get());
            ASSERT_TRUE(pumpUntil([&] { return heard->finished; })) << address;
            EXPECT_EQ(joined(heard->events), "header 200,success") << address;
            EXPECT_EQ(readFile(heard->path), "body of " + escapeUrlIllegalBytes(address)) << address;
        }
    }
    std::lock_guard<std::mutex> lock(neighboursMutex);
    EXPECT_EQ(neighbourArrivals.size(), addresses.size());
    for (const auto& [address, arrivals] : neighbourArrivals) EXPECT_EQ(arrivals, 1) << address;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work.path()))
        EXPECT_EQ(entry.path().string().find("#temp"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace nettest
