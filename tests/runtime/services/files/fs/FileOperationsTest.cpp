// The file-system operations through `nimbo_native.fs`: their error codes on the calling
// thread and on the workers, what the successful ones leave on disk and report, saved
// files, package entries and archives.
#include <filesystem>
#include <string>

#include "FsFixture.h"
#include "platform/foundation/Settings.h"
#include "runtime/services/files/FilePath.h"
#include "runtime/services/files/FsTask.h"
#include "support/FileSizeLimit.h"

namespace fstest {
namespace {

namespace stdfs = std::filesystem;

class FileOperationsTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        writeFile("user/file.txt", "hello");
        writeFile("user/main.js", "var x;");
        writeFile("user/dir/f.txt", "inner");
        writeFile("cache/c.txt", "cached");
        loadPackage({{"img/a.png", "PNGDATA"}, {"data/t.txt", "text\x00tail"}});
    }
};

TEST_F(FileOperationsTest, FailuresReportTheirCodesOnTheCallingThreadAndOnWorkers) {
    struct Case {
        const char* call;  // CB stands for the callbacks object, ASYNC for the flag
        int code;
    };
    const Case cases[] = {
        {"fs.access('user://user/missing', CB, ASYNC)", 1},
        {"fs.access('user://other/x', CB, ASYNC)", 1},
        {"fs.appendFileString('user://user/dir', 'x', CB, ASYNC)", 5},
        {"fs.appendFileString('user://user/missing.txt', 'x', CB, ASYNC)", 1},
        {"fs.writeFileString('user://other/x', 'x', CB, ASYNC)", 6},
        {"fs.writeFileString('user://user/../../escape.txt', 'x', CB, ASYNC)", 6},
        {"fs.mkdir('user://user/dir', false, CB, ASYNC)", 7},
        {"fs.mkdir('user://user/file.txt', true, CB, ASYNC)", 7},
        {"fs.mkdir('user://user/no/such', false, CB, ASYNC)", 1},
        {"fs.mkdir('user://cache/new', true, CB, ASYNC)", 6},
        {"fs.rmdir('user://user/dir', false, CB, ASYNC)", 4},
        {"fs.rmdir('user://cache', false, CB, ASYNC)", 6},
        {"fs.rmdir('user://user/missing', true, CB, ASYNC)", 1},
        // The roots themselves can never be removed or renamed.
        {"fs.rmdir('user://user', true, CB, ASYNC)", 6},
        {"fs.rmdir('user://user/dir/..', true, CB, ASYNC)", 6},
        {"fs.renameFile('user://user/', 'user://user/moved', CB, ASYNC)", 6},
        {"fs.renameFile('user://cache', 'user://user/cache2', CB, ASYNC)", 6},
        {"fs.renameFile('user://tmp/', 'user://user/tmp2', CB, ASYNC)", 6},
        {"fs.renameFile('user://user/dir', 'user://user', CB, ASYNC)", 6},
        {"fs.readDir('user://cache/', CB, ASYNC)", 6},
        {"fs.readDir('user://user/file.txt', CB, ASYNC)", 3},
        {"fs.readDir('user://user/missing', CB, ASYNC)", 1},
        {"fs.readFile('user://user/missing', CB, 0, ASYNC)", 1},
        {"fs.readFile('a/../../file.txt', CB, 0, ASYNC)", 1},
        {"fs.renameFile('user://user/missing', 'user://user/x', CB, ASYNC)", 1},
        {"fs.renameFile('user://user/file.txt', 'user://cache/x', CB, ASYNC)", 6},
        {"fs.statFile('user://user/main.js', false, CB, ASYNC)", 1},
        {"fs.statFile('user://user/missing', false, CB, ASYNC)", 1},
        {"fs.unlink('img/a.png', CB, ASYNC)", 6},
        {"fs.unlink('user://user/dir', CB, ASYNC)", 8},
        {"fs.unlink('user://user/missing', CB, ASYNC)", 1},
        {"fs.copyFile('user://user/missing', 'user://user/x', CB, ASYNC)", 1},
        {"fs.copyFile('user://user/file.txt', 'user://cache/x', CB, ASYNC)", 6},
        {"fs.copyFile('user://user/file.txt', 'user://user/no/x', CB, ASYNC)", 1},
        {"fs.saveFile('user://tmp/missing', '', CB, ASYNC)", 2},
        {"fs.saveFile('user://user/file.txt', '', CB, ASYNC)", 6},
    };
    for (const char* async : {"false", "true"}) {
        for (const Case& c : cases) {
            std::string call = c.call;
            call.replace(call.find("CB"), 2, "cb('t')");
            call.replace(call.find("ASYNC"), 5, async);
            SCOPED_TRACE(call);
            eval(call);
            std::string expected = "t:error:" + std::to_string(c.code);
            if (std::string(async) == "true") {
                // Posted: nothing is heard before the call has returned.
                EXPECT_EQ(str("log.length"), "0");
                EXPECT_EQ(deliver(), expected);
            } else {
                EXPECT_EQ(str("take()"), expected);
            }
        }
    }
    // The always-posted operations.
    eval("fs.removeSavedFile('user://user/file.txt', cb('r'));"
         "fs.unzipFile('user://user/missing.zip', 'user://user/out', cb('z'));");
    std::string both = deliver(2);
    EXPECT_NE(both.find("r:error:2"), std::string::npos) << both;
    EXPECT_NE(both.find("z:error:1"), std::string::npos) << both;
    // Nothing was written outside the user root, and nothing failed silently on disk.
    EXPECT_TRUE(exists("user/dir/f.txt") && exists("cache/c.txt") && exists("tmp"));
    EXPECT_FALSE(exists("user/moved") || exists("user/cache2") || exists("user/tmp2"));
    EXPECT_FALSE(exists("escape.txt"));
    EXPECT_FALSE(stdfs::exists(stdfs::path(work).parent_path().parent_path() / "escape.txt"));
    EXPECT_EQ(read("user/file.txt"), "hello");
}

