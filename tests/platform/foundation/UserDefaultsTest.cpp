#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempHome.h"

using foundation::AppHome;
using foundation::UserDefaults;
using foundation::Value;

namespace {

class UserDefaultsTest : public testsupport::TempHomeTest {};

std::string fileText(const std::string& path) {
    std::string text;
    foundation::readWholeFile(path, text);
    return text;
}

}  // namespace

TEST_F(UserDefaultsTest, TypedValuesPersistAcrossAReopen) {
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value(1), "VT_LoginStyle");
    defaults->setString("player", "VT_UserName");
    defaults->setBool(true, "kZelJHServiceShow");
    defaults->setDouble(2.5, "ratio");
    defaults->setObject(Value::fromJSON(R"([{"menu":"15"}])"), "kPopViewMenu");
    defaults->setObject(Value::dictionary({{"a", Value::null()}}), "dict");
    defaults->setString("gone", "temp");
    defaults->removeObjectForKey("temp");

    UserDefaults::resetForTesting();  // as after a restart
    auto reopened = UserDefaults::standardUserDefaults();
    EXPECT_NE(reopened.get(), defaults.get());
    EXPECT_EQ(reopened->integerForKey("VT_LoginStyle"), 1);
    EXPECT_TRUE(reopened->objectForKey("VT_LoginStyle").isInteger());
    EXPECT_EQ(reopened->stringForKey("VT_UserName"), "player");
    EXPECT_TRUE(reopened->boolForKey("kZelJHServiceShow"));
    EXPECT_DOUBLE_EQ(reopened->doubleForKey("ratio"), 2.5);
    EXPECT_EQ(reopened->arrayForKey("kPopViewMenu").at(0)["menu"].asString(), "15");
    EXPECT_TRUE(reopened->dictionaryForKey("dict")["a"].isNull());
    EXPECT_TRUE(reopened->objectForKey("temp").isNil());
    // Typed reads of absent or mistyped keys give the empty readings.
    EXPECT_EQ(reopened->integerForKey("absent"), 0);
    EXPECT_FALSE(reopened->boolForKey("absent"));
    EXPECT_EQ(reopened->stringForKey("kPopViewMenu"), "");
    EXPECT_TRUE(reopened->arrayForKey("VT_UserName").isNil());
    EXPECT_EQ(reopened->stringForKey("VT_LoginStyle"), "1");
}

TEST_F(UserDefaultsTest, SuitesAreSeparateFilesInsidePreferences) {
    auto game = UserDefaults::suite("game.example.storage");
    auto other = UserDefaults::suite("other");
    game->setString("1", "k");
    other->setString("2", "k");
    EXPECT_EQ(UserDefaults::suite("game.example.storage").get(), game.get());
    EXPECT_EQ(game->stringForKey("k"), "1");
    EXPECT_EQ(other->stringForKey("k"), "2");
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("k"), "");

    std::string preferences = AppHome::preferences();
    for (const char* name : {"../x", "..", ".", "a/../../b", "/etc/passwd", "..\\x", ".hidden", ""}) {
        auto suite = UserDefaults::suite(name);
        suite->setString("v", "k");
        std::filesystem::path file(suite->filePath());
        EXPECT_EQ(file.parent_path().string(), preferences) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << name;
        EXPECT_NE(file.filename().string()[0], '.') << name;
    }
    EXPECT_FALSE(std::filesystem::exists(AppHome::library() + "/x.json"));
    EXPECT_FALSE(std::filesystem::exists(home + "/x.json"));
    EXPECT_NE(UserDefaults::fileNameForSuite("a/b"), UserDefaults::fileNameForSuite("a_b"));
}

TEST_F(UserDefaultsTest, ACrashMidWriteKeepsTheLastCompleteFile) {
    auto defaults = UserDefaults::suite("crash");
    defaults->setString("old", "key");
    std::string before = fileText(defaults->filePath());

    // The child dies after writing the new content to its temporary file, before the
    // rename that would make it the suite's file.
    EXPECT_EXIT(
        {
            foundation::setAtomicWriteHookForTesting([](const std::string&) { _exit(3); });
            UserDefaults::suite("crash")->setString(std::string(100000, 'n'), "key");
        },
        ::testing::ExitedWithCode(3), "");

    EXPECT_EQ(fileText(defaults->filePath()), before);
    UserDefaults::resetForTesting();
    EXPECT_EQ(UserDefaults::suite("crash")->stringForKey("key"), "old");

    // A damaged file is ignored rather than crashing the app; the next write replaces it.
    std::ofstream(defaults->filePath()) << "{\"key\":";
    UserDefaults::resetForTesting();
    auto fresh = UserDefaults::suite("crash");
    EXPECT_TRUE(fresh->objectForKey("key").isNil());
    fresh->setString("new", "key");
    UserDefaults::resetForTesting();
    EXPECT_EQ(UserDefaults::suite("crash")->stringForKey("key"), "new");
}

