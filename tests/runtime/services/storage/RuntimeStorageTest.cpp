// Storage in the runtime's lifecycle: a mini-game without a page opens its storage when its
// scripts start; a stop closes every IndexedDB connection and the storage.
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"

using nimbo::IndexedDB;
using nimbo::RuntimeOptions;
using nimbo::WebStorage;

namespace {

class RuntimeStorageTest : public runtimetest::RuntimeTest {
protected:
    void TearDown() override {
        WebStorage::resetForTesting();
        IndexedDB::closeAll();
        RuntimeTest::TearDown();
    }
};

TEST_F(RuntimeStorageTest, MiniGameOpensStorageAtScriptStartAndStopClosesIt) {
    RuntimeOptions::set("runtime.mode", "1");
    RuntimeOptions::set("wx.identification", "wx-game");
    nimbo::NativeContext* runtime = makeRuntime();
    EXPECT_FALSE(WebStorage::isOpen());
    // The mini-game launch takes the global nimbo_native away; the test keeps its own.
    run(runtime, "var native = nimbo_native;");
    runtime->startScripts();
    ASSERT_TRUE(WebStorage::isOpen());
    EXPECT_EQ(WebStorage::identification(), "wx-game");

    run(runtime, "native.indexedDB.open('save', 1, {});");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(nimbo::FileUtils::shared().getWorkDirectory() + "databases/save"));

    runtime->stop(false);
    EXPECT_FALSE(WebStorage::isOpen());
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
}

TEST_F(RuntimeStorageTest, WebGameLeavesOpeningToItsEntryPage) {
    nimbo::NativeContext* runtime = makeRuntime();
    runtime->startScripts();
    EXPECT_FALSE(WebStorage::isOpen());
}

}  // namespace
