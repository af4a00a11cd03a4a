#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <map>

#include "runtime/core/foundation/Url.h"
#include "runtime/services/files/CacheName.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/HttpResponseHeader.h"
#include "support/HttpDate.h"
#include "support/ManualTime.h"
#include "support/TempDir.h"
#include "ZipFixture.h"

using namespace nimbo;

namespace {

TEST(CacheName, Table) {
    struct Case {
        const char* url;
        const char* full;
        const char* withoutQuery;
    } cases[] = {
        {"http://h/a/b.png?v=1", "http/h/a/b.png#/v=1", "http/h/a/b.png"},
        {"http://h/game/", "http/h/game/#index", "http/h/game/#index"},
        {"http://h", "http/h/#index", "http/h/#index"},
        {"http://h/a?", "http/h/a#/#null", "http/h/a"},
        {"http://h/a:b*c", "http/h/a#3Ab#2Ac", "http/h/a#3Ab#2Ac"},
        {"http://h/p#frag", "http/h/p", "http/h/p"},
        {"http://h/a//b", "http/h/a/#/b", "http/h/a/#/b"},
        {"http://h/a/file.", "http/h/a/file#2E", "http/h/a/file#2E"},
        {"http://h/a/ .x", "http/h/a/#20.x", "http/h/a/#20.x"},
        {"http://h./x", "http/h#2E/x", "http/h#2E/x"},
        {"https://h:8080/%41&=+~", "https/h#3A8080/%41&=+~", "https/h#3A8080/%41&=+~"},
        {"http://h/x?a/b c", "http/h/x#/a#2Fb c", "http/h/x"},
        {"http://h/x?a?b", "http/h/x#/a#3Fb", "http/h/x"},
        // A control goes as the request line carries it.
        {"http://h/a\x01\x1F\x7F|", "http/h/a%01%1F%7F#7C", "http/h/a%01%1F%7F#7C"},
    };
    for (const auto& c : cases) {
        CacheName name = toCacheName(Url(c.url));
        EXPECT_EQ(name.full, c.full) << c.url;
        EXPECT_EQ(name.withoutQuery, c.withoutQuery) << c.url;
    }
    // Queries of 31 bytes are escaped in place; 32 bytes or more become their digest.
    std::string q31(31, 'q'), q32(32, 'q');
    EXPECT_EQ(toCacheName(Url("http://h/x?" + q31)).full, "http/h/x#/" + q31);
    EXPECT_EQ(toCacheName(Url("http://h/x?" + q32)).full, "http/h/x#/" + md5Hex(q32.data(), q32.size()));
    EXPECT_EQ(md5Hex(q32.data(), q32.size()).size(), 32u);

    // Every escaped byte keeps a name of its own, and no name starts an escape with "#0",
    // the form of an earlier layout whose names several addresses shared.
    std::map<std::string, int> owners;
    for (int c = 1; c < 256; ++c) {
        std::string name = toCacheName(Url("http://h/a" + std::string(1, static_cast<char>(c)) + "b")).full;
        EXPECT_EQ(name.find("#0"), std::string::npos) << c;
        auto [it, added] = owners.emplace(name, c);
        EXPECT_TRUE(added) << name << ": " << c << " and " << it->second;
    }
}

// Where a name cannot be a path (a segment past the file system's limit with the cache's
// suffixes), or its place is taken, the copy has a fallback place of its own below the work
// directory.
TEST(CacheName, FallbackPlaces) {
    const std::string work = "/w/";
    // A file name of 255 bytes at most, with room for "#header.tmp-XXXXXX".
    EXPECT_TRUE(cacheNameFits("http/h/" + std::string(237, 'a'), work.size()));
    EXPECT_FALSE(cacheNameFits("http/h/" + std::string(238, 'a'), work.size()));
    EXPECT_TRUE(cacheNameFits("http/h/" + std::string(255, 'a') + "/b", work.size()));
    EXPECT_FALSE(cacheNameFits("http/h/" + std::string(256, 'a') + "/b", work.size()));
    std::string deep;
    for (int i = 0; i < 512; ++i) deep += "segment/";  // 4096 bytes
    EXPECT_FALSE(cacheNameFits(deep + "x", work.size()));

    std::string a = fallbackCachePath(work, work + "http/h/g"), b = fallbackCachePath(work, work + "http/h/g/x");
    EXPECT_EQ(a, work + "#hashed/" + md5Hex("http/h/g", 8));
    EXPECT_NE(a, b);
    EXPECT_EQ(fallbackCachePath(work, a), "");  // already in its fallback place
    EXPECT_EQ(fallbackCachePath(work, "/elsewhere/http/h/g"), "");
}

TEST(HttpResponseHeaderText, ParseMergeAndValidators) {
    HttpResponseHeader h;
    h.parse("Content-Type: text/html; charset=\"gbk\"\r\nETag : \"x1\"\r\nbroken line\r\n\r\nLast: lost");
    ASSERT_EQ(h.pairs().size(), 2u);
    EXPECT_EQ(h.get("etag"), "\"x1\"");
    EXPECT_EQ(h.contentTypeCharset(), "\"gbk\"");
    HttpResponseHeader update;
    update.add("ETAG", "\"x2\"");
    update.add("Date", "Sun, 06 Nov 1994 08:49:37 GMT");
    h.merge(update);
    EXPECT_EQ(h.toText(), "Content-Type: text/html; charset=\"gbk\"\r\nETag: \"x2\"\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n");
    std::int64_t date = 0;
    EXPECT_TRUE(h.date(date));
    EXPECT_EQ(date, 784111777);
    EXPECT_EQ(h.toJson(), "{\"Content-Type\":\"text/html; charset=\\\"gbk\\\"\",\"ETag\":\"\\\"x2\\\"\",\"Date\":\"Sun, 06 Nov 1994 08:49:37 GMT\"}");

    struct CC {
        const char* value;
        std::uint32_t flags;
        std::uint32_t maxAge;
    } controls[] = {{"max-age=60", CacheControl::MaxAge, 60},
                    {"Max-Age =60", CacheControl::MaxAge, 0},
                    {"no-cache, max-age=5", CacheControl::NoCache | CacheControl::MaxAge, 5},
                    {"public, must-revalidate", CacheControl::MustRevalidate, 0},
                    {"max-age=99999999999", CacheControl::MaxAge, 2147483647}};
    for (const auto& c : controls) {
        HttpResponseHeader x;
        x.add("Cache-Control", c.value);
        CacheControl cc;
        EXPECT_TRUE(x.cacheControl(cc));
        EXPECT_EQ(cc.flags, c.flags) << c.value;
        EXPECT_EQ(cc.maxAge, c.maxAge) << c.value;
    }
}

TEST(HttpResponseHeaderText, SaveMergesAndA304TouchesTheBody) {
    testsupport::TempDir dir;
    std::string body = dir / "body";
    testsupport::writeBytes(body, "content");
    HttpResponseHeader first;
    first.add("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
    first.add("ETag", "\"a\"");
    first.add("Content-Length", "7");
    saveCacheHeaders(body, first, 200);
    struct stat before;
    ::stat(body.c_str(), &before);
    ::utimbuf old{1000, 1000};
    ::utime(body.c_str(), &old);
    HttpResponseHeader notModified;
    notModified.add("etag", "\"b\"");
    // The 304's own empty body, not the stored one's: kept out, while its other fields update.
    notModified.add("Content-Length", "0");
    notModified.add("content-type", "text/html");
    saveCacheHeaders(body, notModified, 304);
    EXPECT_EQ(testsupport::readBytes(body + "#header"),
              "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nETag: \"b\"\r\nContent-Length: 7\r\n");
    struct stat after;
    ::stat(body.c_str(), &after);
    EXPECT_GT(after.st_mtime, 1000);
    EXPECT_EQ(testsupport::readBytes(body), "content");
    saveCacheHeaders(body, notModified, 404);  // an error response never rewrites the side file
    auto validators = readCacheValidators(body);
    EXPECT_EQ(validators.first, "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(validators.second, "\"b\"");
    // The validators are the fields of those names, wherever another field names them.
    testsupport::writeBytes(body + "#header", "Access-Control-Expose-Headers: ETag, Last-Modified\r\n"
                                              "Content-Type: text/plain\r\nETag: \"c\"\r\n");
    validators = readCacheValidators(body);
    EXPECT_EQ(validators.first, "");
    EXPECT_EQ(validators.second, "\"c\"");
}

class CacheValidityTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        FileUtils::shared().setWorkDirectory(dir.path());
        cache.setBaseUrl("http://h/g/index.html");
        body = dir / "body";
        testsupport::writeBytes(body, "x");
    }
    void TearDown() override {
        FileUtils::shared().reset();
        ManualTimeTest::TearDown();
    }
    bool validWith(const std::string& side, std::string* location = nullptr) {
        testsupport::writeBytes(body + "#header", side);
        return cache.isCacheValid(body, location);
    }
    std::int64_t wall() const { return static_cast<std::int64_t>(clock->wallTime()); }

