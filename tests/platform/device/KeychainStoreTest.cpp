/*
 * Checks the shared keychain store, which saves values under a service and an account pair in
 * sealed files. The tests cover items surviving a reload, file permissions, a fixed-size key, and
 * sealed bytes that hold none of the plain text. They also check that a damaged items file or a
 * deleted key reads back as empty rather than failing. Each test starts from a reload, so the
 * singleton reads state from disk again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "support/TempHome.h"

using device::KeychainStore;
using foundation::Value;

namespace {

class KeychainStoreTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Reload after the base setup so the shared singleton does not carry items cached by an
        // earlier test.
        store.reload();
    }
    KeychainStore& store = KeychainStore::shared();
};

unsigned modeOf(const std::string& path) {
    struct stat st {};
    // Only the permission bits are compared; a missing file gives 0xFFFF, which can never match an
    // expected mode.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0xFFFF;
}

std::string fileText(const std::string& path) {
    std::string text;
    foundation::readWholeFile(path, text);
    return text;
}

}  // namespace

TEST_F(KeychainStoreTest, ItemsByServiceAndAccountSurviveAReload) {
    EXPECT_TRUE(store.get("svc", "acct").isNil());
    ASSERT_TRUE(store.set("rav.ovovever.uve.veva", "rav.ovovever.uve.veva", Value("0F3A-UUID")));
    ASSERT_TRUE(store.set("svc", "a", Value("one")));
    ASSERT_TRUE(store.set("svc", "b", Value::dictionary({{"token", "t"}})));
    ASSERT_TRUE(store.set("svc", "a", Value("replaced")));
    // A nil value is refused rather than stored.
    EXPECT_FALSE(store.set("svc", "nil", Value()));

    store.reload();
    EXPECT_EQ(store.get("rav.ovovever.uve.veva", "rav.ovovever.uve.veva"), Value("0F3A-UUID"));
    EXPECT_EQ(store.get("svc", "a"), Value("replaced"));
    EXPECT_EQ(store.get("svc", "b")["token"], Value("t"));
    EXPECT_TRUE(store.get("svc", "c").isNil());
    EXPECT_TRUE(store.get("other", "a").isNil());

    EXPECT_TRUE(store.remove("svc", "a"));
    // A second remove of the same pair reports that nothing was there.
    EXPECT_FALSE(store.remove("svc", "a"));
    store.reload();
    EXPECT_TRUE(store.get("svc", "a").isNil());
    EXPECT_FALSE(store.get("svc", "b").isNil());
}

TEST_F(KeychainStoreTest, FilesArePrivateAndHoldNoPlainText) {
    const std::string password = "Secret-Pa55word-xyz";
    ASSERT_TRUE(store.set("VT", "password", Value(password)));
    EXPECT_EQ(modeOf(KeychainStore::itemsPath()), 0600u);
    EXPECT_EQ(modeOf(KeychainStore::keyPath()), 0600u);
    EXPECT_EQ(modeOf(KeychainStore::folderPath()), 0700u);
    EXPECT_EQ(fileText(KeychainStore::keyPath()).size(), 32u);

    std::string sealed = fileText(KeychainStore::itemsPath());
    ASSERT_FALSE(sealed.empty());
    // The sealed file must not contain the password, its base64 form, or the account name.
    for (const std::string& leak : {password, foundation::base64::encode(password), std::string("password")}) {
        EXPECT_EQ(sealed.find(leak), std::string::npos) << leak;
    }
    // A fresh nonce each write: the same content never gives the same bytes twice.
    ASSERT_TRUE(store.set("VT", "password", Value(password)));
    EXPECT_NE(fileText(KeychainStore::itemsPath()), sealed);
}

TEST_F(KeychainStoreTest, DamagedFileOrLostKeyReadsEmpty) {
    ASSERT_TRUE(store.set("svc", "a", Value("one")));
    std::string sealed = fileText(KeychainStore::itemsPath());
    // Flipping one bit in the middle must make the whole file unreadable, not just one item.
    sealed[sealed.size() / 2] ^= 0x01;
    ASSERT_TRUE(foundation::writeFileAtomically(KeychainStore::itemsPath(), sealed, 0600));
    store.reload();
    EXPECT_TRUE(store.get("svc", "a").isNil());

    // The store keeps working: a new item is written and read back.
    ASSERT_TRUE(store.set("svc", "b", Value("two")));
    store.reload();
    EXPECT_EQ(store.get("svc", "b"), Value("two"));

    // Without the key file, the existing items can no longer be opened.
    std::remove(KeychainStore::keyPath().c_str());
    store.reload();
    EXPECT_TRUE(store.get("svc", "b").isNil());
}