TEST_F(FileOperationsTest, SuccessfulOperationsChangeTheDiskAndReport) {
    eval("fs.writeFileString('user://user/new/n.txt', 'ab', cb('w'), false);");
    EXPECT_EQ(str("take()"), "w:error:6");  // no parent folder: the write itself fails
    eval("fs.mkdir('user://user/new/deep', true, cb('m'), false);"
         "fs.writeFileString('user://user/new/n.txt', 'ab', cb('w'), false);"
         "fs.appendFileBin('user://user/new/n.txt', new Uint8Array([99, 100]), cb('a'), false);"
         "fs.readFile('user://user/new/n.txt', cb('r'), 0, false);"
         "fs.readFile('user://user/new/n.txt', cb('rb'), 1, false);");
    EXPECT_EQ(str("take()"), "m:success|w:success|a:success|r:success:abcd|rb:success:AB[97,98,99,100]");
    EXPECT_TRUE(stdfs::is_directory(work + "user/new/deep"));

    eval("fs.readDir('user://user/new', cb('d'), false);");
    std::string listing = str("take()");
    EXPECT_TRUE(listing == "d:success:[\"deep\",\"n.txt\"]" || listing == "d:success:[\"n.txt\",\"deep\"]") << listing;
    eval("fs.readDir('user://user/new/deep', cb('e'), false);");
    EXPECT_EQ(str("take()"), "e:success:[]");

    eval("fs.statFile('user://user/new/n.txt', false, cb('s'), false);");
    std::string stat = str("take()");
    EXPECT_EQ(stat.rfind("s:success:{\"mode\":33", 0), 0u) << stat;
    EXPECT_NE(stat.find("\"size\":4,"), std::string::npos) << stat;
    EXPECT_EQ(stat.substr(stat.size() - 6), ":false");
    // The recursive form lists the direct entries, then the folder itself as "/".
    eval("fs.statFile('user://user/new', true, cb('sr'), false);"
         "var parsed = JSON.parse(log[0].slice('sr:success:'.length, log[0].lastIndexOf(':')));");
    EXPECT_EQ(str("parsed.filter(function (v, i) { return i % 2 == 0; }).sort().join()"), "/,deep,n.txt");
    EXPECT_EQ(str("log[0].slice(-5)"), ":true");
    eval("take();");

    eval("fs.renameFile('user://user/new/n.txt', 'user://user/moved.txt', cb('mv'), false);"
         "fs.copyFile('user://user/moved.txt', 'user://user/copy.txt', cb('cp'), false);"
         "fs.copyFile('img/a.png', 'user://user/a.png', cb('cpp'), false);"
         "fs.unlink('user://user/moved.txt', cb('u'), false);"
         "fs.rmdir('user://user/new', true, cb('rm'), false);"
         "fs.access('user://user/copy.txt', cb('ac'), false);");
    EXPECT_EQ(str("take()"), "mv:success|cp:success|cpp:success|u:success|rm:success|ac:success");
    EXPECT_EQ(read("user/copy.txt"), "abcd");
    EXPECT_EQ(read("user/a.png"), "PNGDATA");
    EXPECT_FALSE(exists("user/moved.txt"));
    EXPECT_FALSE(exists("user/new"));

    // The same work posted to the workers answers on the main thread later.
    eval("fs.writeFileString('user://user/later.txt', 'L', cb('wl'), true);");
    EXPECT_EQ(deliver(), "wl:success");
    EXPECT_EQ(read("user/later.txt"), "L");
}

