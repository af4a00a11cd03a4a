// Game paths: which root a path names and where it lies on disk, refused paths, and
// temporary names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/services/files/FilePath.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "support/TempDir.h"

using nimbo::FilePath;
using nimbo::FileSystem;

namespace {

// SetUp points the shared FileUtils at a fresh temporary directory and only then calls
// initRoots(true), so every root's disk path in the expectations is built from `work`. TearDown
// resets the shared FileUtils and calls initRoots(false), so later tests do not inherit this
// directory.
class FilePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::FileUtils::shared().setWorkDirectory(dir.path() + "/");
        FileSystem::initRoots(true);
        work = dir.path() + "/";
    }
    void TearDown() override {
        nimbo::FileUtils::shared().reset();
        FileSystem::initRoots(false);
    }
    testsupport::TempDir dir;
    std::string work;
};

TEST_F(FilePathTest, ParsesGamePathsIntoKindsAndDiskPaths) {
    // One row per input. A null gamePath means parse keeps the text unchanged; a null disk means
    // the disk path is the raw text, which is what every Invalid row expects.
    struct Case {
        const char* text;
        int kind;
        const char* gamePath;  // null: the text as given
        const char* disk;      // relative to the work directory; null: the text as given
    };
    const Case cases[] = {
        {"user://user/a/b.txt", FilePath::User, nullptr, "user/a/b.txt"},
        {"user://USER/a", FilePath::User, nullptr, "user/a"},
        {"user://cache/x?q=1#f", FilePath::Cache, nullptr, "cache/x"},
        {"user://tmp", FilePath::Tmp, nullptr, "tmp/"},
        {"user://user/a/../b", FilePath::User, nullptr, "user/b"},
        {"user://other/x", FilePath::Invalid, nullptr, nullptr},
        {"user://user/../../etc", FilePath::Invalid, nullptr, nullptr},
        {"user://user/a/../../x", FilePath::Invalid, nullptr, nullptr},
        {"/img/a.png", FilePath::Package, "img/a.png", "package/img/a.png"},
        {"img/a.png", FilePath::Package, "img/a.png", "package/img/a.png"},
        {"", FilePath::Package, "", "package/"},
        {"a/../b", FilePath::Package, "a/../b", "package/a/../b"},
        {"a/../../x", FilePath::Invalid, nullptr, nullptr},
        {"/../x", FilePath::Invalid, nullptr, nullptr},
        {"../x", FilePath::Invalid, nullptr, nullptr},
        {".x", FilePath::Invalid, nullptr, nullptr},
        {":x", FilePath::Invalid, nullptr, nullptr},
        {"http://host/a.png", FilePath::Invalid, nullptr, nullptr},
        {"USER://user/a", FilePath::Invalid, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilePath p = FilePath::parse(c.text);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.gamePath, c.gamePath ? c.gamePath : c.text);
        EXPECT_EQ(p.diskPath, c.disk ? work + c.disk : std::string(c.text));
    }
    // A NUL names no file: the system would take the path cut short at it.
    for (const std::string& text : {std::string("user://user/a\0b", 15), std::string("img/a\0b", 7)})
        EXPECT_EQ(FilePath::parse(text).kind, FilePath::Invalid);
}

TEST_F(FilePathTest, ParentPaths) {
    // A trailing slash is ignored, so "/a/b/" gives "/a". A single top-level segment gives "", not
    // "/". A scheme prefix stays whole.
    EXPECT_EQ(nimbo::parentPathOf("/a/b/c"), "/a/b");
    EXPECT_EQ(nimbo::parentPathOf("/a/b/"), "/a");
    EXPECT_EQ(nimbo::parentPathOf("user://user/x"), "user://user");
    EXPECT_EQ(nimbo::parentPathOf("/a"), "");
    EXPECT_EQ(nimbo::parentPathOf("name"), "");
}

// Fifty calls must give fifty distinct names. Each must start with work+"tmp/tmp_" and keep the
// ".png" suffix, and its game path must parse back to the same disk path.
TEST_F(FilePathTest, TemporaryNamesDifferAndLieInTheTmpRoot) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string disk, game;
        FileSystem::makeTempFilePath(&disk, &game, ".png");
        ASSERT_EQ(disk.rfind(work + "tmp/tmp_", 0), 0u) << disk;
        ASSERT_EQ(game.rfind("user://tmp/tmp_", 0), 0u) << game;
        EXPECT_EQ(FilePath::parse(game).diskPath, disk);
        EXPECT_EQ(disk.substr(disk.size() - 4), ".png");
        names.insert(game);
    }
    EXPECT_EQ(names.size(), 50u);
}

}  // namespace
