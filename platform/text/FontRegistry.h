#pragma once
// Fonts by name. A family name resolves, in this order, to: the system family (empty name);
// a font file given by absolute path; a font file registered at run time (by its family or
// PostScript name); an alias of the font mapping; a family of the mapping with its files; a
// family installed on the system (fontconfig). Anything else falls back to the system family.
// Every font carries the mapping's fallback families (and, with fontconfig, the system's
// choice per character), so a character that the primary face lacks still gets a glyph.
//
// Thread-safe: fonts may be asked for and used from any thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"

namespace text {

// The files of one family. Missing styles borrow: medium from regular, semibold from bold,
// bold from regular (made bold by the rasteriser), italics from their upright style (slanted
// by the rasteriser).
struct FontFamilyFiles {
    std::string regular, medium, semibold, bold, italic, boldItalic;
    int index = 0;  // face index inside a collection file
};

// The font mapping: which files and fallbacks stand behind which names.
struct FontSetup {
    std::string systemFamily = "DejaVu Sans";
    // Families tried, in order, for characters the requested face lacks.
    std::vector<std::string> fallbackFamilies;
    // Names (matched ignoring ASCII case) that stand for another family.
    std::map<std::string, std::string> aliases;
    // Families with fixed files; keys matched ignoring ASCII case. Relative paths resolve
    // against baseDir.
    std::map<std::string, FontFamilyFiles> families;
    std::string baseDir;
    // Whether names and characters that the mapping does not cover are asked of fontconfig.
    // Off for a deterministic setup that only uses the mapping's files.
    bool useFontconfig = true;

    // Reads a mapping file (JSON: "system", "fallback", "aliases", "families"); relative file
    // names resolve against the file's folder. Returns false (setup untouched) when the file
    // is missing or malformed.
    static bool loadFile(const std::string& path, FontSetup& setup);
    // Parses mapping text; relative file names resolve against baseDir.
    static bool parse(const std::string& json, const std::string& baseDir, FontSetup& setup);
};

class FontRegistry {
public:
    explicit FontRegistry(FontSetup setup);
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // The process registry. Unless configured, it reads fonts/FontMapping.json of the main
    // bundle and uses fontconfig for the rest.
    static FontRegistry& shared();
    // Replaces the process registry (app start, tests). Fonts handed out before stay usable.
    static void configureShared(FontSetup setup);

    // Always valid while any face can be opened at all.
    Font font(const FontDescriptor& descriptor);
    Font systemFont(float size, FontWeight weight = FontWeight::Regular) {
        return font(FontDescriptor::system(size, weight));
    }

    // Whether a family name has a face of its own (a loaded font file's, a mapped, aliased or
    // installed family's); the font of a name without one is the system font's.
    bool hasFamily(const std::string& family);

    // Loads a font file at run time; its family and PostScript names then resolve to it.
    // Returns the PostScript name, or an empty string when the file is missing or no font.
    // Loading a path again returns the same face.
    std::string registerFontFile(const std::string& path);
    // Forgets a file registered above (fonts made from it stay usable).
    void unregisterFontFile(const std::string& path);
    // Forgets every registered file and every cached font.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace text
