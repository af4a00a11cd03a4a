// Downloads into game files, subpackages, uploads and source loading against the dev
// server on 127.0.0.1.
#include <cctype>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "FsFixture.h"
#include "runtime/services/files/FileExpectation.h"
#include "runtime/services/files/FilePath.h"
#include "runtime/services/net/Network.h"
#include "tools/devserver/DevServer.h"

namespace fstest {
namespace {

using devserver::Request;
using devserver::Response;

// SetUp registers the routes, starts the server and defines `base` for scripts. `release` holds
// /slow.bin open for up to 3 seconds until a test or TearDown sets it. `uploads` collects posted
// requests under `mutex`, because the handlers run on the server's thread.
class FileTransfersTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        server.get("/files/pic.png", [](const Request&, Response& res) {
            res.contentType = "image/png";
            res.body = "PNG!";
        });
        server.get("/files/missing.png", [](const Request&, Response& res) {
            res.status = 404;
            res.body = "nope";
        });
        // The wait keeps this response pending, so an abort always arrives before any body does.
        server.get("/slow.bin", [this](const Request&, Response& res) {
            release.get_future().wait_for(std::chrono::seconds(3));
            res.body = "late";
        });
        server.get("/sub/pack1.zip", [](const Request&, Response& res) { res.body = "ZIPDATA"; });
        // Redirects of sub-packages: one within this machine, one to plain http elsewhere.
        server.get("/sub/moved.zip", [](const Request&, Response& res) {
            res.status = 302;
            res.setHeader("Location", "/sub/pack1.zip");
        });
        server.get("/sub/away.zip", [](const Request&, Response& res) {
            res.status = 302;
            res.setHeader("Location", "http://example.invalid/sub/pack1.zip");
        });
        // The reply "uploaded N" counts the multipart parts, so a script's onSuccess shows how
        // many fields and files arrived.
        server.post("/upload", [this](const Request& req, Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            uploads.push_back(req);
            res.body = "uploaded " + std::to_string(req.parts.size());
        });
        ASSERT_TRUE(server.start());
        rt->network->resourceCache()->setBaseUrl((server.baseUrl() + "/index.html").c_str());
        // Every URL in the scripts is built from this `base`, which points at the dev server on
        // this machine.
        eval("var base = '" + server.baseUrl() + "';");
    }
    // Returns a copy taken under the lock, since the server thread may still be appending.
    std::vector<Request> received() {
        std::lock_guard<std::mutex> lock(mutex);
        return uploads;
    }

    // set_value throws future_error when a test already set it (the abort test does), so that
    // throw is swallowed. Setting it first frees any handler still waiting before the runtime is
    // torn down.
    void TearDown() override {
        try {
            release.set_value();
        } catch (const std::future_error&) {
        }
        FsTest::TearDown();
    }

    devserver::DevServer server;
    std::promise<void> release;
    std::mutex mutex;
    std::vector<Request> uploads;
};

TEST_F(FileTransfersTest, DownloadsToATemporaryFileWithTheUrlsExtension) {
    // A result of -1 means refused. An empty target asks for a temporary file, and its extension
    // comes from the URL path even with "?v=2" after it. deliver(2) waits for onHeader, then
    // onSuccess.
    EXPECT_NE(str("fs.downloadFile(base + '/files/pic.png?v=2', '', '{\"X-A\":\"1\"}', cb('d'))"), "-1");
    std::string heard = deliver(2);
    // onSuccess gets the disk path and the game path of the new temporary file.
    ASSERT_EQ(heard.rfind("d:header:200|d:success:" + work + "tmp/tmp_", 0), 0u) << heard;
    // rest is "disk:game". The first ':' ends the disk path, because the game path after it starts
    // with "user:".
    std::string rest = heard.substr(std::string("d:header:200|d:success:").size());
    std::string disk = rest.substr(0, rest.find(':'));
    std::string game = rest.substr(rest.find(':') + 1);
    EXPECT_EQ(disk.substr(disk.size() - 4), ".png");
    EXPECT_EQ(game.rfind("user://tmp/tmp_", 0), 0u);
    EXPECT_EQ(nimbo::FilePath::parse(game).diskPath, disk);
    EXPECT_EQ(testsupport::readBytes(disk), "PNG!");

    // Into a user path, which is also the reported game path.
    eval("fs.downloadFile(base + '/files/pic.png', 'user://user/pics/p.png', '', cb('u'));");
    EXPECT_EQ(deliver(2), "u:header:200|u:success:" + work + "user/pics/p.png:user://user/pics/p.png");
    EXPECT_EQ(read("user/pics/p.png"), "PNG!");
    // Into a file of the longest name a folder takes (its temporary file's name passed it).
    const std::string name = std::string(251, 'n') + ".png";
    eval("fs.downloadFile(base + '/files/pic.png', 'user://user/pics/" + name + "', '', cb('l'));");
    EXPECT_EQ(deliver(2), "l:header:200|l:success:" + work + "user/pics/" + name + ":user://user/pics/" + name);
    EXPECT_EQ(read("user/pics/" + name), "PNG!");
}

