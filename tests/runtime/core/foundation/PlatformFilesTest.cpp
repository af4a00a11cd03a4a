/*
 * Checks PlatformFiles: directory creation, whole-file reads and writes, absolute-path rules,
 * bundle lookups and recorded device facts. The file tests work inside a fresh temporary folder
 * reached through at(), so the relative paths in the cases are deliberate exceptions.
 * DeviceFactsTest clears the shared "device" settings and the recorded screen and cutout values
 * after each test, because they are process-wide state that later tests would otherwise see.
 * DeviceHomeTest runs under a temporary home for the vendor id and the photo album.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "rapidjson/document.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
namespace PF = nimbo::PlatformFiles;

class PlatformFilesTest : public ::testing::Test {
protected:
    testsupport::TempDir root;
    // Joins a relative path under the temporary root using the helper's '/' operator.
    std::string at(const std::string& relative) const { return root / relative; }
};

TEST_F(PlatformFilesTest, CreateDirectoriesTable) {
    // The regular file a/f is needed by the cases that expect a file to block creation.
    ASSERT_TRUE(PF::createDirectories(at("a")));
    ASSERT_TRUE(PF::writeFile(at("a/f"), "x", 1));

    struct Case {
        std::string path;
        bool result;
        std::string mustExist;  // folder made by the call, when it succeeds
    };
    // The cases run in order over one shared tree, so the second a/b/c case relies on the first
    // having made it. A file anywhere on the path fails, and so do the relative paths and the
    // empty path.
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
        // Only successful cases name a folder to check.
        if (!c.mustExist.empty()) {
            EXPECT_TRUE(PF::isDirectory(c.mustExist));
        }
    }
    // A failed call leaves nothing half-made, neither past the blocking file nor in the working
    // folder.
    EXPECT_FALSE(fs::exists(at("a/f/x")));
    EXPECT_FALSE(fs::exists("relative-missing"));
}

TEST_F(PlatformFilesTest, CreateParentDirectories) {
    // An empty path fails, while a file at the root or with no folder part has nothing to make and
    // succeeds.
    EXPECT_FALSE(PF::createParentDirectories(""));
    EXPECT_TRUE(PF::createParentDirectories("/x.db"));
    EXPECT_TRUE(PF::createParentDirectories("x.db"));
    EXPECT_TRUE(PF::createParentDirectories(at("p/q/x.db")));
    EXPECT_TRUE(PF::isDirectory(at("p/q")));
    // Only the parents are made; the file itself is not created.
    EXPECT_FALSE(fs::exists(at("p/q/x.db")));
    // A trailing '/' names a folder: its parent is made, not the folder itself.
    EXPECT_TRUE(PF::createParentDirectories(at("r/s/")));
    EXPECT_TRUE(PF::isDirectory(at("r")));
    EXPECT_FALSE(fs::exists(at("r/s")));
}

TEST_F(PlatformFilesTest, WholeFileReadsAndWrites) {
    const std::string file = at("data.bin");
    // The bytes include a NUL and 0xff, so the round trip must go by length, not by C string.
    const std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(PF::writeFile(file, bytes.data(), bytes.size()));
    nimbo::ByteBuffer read = PF::readFile(file);
    EXPECT_EQ(read.view(), bytes);
    // Index size() is read, so the buffer holds one byte past the contents, and that byte is the
    // NUL.
    EXPECT_EQ(read.data()[read.size()], 0);  // a NUL follows the bytes
    EXPECT_EQ(PF::fileSize(file), 4);
    EXPECT_TRUE(PF::isFile(file));
    EXPECT_FALSE(PF::isDirectory(file));

    // Writing replaces; appending adds.
    ASSERT_TRUE(PF::writeFile(file, "xy", 2));
    ASSERT_TRUE(PF::appendFile(file, "z", 1));
    EXPECT_EQ(PF::readFile(file).view(), "xyz");

    // A zero-length write with a null pointer succeeds and creates the file. Reading an empty file
    // gives a null buffer, the same as reading a missing file or a folder.
    ASSERT_TRUE(PF::writeFile(at("empty"), nullptr, 0));
    EXPECT_TRUE(PF::readFile(at("empty")).isNull());
    EXPECT_TRUE(PF::isFile(at("empty")));
    EXPECT_TRUE(PF::readFile(at("missing")).isNull());
    EXPECT_TRUE(PF::readFile(root.path()).isNull());  // a folder is not a file
    // fileSize reports 0 for a missing file, so 0 alone does not tell an absent file from an empty
    // one.
    EXPECT_EQ(PF::fileSize(at("missing")), 0);

    // A null pointer with a nonzero length is refused.
    EXPECT_FALSE(PF::writeFile(at("x"), nullptr, 3));
    // writeFile does not create missing parent folders.
    EXPECT_FALSE(PF::writeFile(at("no/such/folder/x"), "a", 1));

    ASSERT_TRUE(PF::renameFile(file, at("moved")));
    EXPECT_FALSE(PF::isFile(file));
    EXPECT_TRUE(PF::removeFile(at("moved")));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(PF::removeFile(at("moved")));
}

TEST_F(PlatformFilesTest, AppendingNeedsAnAbsolutePath) {
    // A relative path is refused, and nothing is created in the working folder.
    EXPECT_FALSE(PF::appendFile("relative-append.txt", "a", 1));
    EXPECT_FALSE(fs::exists("relative-append.txt"));
    EXPECT_FALSE(PF::appendFile("", "a", 1));
    EXPECT_FALSE(PF::appendFile(at("a.txt"), nullptr, 1));
    EXPECT_TRUE(PF::appendFile(at("a.txt"), "a", 1));
    EXPECT_TRUE(PF::appendFile(at("a.txt"), "b", 1));
    EXPECT_EQ(PF::readFile(at("a.txt")).view(), "ab");
    // A device that takes no bytes: an append it refuses is a failure, whether its bytes
    // waited in the stream's buffer or went past it.
    if (fs::exists("/dev/full")) {
        const std::string big(1 << 20, 'x');
        EXPECT_FALSE(PF::appendFile("/dev/full", "a", 1));
        EXPECT_FALSE(PF::appendFile("/dev/full", big.data(), big.size()));
    }

    // Only a leading '/' counts as absolute. '~' is not expanded, and './' paths are relative.
    const std::pair<const char*, bool> paths[] = {{"/x", true}, {"/", true}, {"~/x", false}, {"~", false},
                                                  {"x/y", false}, {"", false}, {"./x", false}};
    for (const auto& [path, absolute] : paths) {
        EXPECT_EQ(PF::isAbsolutePath(path), absolute) << path;
        // The C-string variant must agree with the other, and it treats nullptr as not absolute.
        EXPECT_EQ(PF::isAbsolutePathC(path), absolute) << path;
    }
    EXPECT_FALSE(PF::isAbsolutePathC(nullptr));
}

TEST_F(PlatformFilesTest, BundleFilesComeFromTheMainBundle) {
    ASSERT_TRUE(PF::createDirectories(at("bundle/sub")));
    ASSERT_TRUE(PF::writeFile(at("bundle/sub/f.txt"), "res", 3));
    // The trailing '/' passed in is not part of the resource path reported back.
    foundation::Bundle::setMainBundlePath(at("bundle") + "/");
    EXPECT_EQ(PF::bundleResourcePath(), at("bundle"));
    EXPECT_EQ(PF::readBundleFile("sub/f.txt").view(), "res");
    EXPECT_TRUE(PF::bundleFileExists("sub/f.txt"));
    // The file and directory checks exclude each other: a folder is not a file, and a file is not
    // a folder.
    EXPECT_FALSE(PF::bundleFileExists("sub"));
    EXPECT_TRUE(PF::bundleDirectoryExists("sub"));
    EXPECT_FALSE(PF::bundleDirectoryExists("sub/f.txt"));
    // Clearing the path keeps later tests from reading this temporary bundle.
    foundation::Bundle::setMainBundlePath("");
}

class DeviceFactsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Setting an empty Value under "device" clears the whole subtree the tests set.
        foundation::Settings::shared().set("device", foundation::Value());
        PF::recordScreenSize(0, 0);
        PF::recordCutout(false, 0);
    }
};

TEST_F(DeviceFactsTest, OrientationIndexFollowsTheStatusBar) {
    using O = ui::InterfaceOrientation;
    ui::Application::reset();
    const std::pair<O, int> cases[] = {
        {O::Portrait, 0}, {O::LandscapeRight, 1}, {O::PortraitUpsideDown, 0}, {O::LandscapeLeft, 3}};
    for (const auto& [orientation, index] : cases) {
        ui::Application::shared().setStatusBarOrientation(orientation);
        EXPECT_EQ(PF::orientationIndex(), index) << ui::orientationName(orientation);
    }
    ui::Application::reset();
}

TEST_F(DeviceFactsTest, SystemAndScreenFacts) {
    // The machine, system name and system version are read from the shared settings.
    foundation::Settings::shared().set("device.machine", "iPhone12,1");
    foundation::Settings::shared().set("device.systemName", "iOS");
    foundation::Settings::shared().set("device.systemVersion", "13.5.1");
    EXPECT_EQ(PF::deviceModel(), "iPhone12,1");
    // systemDescription joins the name and the version with one space.
    EXPECT_EQ(PF::systemDescription(), "iOS 13.5.1");
    EXPECT_EQ(PF::platformName(), "ios");
    foundation::Settings::shared().set("device.machine", "");
    // With an empty setting, deviceModel falls back to a non-empty value from the host.
    EXPECT_FALSE(PF::deviceModel().empty());  // the host's machine

    // Before anything is recorded, the screen width is 0.
    EXPECT_EQ(PF::screenWidth(), 0);
    PF::recordScreenSize(375, 812);
    PF::recordCutout(true, 34);
    EXPECT_EQ(PF::screenWidth(), 375);
    EXPECT_EQ(PF::screenHeight(), 812);
    EXPECT_EQ(PF::hasCutout(), 1);
    // Only the cutout's height is recorded: its width stays 0, and hasCutout reports 1 as an int.
    EXPECT_EQ(PF::cutoutWidth(), 0);
    EXPECT_EQ(PF::cutoutHeight(), 34);
}

TEST_F(DeviceFactsTest, AddsCopiedStringMembers) {
    rapidjson::Document doc;
    doc.SetObject();
    {
        // The source string is overwritten after the call and then goes out of scope, so the
        // member must hold its own copy made with the document's allocator.
        std::string temporary = "iOS 13.5";
        PF::addStringMember(doc, "system", temporary, doc.GetAllocator());
        temporary.assign("overwritten");
    }
    ASSERT_TRUE(doc.HasMember("system"));
    EXPECT_STREQ(doc["system"].GetString(), "iOS 13.5");
}

class DeviceHomeTest : public testsupport::TempHomeTest {};

TEST_F(DeviceHomeTest, VendorIdIsAStableUuid) {
    rapidjson::Document first, second;
    first.SetObject();
    second.SetObject();
    PF::addVendorId(first, first.GetAllocator());
    PF::addVendorId(second, second.GetAllocator());
    ASSERT_TRUE(first.HasMember("idfv"));
    std::string id = first["idfv"].GetString();
    // 36 characters is the length of a UUID written with hyphens. Two calls under the same home
    // give the same id.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, second["idfv"].GetString());
}

TEST_F(DeviceHomeTest, SavesImagesToTheAlbumWhateverTheName) {
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0};
    // A name with '..' parts must still land in the album folder, not above the home.
    PF::saveImageToPhotosAlbum("../../escape.png", png, sizeof png);
    // Bytes that are not an image, and a null pointer, save nothing, and neither call reports an
    // error.
    PF::saveImageToPhotosAlbum("not an image", 12);  // refused by the album, silently
    PF::saveImageToPhotosAlbum(nullptr, 0);
    auto saved = device::PhotoAlbum::shared().savedImages();
    ASSERT_EQ(saved.size(), 1u);
    // Only the first call produced a saved image.
    EXPECT_EQ(fs::path(saved[0]).parent_path(), fs::path(device::PhotoAlbum::folder()));
    EXPECT_FALSE(fs::exists(fs::path(home).parent_path() / "escape.png"));
}

}  // namespace
