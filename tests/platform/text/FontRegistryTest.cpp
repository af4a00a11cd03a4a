/*
 * Tests how the font registry turns descriptors into faces: mapped families and aliases resolve
 * regardless of case, unknown names and unusable paths fall back to the system font, and
 * characters a face lacks are shaped from fallback families. Bold and italic are synthesised only
 * for faces that have none. Most tests share the fixed registry from TestFonts.h, while those that
 * register files, enable fontconfig or load mappings build their own FontRegistry, so their
 * changes stay local. The custom-font tests work in a temporary folder that SetUp fills and
 * TearDown removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestFonts.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/TextShaper.h"

using namespace text;
namespace fs = std::filesystem;

namespace {

// The fixed mapping does not serve this face, so a face loaded from it is told apart from the
// system font by its PostScript name, DejaVuSerif.
constexpr const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

TEST(FontRegistryTest, FamilyNamesResolveToTheMappedFaces) {
    struct Case {
        FontDescriptor descriptor;
        const char* postScriptName;
    };
    // Medium still takes the regular face and Semibold already takes the bold one. An empty family
    // means the system font, and "arial" matches "Arial".
    const Case cases[] = {
        {FontDescriptor::system(12), "DejaVuSans"},
        {FontDescriptor::system(12, FontWeight::Medium), "DejaVuSans"},
        {FontDescriptor::system(12, FontWeight::Semibold), "DejaVuSans-Bold"},
        {FontDescriptor::system(12, FontWeight::Bold), "DejaVuSans-Bold"},
        {{"", 12, FontWeight::Regular, true}, "DejaVuSans-Oblique"},
        {{"Arial", 12, FontWeight::Bold, true}, "DejaVuSans-BoldOblique"},
        {{"arial", 12}, "DejaVuSans"},
        {{"PingFang SC", 12}, "WenQuanYiMicroHei"},
        {{"Songti TC", 12}, "WenQuanYiMicroHei"},
        {{"FZLanTingHeiS-H-GB", 12}, "WenQuanYiMicroHei"},
        {{"FZLanTingKanHei-R-GBK", 12}, "WenQuanYiMicroHei"},
        {{"FZZhengHeiS-B-GB", 12}, "WenQuanYiMicroHei"},
        {{"FZCuYuan-M03S", 12}, "WenQuanYiMicroHei"},
        {{"YouSheBiaoTiHei", 12}, "WenQuanYiMicroHei"},
        {{"WenQuanYi Micro Hei", 12}, "WenQuanYiMicroHei"},
        {{"No Such Family", 12}, "DejaVuSans"},
        {{"/no/such/file.ttf", 12}, "DejaVuSans"},
    };
    for (const Case& c : cases) {
        Font font = testsupport::fixedFonts().font(c.descriptor);
        ASSERT_TRUE(font.isValid()) << c.descriptor.family;
        EXPECT_EQ(font.postScriptName(), c.postScriptName) << "family \"" << c.descriptor.family << "\"";
    }
}

TEST(FontRegistryTest, BoldAndItalicAreMadeUpOnlyWhereTheFaceLacksThem) {
    // The CJK family maps to WenQuanYi Micro Hei, which ships neither a bold nor an italic face.
    Font arialBold = testsupport::fixedFonts().font({"Arial", 20, FontWeight::Bold, false});
    Font cjkBoldItalic = testsupport::fixedFonts().font({"FZCuYuan-M03S", 20, FontWeight::Bold, true});
    EXPECT_TRUE(arialBold.hasNativeBold());
    EXPECT_FALSE(cjkBoldItalic.hasNativeBold());
    EXPECT_FALSE(cjkBoldItalic.hasNativeItalic());

    // Arial's mapped face has a real bold, so nothing is synthesised for it, and its italic
    // request gets a real oblique face.
    ShapedRun latin = shapeText(arialBold, "H");
    ASSERT_EQ(latin.faces.size(), 1u);
    EXPECT_FALSE(latin.faces[0].syntheticBold);
    ShapedRun oblique = shapeText(testsupport::fixedFonts().font({"Arial", 20, FontWeight::Regular, true}), "H");
    EXPECT_FALSE(oblique.faces.at(0).syntheticItalic);
    ShapedRun cjk = shapeText(cjkBoldItalic, "中");
    ASSERT_EQ(cjk.faces.size(), 1u);
    EXPECT_TRUE(cjk.faces[0].syntheticBold);
    EXPECT_TRUE(cjk.faces[0].syntheticItalic);
    // Emboldening widens the advance, so measuring matches what is drawn.
    EXPECT_GT(cjk.width, shapeText(testsupport::fixedFonts().font({"FZCuYuan-M03S", 20}), "中").width);
}

TEST(FontRegistryTest, CharactersMissingFromTheFaceComeFromTheFallbackFamilies) {
    for (const char* family : {"Arial", "No Such Family"}) {
        Font font = testsupport::fixedFonts().font({family, 20});
        // "A" comes from the requested face and "中" from a fallback. This holds even for an
        // unknown family, which resolves to the system font first.
        ShapedRun run = shapeText(font, "A中");
        ASSERT_EQ(run.glyphs.size(), 2u) << family;
        for (const ShapedGlyph& glyph : run.glyphs) EXPECT_NE(glyph.glyph, 0u) << family;
        ASSERT_EQ(run.faces.size(), 2u);
        EXPECT_NE(run.glyphs[1].face, run.glyphs[0].face);
        // The Chinese glyph is drawn, not a missing-glyph box of the Latin face.
        AlphaBitmap bitmap = rasterizeRun(run, {});
        // Counting starts two pixels right of the bitmap's middle, past where the "A" stands, and
        // counts only pixels above half coverage.
        int inkRight = 0;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = bitmap.width / 2 + 2; x < bitmap.width; ++x) inkRight += bitmap.at(x, y) > 128;
        }
        EXPECT_GT(inkRight, 20) << family;
    }
}

// Only this registry enables fontconfig, so the shared fixed registry stays independent of
// installed fonts.
TEST(FontRegistryTest, FontconfigServesInstalledFamiliesTheMappingLacks) {
    FontSetup setup = testsupport::fixedFontSetup();
    setup.useFontconfig = true;
    FontRegistry registry(setup);
    EXPECT_EQ(registry.font({"DejaVu Sans Mono", 12}).postScriptName(), "DejaVuSansMono");
    EXPECT_EQ(registry.font({"DejaVu Serif", 12, FontWeight::Bold}).postScriptName(), "DejaVuSerif-Bold");
    // fontconfig's substitute for an unknown name does not count: the system font does.
    EXPECT_EQ(registry.font({"No Such Family", 12}).postScriptName(), "DejaVuSans");
    // The mapping still comes first.
    EXPECT_EQ(registry.font({"Arial", 12}).postScriptName(), "DejaVuSans");
}

// The shared registry is process-wide state, and this test changes it.
TEST(FontRegistryTest, TheProcessRegistryReadsTheBundlesMapping) {
    EXPECT_EQ(FontRegistry::shared().font({"FZCuYuan-M03S", 12}).postScriptName(), "WenQuanYiMicroHei");
    EXPECT_EQ(FontRegistry::shared().systemFont(12, FontWeight::Bold).postScriptName(), "DejaVuSans-Bold");
    Font before = FontRegistry::shared().systemFont(12);

    FontSetup setup = testsupport::fixedFontSetup();
    setup.systemFamily = "WenQuanYi Micro Hei";
    FontRegistry::configureShared(setup);
    EXPECT_EQ(FontRegistry::shared().systemFont(12).postScriptName(), "WenQuanYiMicroHei");
    EXPECT_EQ(before.postScriptName(), "DejaVuSans");  // fonts handed out stay usable
    EXPECT_GT(textAdvance(before, "Hi"), 0);
    // Resets the shared registry to the fixed setup, so tests run after this one do not inherit
    // the WenQuanYi system family.
    FontRegistry::configureShared(testsupport::fixedFontSetup());
}

class CustomFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps concurrently running test processes out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("pf3-fonts-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fontPath_ = (dir_ / "custom.ttf").string();
        // Overwriting lets SetUp succeed even if an earlier run left the file behind.
        fs::copy_file(kDejaVuSerif, fontPath_, fs::copy_options::overwrite_existing);
        // This file has a font's extension but text for content.
        std::ofstream(dir_ / "notafont.ttf") << "just some text, not a font";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string fontPath_;
};

TEST_F(CustomFontTest, AFontFileLoadedByPathReportsItsPostScriptNameAndResolvesByName) {
    FontRegistry registry(testsupport::fixedFontSetup());
    EXPECT_EQ(registry.font({"DejaVu Serif", 12}).postScriptName(), "DejaVuSans");

    // Registering returns the face's PostScript name. Registering the same path again returns the
    // same name rather than failing.
    EXPECT_EQ(registry.registerFontFile(fontPath_), "DejaVuSerif");
    EXPECT_EQ(registry.registerFontFile(fontPath_), "DejaVuSerif");
    EXPECT_EQ(registry.font({"DejaVu Serif", 12}).postScriptName(), "DejaVuSerif");
    // The lookup matches the registered family even in lower case and without its space.
    EXPECT_EQ(registry.font({"dejavuserif", 12}).familyName(), "DejaVu Serif");
    // The file's path also works as a family name.
    EXPECT_EQ(registry.font({fontPath_, 12}).postScriptName(), "DejaVuSerif");
    // A custom face still falls back per character.
    EXPECT_NE(shapeText(registry.font({"DejaVu Serif", 12}), "中").glyphs.at(0).glyph, 0u);

    // Once the file is unregistered, the name falls back to the system font again.
    registry.unregisterFontFile(fontPath_);
    EXPECT_EQ(registry.font({"DejaVu Serif", 12}).postScriptName(), "DejaVuSans");
}

TEST_F(CustomFontTest, FilesThatAreNoFontsLoadNothing) {
    FontRegistry registry(testsupport::fixedFontSetup());
    // A text file, a missing path and a directory each yield an empty name.
    EXPECT_EQ(registry.registerFontFile((dir_ / "notafont.ttf").string()), "");
    EXPECT_EQ(registry.registerFontFile((dir_ / "missing.ttf").string()), "");
    EXPECT_EQ(registry.registerFontFile(dir_.string()), "");
    // Used as a family, such a path falls back to the system font.
    EXPECT_EQ(registry.font({(dir_ / "notafont.ttf").string(), 12}).postScriptName(), "DejaVuSans");
    EXPECT_EQ(registry.font({(dir_ / "missing.ttf").string(), 12}).postScriptName(), "DejaVuSans");
    // A font that appears later at a path tried before loads then.
    fs::copy_file(kDejaVuSerif, dir_ / "missing.ttf");
    EXPECT_EQ(registry.font({(dir_ / "missing.ttf").string(), 12}).postScriptName(), "DejaVuSerif");
    EXPECT_EQ(registry.registerFontFile((dir_ / "missing.ttf").string()), "DejaVuSerif");
}

// "Serif.ttf" is relative, so it resolves only against the mapping file's own folder. "Title" is
// an alias of "Body".
TEST_F(CustomFontTest, MappingFilesResolveRelativePathsAgainstTheirFolder) {
    fs::create_directories(dir_ / "fonts");
    fs::copy_file(kDejaVuSerif, dir_ / "fonts" / "Serif.ttf");
    std::ofstream(dir_ / "fonts" / "Mapping.json")
        << R"({"system": "Body", "families": {"Body": {"regular": "Serif.ttf"}}, "aliases": {"Title": "Body"}})";
    std::ofstream(dir_ / "fonts" / "Broken.json") << R"({"system": )";

    FontSetup setup;
    setup.useFontconfig = false;
    // Neither failed load changes the setup: systemFamily keeps its default value.
    EXPECT_FALSE(FontSetup::loadFile((dir_ / "fonts" / "Broken.json").string(), setup));
    EXPECT_FALSE(FontSetup::loadFile((dir_ / "fonts" / "Missing.json").string(), setup));
    EXPECT_EQ(setup.systemFamily, "DejaVu Sans");
    ASSERT_TRUE(FontSetup::loadFile((dir_ / "fonts" / "Mapping.json").string(), setup));
    // Loading a mapping leaves the fontconfig flag as the caller set it.
    EXPECT_FALSE(setup.useFontconfig);

    FontRegistry registry(setup);
    EXPECT_EQ(registry.systemFont(12).postScriptName(), "DejaVuSerif");
    // The alias matches in lower case. Body declares only a regular face, so a bold request still
    // gets DejaVuSerif.
    EXPECT_EQ(registry.font({"title", 12, FontWeight::Bold}).postScriptName(), "DejaVuSerif");
}

}  // namespace