TEST_F(FileTransfersTest, RefusedDownloadsAnswerAtOnceWithoutARequest) {
    // All three refusals are logged inside the calls, as take() shows without draining the queue,
    // and the server is never hit. The cache root is refused as a target even though parse accepts
    // it. A bad URL gets a plain error with no "downloadFile:fail" prefix.
    EXPECT_EQ(str("fs.downloadFile(base + '/files/pic.png', 'user://cache/p.png', '', cb('c'))"), "-1");
    EXPECT_EQ(str("fs.downloadFile(base + '/files/pic.png', 'user://user/../../p.png', '', cb('e'))"), "-1");
    EXPECT_EQ(str("fs.downloadFile('no url', '', '', cb('n'))"), "-1");
    EXPECT_EQ(str("take()"),
              "c:error:downloadFile:fail permission denied, open \"user://cache/p.png\"|"
              "e:error:downloadFile:fail permission denied, open \"user://user/../../p.png\"|"
              "n:error:no such file or directory");
    EXPECT_EQ(server.hitCount("/files/pic.png"), 0);
}

TEST_F(FileTransfersTest, NotFoundIsASuccessForDownloadsAndAnErrorForSources) {
    eval("fs.downloadFile(base + '/files/missing.png', 'user://user/m.png', '', cb('d'));");
    // A download treats 404 as a finished transfer: onHeader reports 404 and the body is written
    // to the target.
    EXPECT_EQ(deliver(2), "d:header:404|d:success:" + work + "user/m.png:user://user/m.png");

    // loadFileWithSrc turns the same 404 into onError, whose JSON carries the url, the code and
    // the temporary path it used.
    eval("fs.loadFileWithSrc(base + '/files/missing.png', cb('s'), false);");
    std::string heard = deliver();
    ASSERT_EQ(heard.rfind("s:error:{", 0), 0u) << heard;
    // substr(8) skips "s:error:". quoteJsonString makes the rest a script string literal, so
    // JSON.parse receives the text intact.
    eval("var r = JSON.parse(" + nimbo::quoteJsonString(heard.substr(8)) + ");");
    EXPECT_EQ(str("[r.url, r.code, r.path.indexOf('" + work + "tmp/tmp_') == 0, /\\.png$/.test(r.path)].join()"),
              server.baseUrl() + "/files/missing.png,404,true,true");

    // A source that downloads fine answers with its disk path and its game path.
    eval("fs.loadFileWithSrc(base + '/files/pic.png', cb('ok'), true);");
    heard = deliver();
    EXPECT_EQ(heard.rfind("ok:success:" + work + "tmp/tmp_", 0), 0u) << heard;
}

TEST_F(FileTransfersTest, AbortedDownloadsReportAbortAndLeaveNoFile) {
    eval("var id = fs.downloadFile(base + '/slow.bin', 'user://user/s.bin', '', cb('d'));");
    EXPECT_NE(str("id"), "-1");
    // The abort comes while /slow.bin is still waiting on `release`. It must yield onAbort and
    // leave no file at the target.
    eval("nimbo_native.abortNetworkTask(id);");
    EXPECT_EQ(deliver(), "d:abort");
    EXPECT_FALSE(exists("user/s.bin"));
    // Frees the server thread now; the second set_value in TearDown then throws and is caught.
    release.set_value();
}

