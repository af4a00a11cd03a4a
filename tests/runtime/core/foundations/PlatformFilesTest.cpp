#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "runtime/core/PlatformFiles.h"

namespace {

namespace fs = std::filesystem;
namespace PF = nimbo::PlatformFiles;

class PlatformFilesTest : public ::testing::Test {
protected:
    testsupport::TempDir root;
    std::string at(const std::string& relative) const { return root / relative; }
};

TEST_F(PlatformFilesTest, CreateDirectoriesTable) {
    ASSERT_TRUE(PF::createDirectories(at("a")));
    ASSERT_TRUE(PF::writeFile(at("a/f"), "x", 1));

    struct Case {
        std::string path;
        bool result;
        std::string mustExist;  // folder made by the call, when it succeeds
    };
    const Case cases[] = {
        {at("a/b/c/"), true, at("a/b/c")},       // missing levels below an existing one
        {at("a/b/c/"), true, at("a/b/c")},       // again: already there
        {at("a/f/x"), false, ""},                // a regular file stands in the way
        {at("a/f"), false, ""},                  // the path itself is a file
        {at("n1/n2/n3/n4"), true, at("n1/n2/n3/n4")},
        {"relative-missing/x", false, ""},       // relative path whose first component is missing
        {"noslash", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PF::createDirectories(c.path), c.result);
        if (!c.mustExist.empty()) {
            EXPECT_TRUE(PF::isDirectory(c.mustExist));
        }
    }
    EXPECT_FALSE(fs::exists(at("a/f/x")));
    EXPECT_FALSE(fs::exists("relative-missing"));
}

TEST_F(PlatformFilesTest, CreateParentDirectories) {
    EXPECT_FALSE(PF::createParentDirectories(""));
    EXPECT_TRUE(PF::createParentDirectories("/x.db"));
    EXPECT_TRUE(PF::createParentDirectories("x.db"));
    EXPECT_TRUE(PF::createParentDirectories(at("p/q/x.db")));
    EXPECT_TRUE(PF::isDirectory(at("p/q")));
    EXPECT_FALSE(fs::exists(at("p/q/x.db")));
    // A trailing '/' names a folder: its parent is made, not the folder itself.
    EXPECT_TRUE(PF::createParentDirectories(at("r/s/")));
    EXPECT_TRUE(PF::isDirectory(at("r")));
    EXPECT_FALSE(fs::exists(at("r/s")));
}

}  // namespace