// A reload with file writes still queued on the workers loses none of them and keeps none of
// their tasks: each write lands whole and every task is freed, however many reloads.
TEST_F(FileOperationsTest, WritesQueuedAtAReloadLandAndTheirTasksAreFreed) {
    const size_t before = nimbo::FsTask::liveTasks();
    eval("var big = new Uint8Array(1 << 20);"
         "for (var i = 0; i < 20; i++) {"
         "  big[0] = i;"
         "  fs.writeFileBin('user://user/w' + i, big.buffer, cb('w' + i), true);"
         "}");
    rt->stop(false);
    EXPECT_EQ(nimbo::FsTask::liveTasks(), before);
    for (int i = 0; i < 20; ++i) {
        std::string bytes = read("user/w" + std::to_string(i));
        ASSERT_EQ(bytes.size(), 1u << 20) << i;
        EXPECT_EQ(bytes[0], static_cast<char>(i)) << i;
    }
}

TEST_F(FileOperationsTest, PackageEntriesAndTextReads) {
    // Text reads of package entries are the stored bytes up to the first NUL; disk files
    // lose a UTF-8 byte-order mark; an empty file reads as null.
    writeFile("user/bom.txt", "\xEF\xBB\xBFtext");
    writeFile("user/empty.txt", "");
    eval("fs.readFile('/data/t.txt', cb('p'), 0, false);"
         "fs.readFile('user://user/bom.txt', cb('b'), 0, false);"
         "fs.readFile('user://user/empty.txt', cb('e'), 0, false);"
         "fs.statFile('img/a.png', false, cb('s'), false);");
    EXPECT_EQ(str("take()"),
              "p:success:text|b:success:text|e:success:null|"
              "s:success:{\"mode\":33152,\"size\":7,\"lastAccessedTime\":1519151905,\"lastModifiedTime\":1519151905}:false");

    // toDiskPath copies a package entry out; a missing path gives an empty text.
    EXPECT_EQ(str("fs.toDiskPath('/img/a.png')"), work + "package/img/a.png");
    EXPECT_EQ(read("package/img/a.png"), "PNGDATA");
    EXPECT_EQ(str("fs.toDiskPath('user://user/file.txt')"), work + "user/file.txt");
    EXPECT_EQ(str("fs.toDiskPath('user://user/missing')"), "");

    // Sources: a package entry as given or copied to disk, an existing file by its path.
    eval("fs.loadFileWithSrc('img/a.png', cb('l1'), false);"
         "fs.loadFileWithSrc('img/a.png', cb('l2'), true);"
         "fs.loadFileWithSrc('user://user/file.txt', cb('l3'));");
    EXPECT_EQ(str("take()"), "l1:success:img/a.png|l2:success:" + work + "package/img/a.png|l3:success:" + work +
                                 "user/file.txt");
}