TEST_F(UserDefaultsTest, StandardSuiteIsNamedAfterTheBundle) {
    foundation::Bundle::setMainBundlePath(NIMBO_FIXTURES_DIR "/platform/bundle");
    auto defaults = UserDefaults::standardUserDefaults();
    foundation::Bundle::setMainBundlePath("");
    EXPECT_EQ(defaults->suiteName(), "com.example.fixture");
    defaults->setInteger(5, "n");
    EXPECT_EQ(std::filesystem::path(defaults->filePath()).filename(), "com.example.fixture.json");
    struct stat st {};
    ASSERT_EQ(stat(defaults->filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A journaled suite appends each change to its journal, which is folded into the file once
// it has grown as large as the file: many small writes cost what they change, and every
// value is found again after a restart.
TEST_F(UserDefaultsTest, JournaledChangesPersistAndTheJournalIsFolded) {
    auto suite = UserDefaults::suite("journal");
    suite->setJournaled(true);
    const std::string journal = suite->filePath() + ".journal";
    for (int i = 0; i < 5000; ++i) suite->setString("value " + std::to_string(i), "key" + std::to_string(i));
    suite->removeObjectForKey("key7");
    suite->setObject(Value::dictionary({{"nested", Value(1)}}), "dict");
    // The journal never outgrows the file by much (and the file holds what was folded).
    uintmax_t journalSize = std::filesystem::exists(journal) ? std::filesystem::file_size(journal) : 0;
    ASSERT_TRUE(std::filesystem::exists(suite->filePath()));
    EXPECT_LT(journalSize, std::max<uintmax_t>(std::filesystem::file_size(suite->filePath()), 65536) + 100);

    UserDefaults::resetForTesting();
    auto reopened = UserDefaults::suite("journal");
    EXPECT_EQ(reopened->stringForKey("key4999"), "value 4999");
    EXPECT_EQ(reopened->stringForKey("key0"), "value 0");
    EXPECT_TRUE(reopened->objectForKey("key7").isNil());
    EXPECT_EQ(reopened->dictionaryForKey("dict")["nested"].integerValue(), 1);
    EXPECT_EQ(reopened->dictionaryRepresentation().count(), 5000u);

    // Turning the journal off folds it: the file alone holds everything.
    reopened->setJournaled(false);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_NE(fileText(reopened->filePath()).find("value 4999"), std::string::npos);
}

// A crash while a line is appended leaves it cut short: the lines before it count, the cut
// one does not, and later changes are kept. A journal left behind by a fold that a crash
// interrupted (its file is already the folded one) is spent: it is dropped, not replayed.
TEST_F(UserDefaultsTest, AJournalCutShortOrAlreadyFoldedIsReadSafely) {
    auto suite = UserDefaults::suite("torn");
    suite->setJournaled(true);
    suite->setString("one", "a");
    suite->setString("two", "b");
    const std::string journal = suite->filePath() + ".journal";
    std::ofstream(journal, std::ios::app) << "[\"c\",\"cut";
    UserDefaults::resetForTesting();
    suite = UserDefaults::suite("torn");
    suite->setJournaled(true);
    EXPECT_EQ(suite->stringForKey("a"), "one");
    EXPECT_EQ(suite->stringForKey("b"), "two");
    EXPECT_TRUE(suite->objectForKey("c").isNil());
    suite->setString("three", "d");
    UserDefaults::resetForTesting();
    suite = UserDefaults::suite("torn");
    suite->setJournaled(true);
    EXPECT_EQ(suite->stringForKey("d"), "three");
    EXPECT_EQ(suite->stringForKey("b"), "two");

    // The fold ran (the file is new) but the old journal stayed: "a" must not go back.
    std::string spent = fileText(journal);
    ASSERT_FALSE(spent.empty());
    suite->setString("changed", "a");
    suite->setJournaled(false);  // folds
    std::ofstream(journal) << spent;
    UserDefaults::resetForTesting();
    suite = UserDefaults::suite("torn");
    EXPECT_EQ(suite->stringForKey("a"), "changed");
    EXPECT_EQ(suite->stringForKey("d"), "three");
    EXPECT_FALSE(std::filesystem::exists(journal));
}