TEST_F(FileTransfersTest, SubpackagesAlreadyPresentAnswerWithoutARequest) {
    writeFile("subpacks/pack1.zip", "LOCAL");
    // With the file already present, onSuccess fires inside the call and no request is made.
    eval("fs.downloadSubpack(base + '/sub/pack1.zip', cb('p'));");
    // Answered inside the call.
    EXPECT_EQ(str("take()"), "p:success:" + work + "subpacks/pack1.zip");
    EXPECT_EQ(server.hitCount("/sub/pack1.zip"), 0);

    std::filesystem::remove(work + "subpacks/pack1.zip");
    // Once the file is removed, the same call downloads it, and the server count becomes 1.
    eval("fs.downloadSubpack(base + '/sub/pack1.zip', cb('d'));");
    EXPECT_EQ(deliver(), "d:success:" + work + "subpacks/pack1.zip");
    EXPECT_EQ(read("subpacks/pack1.zip"), "ZIPDATA");
    EXPECT_EQ(server.hitCount("/sub/pack1.zip"), 1);

    // Unlike downloadFile, a sub-package 404 is an error whose JSON has the url and "code":404.
    eval("fs.downloadSubpack(base + '/sub/none.zip', cb('n'));");
    std::string heard = deliver();
    EXPECT_EQ(heard.rfind("n:error:{\"url\":", 0), 0u) << heard;
    EXPECT_NE(heard.find("\"code\":404"), std::string::npos) << heard;
}

// Sub-package code comes over https only (plain http to this machine for the tests) and,
// when the game gives a size or digest, only a file that matches it is kept.
TEST_F(FileTransfersTest, SubpackagesComeOverHttpsAndMatchTheirSizeAndDigest) {
    eval("fs.downloadSubpack('http://example.com/sub/pack1.zip', cb('h'));"
         "fs.downloadSubpack('ftp://127.0.0.1/sub/pack1.zip', cb('f'));");
    EXPECT_EQ(str("take()"), "h:error:downloadSubpack:fail the url is not https|"
                             "f:error:downloadSubpack:fail the url is not https");

    // sha256Hex gives the lowercase digest. The uppercase copy is accepted as well, so the digest
    // comparison ignores case.
    std::string digest = nimbo::sha256Hex("ZIPDATA");
    std::string loud = digest;
    for (char& c : loud) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string expectation;
        bool kept;
    } cases[] = {
        {"{\"size\":7,\"sha256\":\"" + digest + "\"}", true},
        {"{\"sha256\":\"" + loud + "\"}", true},
        {"{}", true},
        {"{\"size\":8}", false},
        {"{\"size\":7,\"sha256\":\"" + std::string(64, '0') + "\"}", false},
        {"{\"sha256\":\"not hex\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectation);
        // The file is removed each round, so each expectation is checked against a fresh download
        // rather than the cached file.
        std::filesystem::remove(work + "subpacks/pack1.zip");
        eval("fs.downloadSubpack(base + '/sub/pack1.zip', cb('d'), '" + c.expectation + "');");
        EXPECT_EQ(deliver(), c.kept ? "d:success:" + work + "subpacks/pack1.zip"
                                    : "d:error:downloadSubpack:fail the file does not match its size or digest");
        EXPECT_EQ(exists("subpacks/pack1.zip"), c.kept);
    }

    // Every address on the way is held to the same rule: a redirect to plain http elsewhere
    // ends the download there, one within this machine is followed.
    eval("fs.downloadSubpack(base + '/sub/away.zip', cb('a'));");
    // The redirect target is plain http off this machine, so the error ends the download and
    // nothing is saved.
    EXPECT_EQ(deliver(), "a:error:downloadSubpack:fail the url is not https");
    EXPECT_FALSE(exists("subpacks/away.zip"));
    eval("fs.downloadSubpack(base + '/sub/moved.zip', cb('m'));");
    // The local redirect is followed, but the file keeps the requested name, moved.zip.
    EXPECT_EQ(deliver(), "m:success:" + work + "subpacks/moved.zip");
    EXPECT_EQ(read("subpacks/moved.zip"), "ZIPDATA");

    // A file already there that does not match is fetched again.
    writeFile("subpacks/pack1.zip", "FORGED");
    eval("fs.downloadSubpack(base + '/sub/pack1.zip', cb('r'), '{\"sha256\":\"" + digest + "\"}');");
    EXPECT_EQ(deliver(), "r:success:" + work + "subpacks/pack1.zip");
    EXPECT_EQ(read("subpacks/pack1.zip"), "ZIPDATA");
}

