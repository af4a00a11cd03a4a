/*
 * Exercises the process-wide FileUtils singleton and the ResourceCache built on it: zip packages
 * are added in order, looked up by entry name, refused when damaged, forged or wrongly keyed, and
 * reused when the same file is added again. ResourceCache tests then trace how a URL is joined to
 * the entry page's folder and resolved against the preload folder, loaded packages, the bundle's
 * game folder and the work-directory cache. Because FileUtils, the main bundle path and Settings
 * are shared by every test, each test that changes them puts them back before it ends, and the
 * fixture clears packages on both sides. HandleTable id reuse and FileSystem temp names close the
 * file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/HandleTable.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/files/ZipFile.h"
#include "support/TempDir.h"
#include "ZipFixture.h"

using namespace nimbo;
using testsupport::readBytes;
using testsupport::writeBytes;
using testsupport::writeZip;

namespace {

// Fixture for tests that load packages into the shared FileUtils; each test gets a fresh temporary
// directory with "work" as the work directory.
class PackagesTest : public ::testing::Test {
protected:
    // Packages and settings left by an earlier test would answer lookups here, so both are cleared
    // before the work directory is set and created.
    void SetUp() override {
        FileUtils::shared().removeAllPackages();
        FileUtils::shared().reset();
        FileUtils::shared().setWorkDirectory(dir / "work");
        FileUtils::shared().createDirectory(dir / "work");
    }
    void TearDown() override {
        FileUtils::shared().removeAllPackages();
        FileUtils::shared().reset();
    }
    // Views a read result as a string so it compares with expected text; a null buffer gives an
    // empty string only if ByteBuffer's view is empty for it.
    std::string text(const ByteBuffer& b) { return std::string(b.view()); }
    testsupport::TempDir dir;
};

// a.zip is added first, so its "img/a.png" wins over b.zip's; within a.zip the duplicate "dup"
// answers with its first stored copy, and a directory entry counts as no file.
TEST_F(PackagesTest, FirstLoadedPackageAnswersAndADamagedCopyFallsThrough) {
    ASSERT_TRUE(writeZip(dir / "a.zip", {{"img/a.png", "from-a"}, {"dup", "first"}, {"dup", "second"}, {"dir/", ""}}));
    ASSERT_TRUE(writeZip(dir / "b.zip", {{"img/a.png", "from-b"}, {"only-b.txt", "bee"}}));
    auto& files = FileUtils::shared();
    ASSERT_TRUE(files.addPackage(dir / "a.zip"));
    ASSERT_TRUE(files.addPackage(dir / "b.zip"));
    EXPECT_FALSE(files.addPackage(dir / "missing.zip"));
    EXPECT_EQ(text(files.readPackageFile("img/a.png")), "from-a");
    EXPECT_EQ(text(files.readPackageFile("dup")), "first");
    EXPECT_FALSE(files.isPackageFile("dir/"));
    EXPECT_EQ(files.getPackageEntryInfo("only-b.txt").size, 3u);
    EXPECT_EQ(files.getPackageEntryInfo("only-b.txt").dosDateTime, 0x5A8C6B21u);
    // An unknown entry reports size 0 rather than failing.
    EXPECT_EQ(files.getPackageEntryInfo("nothing").size, 0u);

    // Flip bytes of a's stored data: the CRC check fails and b answers.
    files.removeAllPackages();
    std::string bytes = readBytes(dir / "a.zip");
    // find takes the first occurrence of the name, the one ahead of its stored bytes, so the two
    // flipped bytes lie past the name in that entry.
    size_t at = bytes.find("img/a.png") + std::strlen("img/a.png");
    bytes[at + 1] ^= 0x5A;
    bytes[at + 2] ^= 0x5A;
    writeBytes(dir / "a-bad.zip", bytes);
    ASSERT_TRUE(files.addPackage(dir / "a-bad.zip"));
    ASSERT_TRUE(files.addPackage(dir / "b.zip"));
    // The damaged entry fails its check and the lookup moves on to the next package, which answers
    // with its own copy.
    EXPECT_EQ(text(files.readPackageFile("img/a.png")), "from-b");
}

// A game that loads its package again at every scene keeps one copy of it open: 300 loads
// held 300 open files (past the process's limit, every file the game opened failed). A
// package whose file changed at the same path is loaded as a new one.
TEST_F(PackagesTest, APackageLoadedAgainIsTheOneAlreadyOpen) {
    auto& files = FileUtils::shared();
    ASSERT_TRUE(writeZip(dir / "scene.zip", {{"a.txt", "one"}}));
    // Counts this process's open descriptors whose link target is scene.zip; the error_code
    // overload keeps a descriptor that vanishes mid-scan from throwing, giving an empty path that
    // matches nothing.
    auto openCopies = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(entry.path(), ec).string() == dir / "scene.zip") ++count;
        }
        return count;
    };
    // Three hundred adds of one unchanged file leave one package and one descriptor.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(files.addPackage(dir / "scene.zip"));
    EXPECT_EQ(files.packages().size(), 1u);
    EXPECT_EQ(openCopies(), 1);
    ASSERT_TRUE(writeZip(dir / "inner.zip", {{"b.txt", "two"}}));
    ASSERT_TRUE(writeZip(dir / "outer.zip", {{"inner.zip", readBytes(dir / "inner.zip")}}));
    ASSERT_TRUE(files.addPackage(dir / "outer.zip"));
    // The relative "inner.zip" is found inside outer.zip; adding it three times still counts once,
    // so the total is scene, outer and inner: 3.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(files.addPackage("inner.zip"));
    EXPECT_EQ(files.packages().size(), 3u);
    EXPECT_EQ(text(files.readPackageFile("b.txt")), "two");

    // A new version written over the file is a package of its own.
    ASSERT_TRUE(writeZip(dir / "scene.zip", {{"a.txt", "one"}, {"c.txt", "three"}}));
    // Same path with new content is a fourth package, and its new entry c.txt is readable.
    ASSERT_TRUE(files.addPackage(dir / "scene.zip"));
    EXPECT_EQ(files.packages().size(), 4u);
    EXPECT_EQ(text(files.readPackageFile("c.txt")), "three");
}

// The process's peak address-space size in KiB.
long peakVirtualKiB() {
    // Reads the Linux status file; if no "VmPeak:" line is found the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

// An entry's declared size is believed only when its compressed bytes could give it and it
// is within the limit: a few hundred bytes of archive never set aside gigabytes.
TEST_F(PackagesTest, EntriesDeclaringImpossibleOrOverlargeSizesAreRefused) {
    ASSERT_TRUE(writeZip(dir / "real.zip", {{"big.bin", std::string(100, 'x')}}));
    // A 100-byte entry is rewritten to declare 0xFFFFFFF0 bytes, close to 4 GiB, while the whole
    // archive stays under 400 bytes.
    std::string forged = testsupport::withDeclaredSize(readBytes(dir / "real.zip"), 0xFFFFFFF0u);
    ASSERT_LT(forged.size(), 400u);
    writeBytes(dir / "forged.zip", forged);
    auto& files = FileUtils::shared();
    long before = peakVirtualKiB();
    // Both ways of opening a zip, from a path and from bytes already in memory, must refuse the
    // forged entry.
    for (bool inMemory : {false, true}) {
        ZipFile zip;
        ByteBuffer bytes;
        bytes.copyFrom(forged.data(), forged.size());
        ASSERT_TRUE(inMemory ? zip.openMemory(std::move(bytes)) : zip.openFile(dir / "forged.zip"));
        // The declared size is reported as stored; only the read refuses to act on it and returns
        // a null buffer.
        EXPECT_EQ(zip.entryInfo("big.bin").size, 0xFFFFFFF0u);
        EXPECT_TRUE(zip.readEntry("big.bin").isNull());
    }
    // The peak address space may grow by less than 512 MiB across both reads, far below the
    // declared size.
    EXPECT_LT(peakVirtualKiB() - before, 512L * 1024) << "the forged size was allocated";

    // The per-entry limit is a setting.
    foundation::Settings::shared().set("zip.maxEntrySize", 1000);
    ASSERT_TRUE(writeZip(dir / "sizes.zip", {{"small", std::string(1000, 'a')}, {"large", std::string(1001, 'a')}}));
    ASSERT_TRUE(files.addPackage(dir / "sizes.zip"));
    EXPECT_EQ(files.readPackageFile("small").size(), 1000u);
    EXPECT_TRUE(files.readPackageFile("large").isNull());
    // An empty Value removes the setting so later tests get the default limit.
    foundation::Settings::shared().set("zip.maxEntrySize", foundation::Value());
}

// The key set on FileUtils applies to each package added after it: a wrong key fails, and a plain
// zip fails too because it is deciphered before it is read.
TEST_F(PackagesTest, EncipheredPackagesOpenOnlyWithTheirKey) {
    ASSERT_TRUE(writeZip(dir / "plain.zip", {{"game.js", "console.log(1)"}}));
    std::string bytes = readBytes(dir / "plain.zip");
    // Enciphers the whole archive in place with the key the test later sets.
    rc4Apply(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), "secret");
    writeBytes(dir / "enc.zip", bytes);
    auto& files = FileUtils::shared();
    files.setPackageKey("wrong");
    EXPECT_FALSE(files.addPackage(dir / "enc.zip"));
    EXPECT_FALSE(files.addPackage(dir / "plain.zip")) << "a plain package read with a key is no zip";
    files.setPackageKey("secret");
    ASSERT_TRUE(files.addPackage(dir / "enc.zip"));
    EXPECT_EQ(text(files.readPackageFile("game.js")), "console.log(1)");
    // A relative package path is found inside an already loaded package.
    ASSERT_TRUE(writeZip(dir / "inner.zip", {{"deep.txt", "deep"}}));
    std::string inner = readBytes(dir / "inner.zip");
    rc4Apply(reinterpret_cast<std::uint8_t*>(inner.data()), inner.size(), "secret");
    ASSERT_TRUE(writeZip(dir / "outer.zip", {{"sub/inner.zip", inner}}));
    std::string outer = readBytes(dir / "outer.zip");
    rc4Apply(reinterpret_cast<std::uint8_t*>(outer.data()), outer.size(), "secret");
    writeBytes(dir / "outer-enc.zip", outer);
    ASSERT_TRUE(files.addPackage(dir / "outer-enc.zip"));
    // A relative path is looked up inside the packages already loaded, here the enciphered outer
    // one, and the inner archive is deciphered with the same key.
    ASSERT_TRUE(files.addPackage("sub/inner.zip"));
    EXPECT_EQ(text(files.readPackageFile("deep.txt")), "deep");
}

// A text read drops a leading mark and reads two-byte text into the stored form; a binary read
// keeps the bytes as they are. The seven-byte case shows a trailing odd byte is dropped, leaving
// "AB".
TEST_F(PackagesTest, TextReadsNormaliseByteOrderMarksAndCharsets) {
    struct Case {
        std::string bytes;
        bool binary;
        const char* charset;
        std::string want;
    } cases[] = {
        {"\xEF\xBB\xBF", false, nullptr, ""},
        {"\xEF\xBB\xBF", true, nullptr, "\xEF\xBB\xBF"},
        {"\xFF\xFE", false, nullptr, ""},
        {"\xFE\xFF", false, nullptr, ""},
        {std::string("\xFE\xFF\0A\0B", 6), false, nullptr, "AB"},
        {std::string("\xFF\xFE" "A\0B\0", 6), false, nullptr, "AB"},
        {std::string("\xFF\xFE" "A\0B\0C", 7), false, nullptr, "AB"},
        {"\xEF\xBB\xBFhi", false, "gbk", "hi"},
        {"\xC4\xE3\xBA\xC3", false, "GBK", "你好"},
        {"plain", false, "utf8", "plain"},
    };
    // n is bumped while building the path, so the failure message shows the case's 1-based number.
    int n = 0;
    for (const auto& c : cases) {
        std::string path = dir / ("t" + std::to_string(n++));
        writeBytes(path, c.bytes);
        EXPECT_EQ(text(FileUtils::shared().getFileData(path, c.binary, c.charset)), c.want) << n;
    }
    // Package entries come back as stored, marks and all.
    ASSERT_TRUE(writeZip(dir / "p.zip", {{"bom.txt", "\xEF\xBB\xBFx"}}));
    ASSERT_TRUE(FileUtils::shared().addPackage(dir / "p.zip"));
    // Even with binary false, an entry read from a package keeps its leading mark.
    EXPECT_EQ(text(FileUtils::shared().getFileData("bom.txt", false)), "\xEF\xBB\xBFx");
}

// An empty work directory becomes "/", and a set one gains a trailing slash.
TEST_F(PackagesTest, WorkDirectoryAndParentDirectories) {
    auto& files = FileUtils::shared();
    files.setWorkDirectory("");
    EXPECT_EQ(files.getWorkDirectory(), "/");
    files.setWorkDirectory("/a/b");
    EXPECT_EQ(files.getWorkDirectory(), "/a/b/");
    // A path with no slash has no parent, and "/top" has only the root, so neither creates
    // anything.
    EXPECT_FALSE(files.createParentDirectory("noslash"));
    EXPECT_FALSE(files.createParentDirectory("/top"));
    EXPECT_TRUE(files.createParentDirectory(dir / "x/y/z.txt"));
    EXPECT_TRUE(files.isDirectoryExist(dir / "x/y"));
    EXPECT_FALSE(files.isFileExist(""));
}

// Adds one source at a time for the same URL and checks which kind answers, giving the order from
// weakest to strongest: cache, bundle game folder, package, preload by relative name, preload by
// full cache name.
TEST_F(PackagesTest, ResolutionOrder) {
    testsupport::TempDir bundle;
    foundation::Bundle::setMainBundlePath(bundle.path());
    std::string preload = dir / "preload/";
    std::string work = FileUtils::shared().getWorkDirectory();
    ResourceCache cache(0);
    cache.setPreloadPath(preload.c_str());
    cache.setBaseUrl("http://h/g/index.html");
    // Setting the entry page keeps its folder as the base and the cache name of that folder as the
    // prefix.
    EXPECT_EQ(cache.baseUrl(), "http://h/g/");
    EXPECT_EQ(cache.basePrefix(), "http/h/g/");

    // A fresh cache for each question, because a cache remembers its first answer for a URL and
    // would not see the files added since.
    auto kindOf = [&](const std::string& url, std::string* path = nullptr) {
        ResourceCache fresh(0);
        fresh.setPreloadPath(preload.c_str());
        fresh.setBaseUrl("http://h/g/index.html");
        ResolvedResource r;
        EXPECT_TRUE(fresh.resolve(url, &r));
        if (path) *path = r.path;
        return r.kind;
    };
    std::string url = "http://h/g/img/a.png?v=2";
    std::string path;
    EXPECT_EQ(kindOf(url, &path), ResolvedResource::None);
    // With nothing found, the path is where the cached copy would go: the work directory plus the
    // cache name, with the query escaped after "#/".
    EXPECT_EQ(path, work + "http/h/g/img/a.png#/v=2");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeBytes(path, "cached");
    // The side file makes the copy fresh: a long max-age counted from the given save time.
    writeBytes(path + "#header", "Cache-Control: max-age=100000\r\nNimbo-Save-Time: 4000000000\r\n");
    EXPECT_EQ(kindOf(url), ResolvedResource::Cache);
    std::filesystem::create_directories(bundle / "game/img");
    writeBytes(bundle / "game/img/a.png", "bundle");
    EXPECT_EQ(kindOf(url, &path), ResolvedResource::Bundle);
    EXPECT_EQ(path, "game/img/a.png");
    ASSERT_TRUE(writeZip(dir / "p.zip", {{"img/a.png", "pkg"}, {"http/other/x.png", "other"}}));
    ASSERT_TRUE(FileUtils::shared().addPackage(dir / "p.zip"));
    EXPECT_EQ(kindOf(url, &path), ResolvedResource::Package);
    EXPECT_EQ(path, "img/a.png");
    // An URL on another host is looked up in the package by its whole cache name
    // "http/other/x.png", not by a path relative to the base.
    EXPECT_EQ(kindOf("http://other/x.png", &path), ResolvedResource::Package) << "another host keeps its whole name";
    std::filesystem::create_directories(preload + "img");
    writeBytes(preload + "img/a.png", "preload-rel");
    EXPECT_EQ(kindOf(url, &path), ResolvedResource::Preload);
    EXPECT_EQ(path, preload + "img/a.png");
    std::filesystem::create_directories(preload + "http/h/g/img");
    writeBytes(preload + "http/h/g/img/a.png", "preload-full");
    EXPECT_EQ(kindOf(url, &path), ResolvedResource::Preload);
    EXPECT_EQ(path, preload + "http/h/g/img/a.png");

    // Mini-game mode never uses the preload folder or the bundle's game folder.
    ResourceCache mini(1);
    mini.setPreloadPath(preload.c_str());
    mini.setBaseUrl("http://h/g/index.html");
    ResolvedResource r;
    ASSERT_TRUE(mini.resolve(url, &r));
    EXPECT_EQ(r.kind, ResolvedResource::Package);
    // The bundle path is global state, so it is cleared for the tests that follow.
    foundation::Bundle::setMainBundlePath("");
}

// An entry's query and fragment name no folder: the base is the entry's folder whatever
// follows the path (a '/' in the query included), and a relative URL below it finds its
// package entry, preload file and bundle file.
TEST_F(PackagesTest, AnEntrysQueryAndFragmentLeaveItsFolderTheBase) {
    testsupport::TempDir bundle;
    foundation::Bundle::setMainBundlePath(bundle.path());
    std::string preload = dir / "preload/";
    std::filesystem::create_directories(preload + "img");
    writeBytes(preload + "img/a.png", "preload");
    std::filesystem::create_directories(bundle / "game/data");
    writeBytes(bundle / "game/data/level.json", "bundle");
    ASSERT_TRUE(writeZip(dir / "p.zip", {{"js/main.js", "pkg"}}));
    ASSERT_TRUE(FileUtils::shared().addPackage(dir / "p.zip"));
    for (const char* entry : {"http://h/g/index.html", "http://h/g/index.html?step=pre",
                              "http://h/g/index.html?channel=a/b&v=2#top", "http://h/g/?t=1", "http://h/g/#x/y"}) {
        SCOPED_TRACE(entry);
        ResourceCache cache(0);
        cache.setPreloadPath(preload.c_str());
        cache.setBaseUrl(entry);
        EXPECT_EQ(cache.baseUrl(), "http://h/g/");
        EXPECT_EQ(cache.basePrefix(), "http/h/g/");
        ResolvedResource r;
        // A relative URL keeps its own query when joined, and the query does not stop the package
        // entry "js/main.js" from being found.
        ASSERT_TRUE(cache.resolveUrl("js/main.js?v=3", &r));
        EXPECT_EQ(r.url, "http://h/g/js/main.js?v=3");
        EXPECT_EQ(r.kind, ResolvedResource::Package);
        ASSERT_TRUE(cache.resolveUrl("img/a.png", &r));
        EXPECT_EQ(r.kind, ResolvedResource::Preload);
        ASSERT_TRUE(cache.resolveUrl("data/level.json", &r));
        EXPECT_EQ(r.kind, ResolvedResource::Bundle);
    }
    foundation::Bundle::setMainBundlePath("");
}

// An address names its file as a server reads it: "a%20b.png" is the file "a b.png" (the
// form a page's encodeURI gives, and what a browser sends for "a b.png"), in a package, the
// preload folder and the bundle's game folder alike. A decoded name never leaves its folder.
TEST_F(PackagesTest, EscapedAddressesFindTheirLocalFiles) {
    testsupport::TempDir bundle;
    foundation::Bundle::setMainBundlePath(bundle.path());
    std::string preload = dir / "preload/";
    std::filesystem::create_directories(preload + "snd");
    writeBytes(preload + "snd/c d.mp3", "preload");
    std::filesystem::create_directories(bundle / "game/data");
    writeBytes(bundle / "game/data/e f.json", "bundle");
    writeBytes(bundle / "secret.txt", "outside the game folder");
    ASSERT_TRUE(writeZip(dir / "p.zip", {{"img/a b.png", "pkg"}, {"img/\xE5\x9B\xBE.png", "pkg"}}));
    ASSERT_TRUE(FileUtils::shared().addPackage(dir / "p.zip"));
    ResourceCache cache(0);
    cache.setPreloadPath(preload.c_str());
    cache.setBaseUrl("http://h/g/index.html");
    const struct {
        const char* url;
        int kind;
        std::string path;
    } cases[] = {
        {"img/a%20b.png", ResolvedResource::Package, "img/a b.png"},
        {"img/a b.png", ResolvedResource::Package, "img/a b.png"},
        {"img/%E5%9B%BE.png?v=1", ResolvedResource::Package, "img/\xE5\x9B\xBE.png"},
        {"snd/c%20d.mp3", ResolvedResource::Preload, preload + "snd/c d.mp3"},
        {"data/e%20f.json", ResolvedResource::Bundle, "game/data/e f.json"},
        {"data/%2E%2E/%2E%2E/secret.txt", ResolvedResource::None, ""},
        {"img/a%00b.png", ResolvedResource::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ResolvedResource r;
        ASSERT_TRUE(cache.resolveUrl(c.url, &r));
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind != ResolvedResource::None) {
            EXPECT_EQ(r.path, c.path);
        }
    }
    foundation::Bundle::setMainBundlePath("");
}

// An address is read as the web reads it: the spaces and controls around it and the tabs
// and line breaks inside it are no part of it (a name from a list with CRLF line ends).
TEST_F(PackagesTest, JoinDropsTheBlanksAroundAnAddressAndTheBreaksInIt) {
    // Only blanks and controls at the ends and tabs and line breaks inside are dropped; an inner
    // space stays, as the next cases show.
    ResourceCache cache(0);
    cache.setBaseUrl("http://h/g/index.html");
    for (const char* url : {"img/a.png", "img/a.png\r", " img/a.png \n", "\timg/a.\r\npng", "\x01img/a.png\x1f"})
        EXPECT_EQ(cache.join(url), "http://h/g/img/a.png") << url;
    // An absolute URL ignores the base and is only trimmed.
    EXPECT_EQ(cache.join(" http://other/x.png\r"), "http://other/x.png");
    EXPECT_EQ(cache.join("img/a b.png"), "http://h/g/img/a b.png");
    // A query, a fragment or nothing names the entry page itself, as in a page.
    cache.setBaseUrl("http://h/g/index.php?sid=7#top");
    EXPECT_EQ(cache.join("?act=load"), "http://h/g/index.php?act=load");
    // A fragment alone keeps the entry page and its query; the joined result holds neither the
    // base's fragment nor the new one.
    EXPECT_EQ(cache.join("#part"), "http://h/g/index.php?sid=7");
    EXPECT_EQ(cache.join(""), "http://h/g/index.php?sid=7");
    EXPECT_EQ(cache.join("img/a.png?v=2"), "http://h/g/img/a.png?v=2");
}

// Resolution answers are remembered per URL; only markCached changes a remembered answer, and then
// to Cache.
TEST_F(PackagesTest, AnswersAreRememberedUntilMarkedCached) {
    ResourceCache cache(0);
    ResolvedResource r;
    // A relative URL has nothing to join to until setBaseUrl, so resolveUrl returns false.
    EXPECT_FALSE(cache.resolveUrl("a/b/c.png", &r)) << "a relative URL before the base is set";
    cache.setBaseUrl("http://h/g/index.html");
    ASSERT_TRUE(cache.resolveUrl("img/x.png", &r));
    EXPECT_EQ(r.url, "http://h/g/img/x.png");
    EXPECT_EQ(r.kind, ResolvedResource::None);
    ASSERT_TRUE(writeZip(dir / "late.zip", {{"img/x.png", "late"}}));
    ASSERT_TRUE(FileUtils::shared().addPackage(dir / "late.zip"));
    ASSERT_TRUE(cache.resolveUrl("img/x.png", &r));
    // The remembered None still stands after the package is added.
    EXPECT_EQ(r.kind, ResolvedResource::None) << "a package loaded later does not change the answer";
    cache.markCached("http://h/g/img/x.png");
    ASSERT_TRUE(cache.resolveUrl("img/x.png", &r));
    EXPECT_EQ(r.kind, ResolvedResource::Cache);
    // The quote in the URL is escaped with a backslash in the JSON text.
    EXPECT_EQ(formatNetworkResultJson("http://h/a\"b", "/p", 404), "{\"url\":\"http://h/a\\\"b\",\"path\":\"/p\",\"code\":404}");
}

// Ids start at 1 and map to slots; a full table either reuses a freed id or doubles, depending on
// how many ids are free.
TEST(HandleTableTest, GrowthAndReuse) {
    static std::uint64_t objects[4200];
    auto fill = [&](HandleTable& table) {
        for (int i = 0; i < 4096; ++i) table.add(&objects[i]);
    };
    HandleTable grows;
    fill(grows);
    EXPECT_EQ(grows.capacity(), 4096);
    EXPECT_EQ(grows.get<std::uint64_t>(1), &objects[0]);
    // Frees ids 1 to 100, exactly 100 free in a full table.
    for (int id = 1; id <= 100; ++id) grows.remove(id);
    // A full table with 100 free ids grows instead of reusing one.
    EXPECT_EQ(grows.add(&objects[4096]), 4097u);
    EXPECT_EQ(grows.capacity(), 8192);

    HandleTable reuses;
    fill(reuses);
    // Frees ids 7 to 107 inclusive, 101 ids.
    for (int id = 7; id <= 107; ++id) reuses.remove(id);
    // With 101 free ids the oldest freed one comes back.
    EXPECT_EQ(reuses.add(&objects[4097]), 7u);
    EXPECT_EQ(reuses.add(&objects[4098]), 4097u) << "down to 100 free: the table grows again";

    // Zero, negative and never-issued ids are ignored by remove.
    for (std::int64_t id : {0, -3, 99999}) reuses.remove(id);
    reuses.remove(200);
    // A second remove of the same id changes nothing, as the count below shows.
    reuses.remove(200);
    EXPECT_EQ(reuses.get(200), nullptr);
    EXPECT_EQ(reuses.get(0), nullptr);
    std::int64_t live = 0;
    reuses.forEach([&](std::uint32_t, void*) { ++live; });
    EXPECT_EQ(live, reuses.liveCount());
    // 4096 added, 101 removed, 2 added back, 1 more removed: 3996 live handles.
    EXPECT_EQ(live, 4096 - 101 + 2 - 1);
    reuses.reset();
    // After reset numbering starts again at 1.
    EXPECT_EQ(reuses.add(&objects[0]), 1u);
}

// Roots are derived from the work directory; temp names carry a counter and the given suffix, with
// a disk path and a matching game path.
TEST(FileSystemRoots, TempNamesCountUpUnderTmp) {
    FileUtils::shared().setWorkDirectory("/w");
    FileSystem::initRoots(false);
    EXPECT_EQ(FileSystem::roots().tmp, "/w/tmp/");
    EXPECT_EQ(FileSystem::roots().subpacks, "/w/subpacks/");
    std::string disk1, game1, disk2;
    FileSystem::makeTempFilePath(&disk1, &game1, ".png");
    FileSystem::makeTempFilePath(&disk2, nullptr, "");
    EXPECT_EQ(disk1.rfind("/w/tmp/tmp_", 0), 0u);
    EXPECT_EQ(game1.rfind("user://tmp/tmp_", 0), 0u);
    EXPECT_EQ(game1.substr(game1.size() - 4), ".png");
    EXPECT_EQ(disk1.substr(7), game1.substr(11));
    // The second name differs from the first even with the suffix removed, so each call gives a
    // new name.
    EXPECT_NE(disk1.substr(0, disk1.size() - 4), disk2);
    // Restores the shared FileUtils that this test changed outside the fixture.
    FileUtils::shared().reset();
}

}  // namespace
