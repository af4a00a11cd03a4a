#pragma once
// Test fixture base: a fresh app home in a temporary folder (removed afterwards) and
// settings reloaded from the built-in file and user defaults read afresh, so a test
// sees the same start every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

namespace testsupport {

class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-home-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        home = made;
        ASSERT_TRUE(foundation::AppHome::setRoot(home));
        foundation::Settings::shared().reset();
        foundation::UserDefaults::resetForTesting();
    }
    void TearDown() override {
        foundation::Settings::shared().reset();
        foundation::UserDefaults::resetForTesting();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::string home;
};

}  // namespace testsupport