TEST_F(FileTransfersTest, UploadsArriveAsMultipartWithTheFileAndFields) {
    // The bytes hold a NUL, so the length 9 is given explicitly.
    const std::string fileBytes("\x01\x00\x02 bytes", 9);
    writeFile("user/up.bin", fileBytes);
    loadPackage({{"img/a.png", "PNGDATA"}});
    std::string id = str("fs.uploadFile(base + '/upload', 'user://user/up.bin', 'avatar', '{\"X-Token\":\"t1\"}',"
                         " '{\"a\":\"1\",\"b\":\"two words\",\"n\":3,\"w\":1e21,\"x\":0.1,\"y\":3.14159265,"
                         "\"z\":1e-7}', cb('u'))");
    EXPECT_NE(id, "-1");
    // There are 7 fields plus the file, hence "uploaded 8". onHeader gets no status here and logs
    // "json". onSuccess logs the body, then the status 200.
    EXPECT_EQ(deliver(2), "u:header:json|u:success:uploaded 8:200");
    EXPECT_NE(str("headers").find("\"Content-Type\""), std::string::npos);

    // A package path is read out of the loaded zip, and the part's filename is its last segment,
    // "a.png".
    eval("fs.uploadFile(base + '/upload', '/img/a.png', 'pic', '', '', cb('p'));");
    EXPECT_EQ(deliver(2), "p:header:json|p:success:uploaded 1:200");

    std::vector<Request> got = received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(got[0].header("X-Token"), "t1");
    std::string parts;
    // Each part is rendered as name=content, plus @filename when it has one.
    for (const auto& part : got[0].parts)
        parts += part.name + "=" + part.content + (part.filename.empty() ? "" : "@" + part.filename) + ";";
    // Numbers go as a script writes them.
    EXPECT_EQ(parts, "a=1;avatar=" + fileBytes + "@up.bin;b=two words;n=3;w=1e+21;x=0.1;y=3.14159265;z=1e-7;");
    ASSERT_EQ(got[1].parts.size(), 1u);
    EXPECT_EQ(got[1].parts[0].name, "pic");
    EXPECT_EQ(got[1].parts[0].filename, "a.png");
    EXPECT_EQ(got[1].parts[0].content, "PNGDATA");
}

// A text nested a million levels deep where a transfer reads JSON (a download's headers, an
// upload's fields, a sub-package's expectation) reads as none given: each transfer goes on.
TEST_F(FileTransfersTest, JsonTextsNestedAMillionDeepReadAsNoneGiven) {
    writeFile("user/up.bin", "bytes");
    // The join of 1000001 empty slots gives one million '['. Each deep text counts as absent: the
    // download runs with no extra headers, the upload sends only the file (one part), and the
    // sub-package is kept without checks.
    eval("var deep = new Array(1000001).join('[');"
         "fs.downloadFile(base + '/files/pic.png', '', '{\"X-A\":' + deep, cb('d'));");
    EXPECT_EQ(deliver(2).rfind("d:header:200|d:success:", 0), 0u);
    eval("fs.uploadFile(base + '/upload', 'user://user/up.bin', 'f', deep, deep, cb('u'));");
    EXPECT_EQ(deliver(2), "u:header:json|u:success:uploaded 1:200");
    eval("fs.downloadSubpack(base + '/sub/pack1.zip', cb('s'), deep);");
    EXPECT_EQ(deliver(), "s:success:" + work + "subpacks/pack1.zip");
}

TEST_F(FileTransfersTest, UploadsOfPathsOutsideTheGameOrOfMissingFilesFail) {
    // Paths outside the game roots are refused inside the call with -1.
    EXPECT_EQ(str("fs.uploadFile(base + '/upload', '../../etc/passwd', 'f', '', '', cb('o'))"), "-1");
    EXPECT_EQ(str("fs.uploadFile(base + '/upload', 'file:///etc/passwd', 'f', '', '', cb('s'))"), "-1");
    EXPECT_EQ(str("take()"),
              "o:error:uploadFile:fail permission denied, open \"../../etc/passwd\"|"
              "s:error:uploadFile:fail permission denied, open \"file:///etc/passwd\"");

    // A missing file under the user root is accepted, then fails later with a JSON error, and the
    // server receives no request at all.
    eval("fs.uploadFile(base + '/upload', 'user://user/none.bin', 'f', '', '', cb('m'));");
    std::string heard = deliver();
    EXPECT_EQ(heard.rfind("m:error:{\"url\":", 0), 0u) << heard;
    EXPECT_TRUE(received().empty());
}

}  // namespace
}  // namespace fstest
