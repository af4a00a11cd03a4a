/*
 * Tests resource lookup in a fixture bundle folder. The tests cover property lists with typed
 * values, nested sub-bundles, names that must stay inside the bundle, localized strings and their
 * fallbacks, UTF-16 strings files, and images chosen by screen scale. Each test builds a fresh
 * Bundle over the same fixture path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Settings.h"
#include "support/TempHome.h"

using foundation::Bundle;
using foundation::PropertyList;
using foundation::Settings;
using foundation::Value;

namespace {

// NIMBO_FIXTURES_DIR must be a string literal, because it is joined to the relative path by
// adjacent-literal concatenation at compile time.
const std::string kFixture = NIMBO_FIXTURES_DIR "/platform/bundle";

class BundleTest : public testsupport::TempHomeTest {
protected:
    Bundle bundle{kFixture};
};

}  // namespace

TEST_F(BundleTest, PlistsAndInfoDictionary) {
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.fixture");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("UISupportedInterfaceOrientations").count(), 2u);

    // The same resource is found by full file name or by name plus extension, and values keep
    // their own types, so the string "1001" and the integer 77 each compare only as what they are.
    Value vt = bundle.propertyListForResource("VT.plist");
    EXPECT_EQ(vt, bundle.propertyListForResource("VT", "plist"));
    EXPECT_EQ(vt["VORTA_APPID"], Value("1001"));
    EXPECT_EQ(vt["VORTA_GAMEID"], Value(77));
    EXPECT_EQ(vt["negative"], Value(-5));
    EXPECT_EQ(vt["ratio"], Value(0.5));
    EXPECT_EQ(vt["enabled"], Value(true));
    EXPECT_EQ(vt["name"], Value("中文 & more"));
    EXPECT_EQ(vt.valueForKeyPath("nested.list").at(1), Value("two"));
    // A missing resource gives nil rather than an error.
    EXPECT_TRUE(bundle.propertyListForResource("Missing", "plist").isNil());

    std::string error;
    // A document cut off inside its dict yields nil and fills in the error text.
    EXPECT_TRUE(PropertyList::fromData("<?xml version=\"1.0\"?><plist><dict><key>a</key>", &error).isNil());
    EXPECT_FALSE(error.empty());
}

TEST_F(BundleTest, SubBundlesAndConfinedNames) {
    // Sub-bundles are found with or without the .bundle suffix, and an unknown name gives no
    // value.
    auto rivid = bundle.bundleNamed("RIVID");
    ASSERT_TRUE(rivid.has_value());
    EXPECT_EQ(rivid->bundlePath(), kFixture + "/RIVID.bundle");
    auto sdk = bundle.bundleNamed("ZelFUNSDK.bundle");
    ASSERT_TRUE(sdk.has_value());
    EXPECT_EQ(sdk->propertyListForResource("MenuInfo", "plist").at(0)["menu_id"], Value("15"));
    EXPECT_FALSE(bundle.bundleNamed("Nothing").has_value());

    // Names or subdirectories that climb with '..', and absolute paths, all give an empty path.
    // "../bundle/icon" even points back into this same folder, where icon exists, and is still
    // refused.
    EXPECT_EQ(sdk->pathForResource("../VT", "plist"), "");
    EXPECT_EQ(bundle.pathForResource("/etc/passwd"), "");
    EXPECT_EQ(bundle.pathForResource("Info", "plist", "RIVID.bundle/../.."), "");
    EXPECT_FALSE(bundle.imageNamed("../bundle/icon").has_value());
}

TEST_F(BundleTest, LocalizedStringsByTableAndLanguage) {
    struct Row {
        const char* key;
        const char* language;
        const char* table;
        const char* expected;
    } rows[] = {
        {"loadingstr1", "zh-Hans", "", "加载中."},
        {"loadingstr1", "zh-Hans-CN", "", "加载中."},  // region falls back to the script
        {"loadingstr1", "en", "", "Loading."},
        {"loadingstr1", "fr", "", "Loading."},          // unknown language: development region
        {"enOnly", "zh-Hans", "", "english only"},      // a key missing in the language's table
        {"quoted", "en", "", "say \"hi\"\n\tnext"},
        {"escaped", "zh-Hans", "", "中文 😀"},
        {"short", "zh-Hans", "", "word"},
        {"self", "zh-Hans", "", "self"},
        {"title", "zh-Hans", "Main", "Base title"},
        {"missing", "en", "", "missing"},
    };
    for (const auto& r : rows) {
        // The default argument is empty here, so a key found nowhere comes back as itself.
        EXPECT_EQ(bundle.localizedString(r.key, "", r.table, r.language), r.expected) << r.key << " " << r.language;
    }
    EXPECT_EQ(bundle.localizedString("missing", "fallback", "", "en"), "fallback");

    // Without a language the device profile's one counts.
    Settings::shared().set("device.language", "zh-Hans");
    // With no language argument, device.language in settings decides; "en-US" reaches the en
    // strings.
    EXPECT_EQ(bundle.localizedString("failedstr"), "网络不可用");
    Settings::shared().set("device.language", "en-US");
    EXPECT_EQ(bundle.localizedString("failedstr"), "Network unavailable");
}

TEST_F(BundleTest, StringsFilesInUtf16) {
    std::u16string text = u"\"k\" = \"值\";";
    // FF FE is the little-endian UTF-16 mark, so each code unit is appended low byte first.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(PropertyList::fromData(bytes)["k"], Value("值"));
    std::string error;
    EXPECT_TRUE(PropertyList::fromStringsText("\"a\" = \"b\"", &error).isNil());  // missing ';'
    EXPECT_FALSE(error.empty());
}

TEST_F(BundleTest, ImagesByNameAndScale) {
    struct Row {
        const char* name;
        double scale;
        const char* file;
        double fileScale;
    } rows[] = {
        {"icon", 2, "icon@2x.png", 2},
        {"icon.png", 2, "icon@2x.png", 2},
        {"icon", 3, "icon@2x.png", 2},  // the best scale below the screen's
        {"icon", 1, "icon.png", 1},
        {"icon@2x.png", 1, "icon@2x.png", 2},
        {"RIVID.bundle/back", 3, "RIVID.bundle/back@3x.png", 3},
        {"RIVID.bundle/back", 2, "RIVID.bundle/back.png", 1},
        {"photo.jpg", 2, "photo.jpg", 1},
    };
    // A name without an extension is looked up at the screen scale and then at lower scales, and
    // an explicit @2x name keeps scale 2 even on a 1x screen. "back" at scale 2 gives back.png at
    // scale 1 rather than the @3x file, so a higher scale is never taken.
    for (const auto& r : rows) {
        auto image = bundle.imageNamed(r.name, r.scale);
        ASSERT_TRUE(image.has_value()) << r.name;
        EXPECT_EQ(image->path, kFixture + "/" + r.file) << r.name;
        EXPECT_EQ(image->scale, r.fileScale) << r.name;
    }
    EXPECT_FALSE(bundle.imageNamed("nothing").has_value());
    // photo exists only as photo.jpg, and a bare name does not find it.
    EXPECT_FALSE(bundle.imageNamed("photo").has_value());
}