    testsupport::TempDir dir;
    ResourceCache cache{0};
    std::string body;
};

TEST_F(CacheValidityTest, Table) {
    std::string saved = "Nimbo-Save-Time: " + std::to_string(wall()) + "\r\n";
    std::string location;
    EXPECT_TRUE(validWith("Nimbo-Response-Code: 301\r\nLocation: http://h/new\r\nCache-Control: no-store\r\n", &location));
    EXPECT_EQ(location, "http://h/new");
    EXPECT_FALSE(validWith(saved + "Cache-Control: no-cache, max-age=600\r\n"));
    EXPECT_FALSE(validWith(saved + "Pragma: no-cache\r\n"));
    EXPECT_TRUE(validWith(saved + "Cache-Control: max-age=0\r\n"));
    EXPECT_TRUE(validWith(saved + "Cache-Control: max-age=60\r\n"));
    advance(1.0);
    EXPECT_FALSE(validWith(saved + "Cache-Control: max-age=0\r\n")) << "max-age 0 holds only in its own second";
    EXPECT_TRUE(validWith(saved + "Cache-Control: max-age=60\r\n"));
    // An Expires that has passed is stale, however far it lies after the Date.
    std::string date = saved + "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n";
    EXPECT_FALSE(validWith(date + "Expires: Sun, 06 Nov 1994 09:00:00 GMT\r\n"));
    EXPECT_FALSE(validWith(date + "Expires: Sun, 06 Nov 1994 08:00:00 GMT\r\n"));
    // Only an ETag and a cache-control without max-age: valid; nothing at all: not valid.
    EXPECT_TRUE(validWith(saved + "ETag: \"e\"\r\nCache-Control: public\r\n"));
    EXPECT_FALSE(validWith(saved + "Content-Type: text/plain\r\n"));
    EXPECT_FALSE(validWith(saved + "ETag: \"e\"\r\n")) << "no cache headers and no Last-Modified";
    // Heuristic freshness: a tenth of (Date - Last-Modified) after saving, with an ETag.
    std::string dates = "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nLast-Modified: Sun, 06 Nov 1994 06:49:37 GMT\r\n";
    EXPECT_TRUE(validWith(saved + dates + "ETag: \"e\"\r\n"));
    advance(721.0);
    EXPECT_FALSE(validWith(saved + dates + "ETag: \"e\"\r\n"));
    EXPECT_FALSE(validWith(""));
}