TEST_F(FileOperationsTest, CallsWithoutCallbacksDoNothing) {
    eval("fs.writeFileString('user://user/w.txt', 'x', undefined, false);"
         "fs.mkdir('user://user/m', true, 'not an object', false);"
         "fs.unlink('user://user/file.txt');");
    EXPECT_FALSE(exists("user/w.txt"));
    EXPECT_FALSE(exists("user/m"));
    EXPECT_TRUE(exists("user/file.txt"));
    EXPECT_EQ(str("[fs.downloadFile('http://127.0.0.1:1/a', '', '{}'), "
                  "fs.uploadFile('http://127.0.0.1:1/u', 'user://user/file.txt', 'f', '{}', '{}')].join()"),
              "-1,-1");
}

TEST_F(FileOperationsTest, SavedFilesMoveFromTmpToCacheAndAreListed) {
    std::string disk, game;
    nimbo::FileSystem::makeTempFilePath(&disk, &game, ".bin");
    testsupport::writeBytes(disk, "12345");
    eval("fs.saveFile('" + game + "', '', cb('s'), false);");
    std::string name = game.substr(std::string("user://tmp/").size());
    EXPECT_EQ(str("take()"), "s:success:user://cache/" + name);
    EXPECT_EQ(read("cache/" + name), "12345");
    EXPECT_FALSE(stdfs::exists(disk));

    // A temp file saved under a user path keeps that path.
    nimbo::FileSystem::makeTempFilePath(&disk, &game, "");
    testsupport::writeBytes(disk, "u");
    eval("fs.saveFile('" + game + "', 'user://user/kept.dat', cb('k'), false);");
    EXPECT_EQ(str("take()"), "k:success:user://user/kept.dat");
    EXPECT_EQ(read("user/kept.dat"), "u");

    // The list holds the cache's files and folders, but no scripts.
    writeFile("cache/skip.js", "x");
    stdfs::create_directories(work + "cache/sub");
    eval("fs.getSavedFileList(cb('l'));");
    std::string list = deliver();
    ASSERT_EQ(list.rfind("l:success:", 0), 0u) << list;
    eval("var saved = JSON.parse(" + nimbo::quoteJsonString(list.substr(10)) + ");"
         "var byPath = {}; saved.forEach(function (f) { byPath[f.filePath] = f; });");
    EXPECT_EQ(str("Object.keys(byPath).sort().join()"),
              "user://cache/c.txt,user://cache/sub,user://cache/" + name);
    EXPECT_EQ(str("byPath['user://cache/" + name + "'].size"), "5");
    EXPECT_EQ(str("typeof byPath['user://cache/c.txt'].createTime"), "number");

    eval("fs.removeSavedFile('user://cache/" + name + "', cb('r'));");
    EXPECT_EQ(deliver(), "r:success");
    EXPECT_FALSE(exists("cache/" + name));

    // A save that cannot move the file (a folder in the way) fails and keeps the temp file.
    nimbo::FileSystem::makeTempFilePath(&disk, &game, ".dat");
    testsupport::writeBytes(disk, "precious");
    name = game.substr(std::string("user://tmp/").size());
    writeFile("cache/" + name + "/blocker", "x");
    eval("fs.saveFile('" + game + "', '', cb('f'), false);");
    EXPECT_EQ(str("take()"), "f:error:1");
    EXPECT_EQ(testsupport::readBytes(disk), "precious");
}

// Writes replace a file whole or not at all: on a full disk they fail, and the old file
// and no temporary file are left.
TEST_F(FileOperationsTest, WritesOnAFullDiskFailAndKeepTheOldFile) {
    ASSERT_TRUE(testsupport::writeZip(work + "user/pack.zip", {{"file.txt", std::string(5000, 'z')}}));
    stdfs::create_directories(work + "user/out");
    writeFile("user/out/file.txt", "old entry");
    writeFile("user/big.txt", std::string(5000, 'b'));
    {
        testsupport::FileSizeLimit full(1000);
        eval("fs.writeFileString('user://user/file.txt', new Array(2001).join('n'), cb('w'), false);"
             "fs.copyFile('user://user/big.txt', 'user://user/file.txt', cb('c'), false);");
        EXPECT_EQ(str("take()"), "w:error:6|c:error:6");
        eval("fs.unzipFile('user://user/pack.zip', 'user://user/out', cb('z'));");
        EXPECT_EQ(deliver(), "z:error:6");
    }
    EXPECT_EQ(read("user/file.txt"), "hello");
    EXPECT_EQ(read("user/out/file.txt"), "old entry");
    for (const auto& entry : stdfs::recursive_directory_iterator(work + "user"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A file of a name up to the longest a folder takes (255 bytes) is written as any other:
// names of 245 bytes and more failed, as their temporary file's name (the name and a suffix)
// passed that length.
TEST_F(FileOperationsTest, FilesOfNamesUpToTheLongestAreWritten) {
    for (std::size_t length : {244u, 245u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".txt";
        eval("fs.writeFileString('user://user/" + name + "', 'long', cb('w'), false);");
        EXPECT_EQ(str("take()"), "w:success");
        EXPECT_EQ(read("user/" + name), "long");
    }
    for (const auto& entry : stdfs::directory_iterator(work + "user"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// An extraction stops before it writes more than the limit, and says so.
TEST_F(FileOperationsTest, UnzipStopsAtTheTotalSizeLimit) {
    ASSERT_TRUE(testsupport::writeZip(work + "user/pack.zip",
                                      {{"a.txt", std::string(600, 'a')}, {"b.txt", std::string(600, 'b')}}));
    stdfs::create_directories(work + "user/out");
    foundation::Settings::shared().set("zip.maxUnzipSize", 1000);
    eval("fs.unzipFile('user://user/pack.zip', 'user://user/out', cb('z'));");
    EXPECT_EQ(deliver(), "z:error:8");
    foundation::Settings::shared().set("zip.maxUnzipSize", foundation::Value());
    EXPECT_EQ(read("user/out/a.txt"), std::string(600, 'a'));
    EXPECT_FALSE(exists("user/out/b.txt"));
}

TEST_F(FileOperationsTest, UnzipWritesEntriesOnlyInsideTheTarget) {
    ASSERT_TRUE(testsupport::writeZip(work + "user/pack.zip", {
                                                                  {"ok/a.txt", "A"},
                                                                  {"b.txt", "B"},
                                                                  {"empty.txt", ""},
                                                                  {"../evil1.txt", "E"},
                                                                  {"../../evil2.txt", "E"},
                                                                  {"x/../../evil3.txt", "E"},
                                                                  {"/abs.txt", "E"},
                                                              }));
    stdfs::create_directories(work + "user/out");
    eval("fs.unzipFile('user://user/pack.zip', 'user://user/out', cb('z'));");
    EXPECT_EQ(deliver(), "z:success");
    EXPECT_EQ(read("user/out/ok/a.txt"), "A");
    EXPECT_EQ(read("user/out/b.txt"), "B");
    EXPECT_TRUE(exists("user/out/empty.txt"));
    // Nothing but the two good entries in or around the target.
    size_t files = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(stdfs::path(work).parent_path().parent_path()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("evil", 0) == 0) ++files;
    EXPECT_EQ(files, 0u);
    EXPECT_FALSE(exists("user/abs.txt"));
    EXPECT_FALSE(stdfs::exists("/abs.txt") && read("/abs.txt") == "E");

    // A target outside the user root, or missing, is refused.
    eval("fs.unzipFile('user://user/pack.zip', 'user://cache/', cb('c'));");
    EXPECT_EQ(deliver(), "c:error:6");
    eval("fs.unzipFile('user://user/pack.zip', 'user://user/none', cb('n'));");
    EXPECT_EQ(deliver(), "n:error:1");
}

// An archive that does not read whole is a failed extraction, never a success with files
// missing: one that does not open (the first half of a download cut short, an error page
// saved under the archive's name) and one whose entry fails its check, after which nothing
// more is written. An archive of no entries is no failure.
TEST_F(FileOperationsTest, UnzipOfADamagedArchiveFails) {
    ASSERT_TRUE(testsupport::writeZip(work + "user/whole.zip", {{"a.txt", "first"}, {"b.txt", "second"}}));
    std::string whole = read("user/whole.zip");
    writeFile("user/cut.zip", whole.substr(0, whole.size() / 2));
    writeFile("user/page.zip", "<html>not found</html>");
    // The stored check of b.txt, in its local header and its directory record, no longer
    // matches its bytes.
    std::string damaged = whole;
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
        size_t at = damaged.find(signature, 0, 4);
        at = damaged.find(signature, at + 4, 4);
        ASSERT_NE(at, std::string::npos);
        damaged[at + (signature[2] == 3 ? 14 : 16)] ^= 0x5A;
    }
    writeFile("user/damaged.zip", damaged);
    stdfs::create_directories(work + "user/out");
    for (const char* name : {"cut", "page", "damaged"}) {
        eval(std::string("fs.unzipFile('user://user/") + name + ".zip', 'user://user/out', cb('z'));");
        EXPECT_EQ(deliver(), "z:error:read zip data") << name;
    }
    EXPECT_EQ(read("user/out/a.txt"), "first");
    EXPECT_FALSE(exists("user/out/b.txt"));

    // An archive of no entries is whole: it extracts nothing and succeeds.
    ASSERT_TRUE(testsupport::writeZip(work + "user/empty.zip", {}));
    eval("fs.unzipFile('user://user/empty.zip', 'user://user/out', cb('e'));");
    EXPECT_EQ(deliver(), "e:success");
}

// A web game's roots are not made at start: every call makes the folders it needs, so
// none fails only because nothing had written there yet.
class WebGameFileOperationsTest : public FsTest {
protected:
    const char* runtimeMode() const override { return "0"; }
};

TEST_F(WebGameFileOperationsTest, EveryCallMakesTheRootsItNeeds) {
    loadPackage({{"img/a.png", "PNGDATA"}});
    EXPECT_FALSE(exists("user") || exists("cache") || exists("tmp"));
    struct Case {
        const char* call;  // CB: the callbacks object, ASYNC: the flag, TEMP: a new temporary file
        const char* heard;  // TEMPNAME: that file's name
    };
    const Case cases[] = {
        {"fs.getSavedFileList(CB)", "t:success:[]"},
        {"fs.readDir('user://user', CB, ASYNC)", "t:success:[]"},
        {"fs.mkdir('user://user/d', false, CB, ASYNC)", "t:success"},
        {"fs.access('user://user', CB, ASYNC)", "t:success"},
        {"fs.copyFile('img/a.png', 'user://user/a.png', CB, ASYNC)", "t:success"},
        {"fs.writeFileString('user://cache/w.txt', 'w', CB, ASYNC)", "t:success"},
        {"fs.saveFile(TEMP, '', CB, ASYNC)", "t:success:user://cache/TEMPNAME"},
        {"fs.saveFile(TEMP, 'user://user/kept.bin', CB, ASYNC)", "t:success:user://user/kept.bin"},
        {"fs.renameFile(TEMP, 'user://user/moved.bin', CB, ASYNC)", "t:success"},
    };
    for (const char* async : {"false", "true"}) {
        for (const Case& c : cases) {
            std::string call = c.call, heard = c.heard;
            for (const char* root : {"user", "cache", "tmp"}) stdfs::remove_all(work + root);
            if (size_t at = call.find("TEMP"); at != std::string::npos) {
                // The temporary name makes its folder; the others are taken away again.
                std::string disk, game;
                nimbo::FileSystem::makeTempFilePath(&disk, &game, ".bin");
                ASSERT_TRUE(stdfs::is_directory(work + "tmp"));
                testsupport::writeBytes(disk, "T");
                stdfs::remove_all(work + "user");
                stdfs::remove_all(work + "cache");
                call.replace(at, 4, "'" + game + "'");
                if (size_t n = heard.find("TEMPNAME"); n != std::string::npos)
                    heard.replace(n, 8, game.substr(std::string("user://tmp/").size()));
            }
            call.replace(call.find("CB"), 2, "cb('t')");
            bool posted = std::string(async) == "true" || call.find("ASYNC") == std::string::npos;
            if (size_t at = call.find("ASYNC"); at != std::string::npos) call.replace(at, 5, async);
            SCOPED_TRACE(call);
            eval(call);
            EXPECT_EQ(posted ? deliver() : str("take()"), heard);
        }
    }
    EXPECT_EQ(read("user/moved.bin"), "T");
}

}  // namespace
}  // namespace fstest