// Expires is compared with the clock: fresh before it, stale from its second on, also when
// the server's Date says the copy had a long life ahead.
TEST_F(CacheValidityTest, ExpiresHoldsUntilTheClockReachesIt) {
    std::int64_t start = wall();
    std::string side = "Nimbo-Save-Time: " + std::to_string(start) + "\r\nDate: " +
                       testsupport::httpDate(start - 86400) + "\r\nExpires: " +
                       testsupport::httpDate(start + 3600) + "\r\nETag: \"e\"\r\n";
    EXPECT_TRUE(validWith(side));
    advance(3599.0);
    EXPECT_TRUE(validWith(side));
    advance(1.0);
    EXPECT_FALSE(validWith(side));
    // An Expires alone follows the same rule.
    EXPECT_TRUE(validWith("Expires: " + testsupport::httpDate(wall() + 60) + "\r\n"));
    EXPECT_FALSE(validWith("Expires: " + testsupport::httpDate(wall()) + "\r\n"));
}

TEST_F(CacheValidityTest, NotValidBeforeTheEntryPageOrInMiniGameMode) {
    std::string side = "Nimbo-Response-Code: 301\r\nLocation: /x\r\n";
    ResourceCache noBase(0);
    testsupport::writeBytes(body + "#header", side);
    EXPECT_FALSE(noBase.isCacheValid(body));
    ResourceCache miniGame(1);
    miniGame.setBaseUrl("http://h/g/index.html");
    EXPECT_FALSE(miniGame.isCacheValid(body));
    EXPECT_TRUE(cache.isCacheValid(body));
}

}  // namespace
