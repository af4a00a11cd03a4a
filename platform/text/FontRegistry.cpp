#include "platform/text/FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Log.h"
#include "platform/text/Typeface.h"

namespace text {

using detail::FontFace;
using detail::Typeface;
using FacePtr = std::shared_ptr<const FontFace>;

namespace {

std::string lowered(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Faces opened once per file and index, shared by a registry and its fallback source.
class FaceCache {
public:
    FacePtr open(const std::string& path, int index) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto key = std::make_pair(path, index);
        auto found = faces_.find(key);
        if (found != faces_.end()) return found->second;
        FacePtr face = FontFace::open(path, index);
        // Failures are not remembered: a file may appear later (a font extracted at run time).
        if (face) faces_.emplace(key, face);
        return face;
    }

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, int>, FacePtr> faces_;
};

// fontconfig is not re-entrant across all its versions: every call goes through this lock.
std::mutex& fontconfigMutex() {
    static std::mutex mutex;
    return mutex;
}

int fontconfigWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::Regular: return FC_WEIGHT_REGULAR;
        case FontWeight::Medium: return FC_WEIGHT_MEDIUM;
        case FontWeight::Semibold: return FC_WEIGHT_DEMIBOLD;
        case FontWeight::Bold: return FC_WEIGHT_BOLD;
        case FontWeight::Heavy: return FC_WEIGHT_HEAVY;
    }
    return FC_WEIGHT_REGULAR;
}

// The installed face of a family in a style, or nothing when the system has no such family
// (fontconfig always answers with something; a different family does not count).
std::pair<std::string, int> fontconfigMatch(const std::string& family, FontWeight weight, bool italic) {
    std::lock_guard<std::mutex> lock(fontconfigMutex());
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, fontconfigWeight(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::pair<std::string, int> found;
    if (match) {
        bool sameFamily = false;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (lowered(reinterpret_cast<const char*>(name)) == lowered(family)) sameFamily = true;
        }
        FcChar8* file = nullptr;
        int index = 0;
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = {reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    return found;
}

// The system's choice per character: the installed fonts in fontconfig's order for a sans
// serif face, the first that has the character.
class FontconfigFallback : public detail::FallbackSource {
public:
    explicit FontconfigFallback(std::shared_ptr<FaceCache> faces) : faces_(std::move(faces)) {}
    ~FontconfigFallback() override {
        std::lock_guard<std::mutex> lock(fontconfigMutex());
        if (fonts_) FcFontSetDestroy(fonts_);
    }

    FacePtr faceFor(char32_t codepoint) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = byCharacter_.find(codepoint);
            if (found != byCharacter_.end()) return found->second;
        }
        std::pair<std::string, int> file = fileFor(codepoint);
        FacePtr face = file.first.empty() ? nullptr : faces_->open(file.first, file.second);
        if (face && face->glyphFor(codepoint) == 0) face = nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        if (byCharacter_.size() > 65536) byCharacter_.clear();
        byCharacter_[codepoint] = face;
        return face;
    }

private:
    std::pair<std::string, int> fileFor(char32_t codepoint) {
        std::lock_guard<std::mutex> lock(fontconfigMutex());
        if (!sorted_) {
            sorted_ = true;
            FcConfig* config = FcConfigGetCurrent();
            if (config) {
                FcPattern* pattern = FcPatternCreate();
                FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
                FcConfigSubstitute(config, pattern, FcMatchPattern);
                FcDefaultSubstitute(pattern);
                FcResult result = FcResultNoMatch;
                fonts_ = FcFontSort(config, pattern, FcFalse, nullptr, &result);
                FcPatternDestroy(pattern);
            }
        }
        if (!fonts_) return {};
        for (int i = 0; i < fonts_->nfont; ++i) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(fonts_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
            if (!FcCharSetHasChar(charset, codepoint)) continue;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts_->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(fonts_->fonts[i], FC_INDEX, 0, &index);
            return {reinterpret_cast<const char*>(file), index};
        }
        return {};
    }

    std::shared_ptr<FaceCache> faces_;
    std::mutex mutex_;
    std::unordered_map<char32_t, FacePtr> byCharacter_;
    bool sorted_ = false;
    FcFontSet* fonts_ = nullptr;
};

// The file of a family for a style, borrowing from the nearest style that exists.
std::string fileForStyle(const FontFamilyFiles& files, FontWeight weight, bool italic) {
    const bool bold = weight == FontWeight::Semibold || weight == FontWeight::Bold || weight == FontWeight::Heavy;
    std::vector<const std::string*> order;
    if (italic && bold) order = {&files.boldItalic, &files.bold, &files.semibold, &files.italic};
    else if (italic) order = {&files.italic};
    else if (weight == FontWeight::Bold || weight == FontWeight::Heavy) order = {&files.bold, &files.semibold};
    else if (weight == FontWeight::Semibold) order = {&files.semibold, &files.bold};
    else if (weight == FontWeight::Medium) order = {&files.medium};
    order.push_back(&files.regular);
    for (const std::string* file : order) {
        if (!file->empty()) return *file;
    }
    return std::string();
}

}  // namespace

constexpr size_t kTypefaceCacheLimit = 1024;

struct FontRegistry::Impl {
    FontSetup setup;
    std::map<std::string, std::string> aliases;        // lowered name -> family
    std::map<std::string, FontFamilyFiles> families;   // lowered name -> files
    std::shared_ptr<FaceCache> faces = std::make_shared<FaceCache>();
    std::shared_ptr<FontconfigFallback> fallback;
    std::map<std::string, FacePtr> customByPath;
    std::map<std::string, FacePtr> customByName;  // lowered family and PostScript names
    std::unordered_map<std::string, std::shared_ptr<const Typeface>> typefaces;
    std::mutex mutex;

    void configure(FontSetup newSetup) {
        setup = std::move(newSetup);
        aliases.clear();
        families.clear();
        for (const auto& [name, target] : setup.aliases) aliases[lowered(name)] = target;
        for (const auto& [name, files] : setup.families) {
            FontFamilyFiles resolved = files;
            for (std::string* file : {&resolved.regular, &resolved.medium, &resolved.semibold, &resolved.bold,
                                      &resolved.italic, &resolved.boldItalic}) {
                if (!file->empty() && file->front() != '/' && !setup.baseDir.empty())
                    *file = setup.baseDir + "/" + *file;
            }
            families[lowered(name)] = resolved;
        }
        faces = std::make_shared<FaceCache>();
        fallback = setup.useFontconfig ? std::make_shared<FontconfigFallback>(faces) : nullptr;
        customByPath.clear();
        customByName.clear();
        typefaces.clear();
    }

    // A family's face by name through the custom fonts, aliases, mapped files and the
    // system's families; null when none knows the name. Called with the mutex held.
    FacePtr findFamily(const std::string& name, FontWeight weight, bool italic) {
        std::string key = lowered(name);
        for (int hops = 0; hops < 4; ++hops) {
            auto custom = customByName.find(key);
            if (custom != customByName.end()) return custom->second;
            auto alias = aliases.find(key);
            if (alias == aliases.end()) break;
            key = lowered(alias->second);
        }
        auto family = families.find(key);
        if (family != families.end()) {
            std::string file = fileForStyle(family->second, weight, italic);
            if (FacePtr face = faces->open(file, family->second.index)) return face;
        }
        if (setup.useFontconfig) {
            // Ask for the name that the aliases led to.
            std::string asked = name;
            auto alias = aliases.find(lowered(name));
            if (alias != aliases.end()) asked = alias->second;
            auto [file, index] = fontconfigMatch(asked, weight, italic);
            if (!file.empty()) return faces->open(file, index);
        }
        return nullptr;
    }

    FacePtr primaryFace(const std::string& family, FontWeight weight, bool italic) {
        if (!family.empty() && family.front() == '/') {
            auto custom = customByPath.find(family);
            if (custom != customByPath.end()) return custom->second;
            if (FacePtr face = faces->open(family, 0)) return face;
        } else if (!family.empty()) {
            if (FacePtr face = findFamily(family, weight, italic)) return face;
        }
        if (FacePtr face = findFamily(setup.systemFamily, weight, italic)) return face;
        for (const std::string& name : setup.fallbackFamilies) {
            if (FacePtr face = findFamily(name, weight, italic)) return face;
        }
        return nullptr;
    }

    std::shared_ptr<const Typeface> typeface(const std::string& family, FontWeight weight, bool italic) {
        std::string key = family + '\x1f' + std::to_string(static_cast<int>(weight)) + (italic ? "i" : "");
        auto found = typefaces.find(key);
        if (found != typefaces.end()) return found->second;
        FacePtr primary = primaryFace(family, weight, italic);
        if (!primary) {
            foundation::logf(foundation::LogLevel::Error, "text", "No font face for \"%s\"", family.c_str());
            return nullptr;
        }
        std::vector<FacePtr> chain{primary};
        for (const std::string& name : setup.fallbackFamilies) {
            FacePtr face = findFamily(name, weight, italic);
            if (face && std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
        }
        auto result = std::make_shared<const Typeface>(std::move(chain), weight, italic, fallback);
        // A font file that is not there yet may be there next time.
        if (!family.empty() && family.front() == '/' && primary->path() != family) return result;
        // Family names can come from scripts: the cache starts over rather than grow without end.
        if (typefaces.size() >= kTypefaceCacheLimit) typefaces.clear();
        typefaces.emplace(key, result);
        return result;
    }
};

bool FontSetup::loadFile(const std::string& path, FontSetup& setup) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    return parse(buffer.str(), dir, setup);
}

bool FontSetup::parse(const std::string& json, const std::string& baseDir, FontSetup& setup) {
    rapidjson::Document doc;
    if (!foundation::parseJsonDocument(doc, json) || !doc.IsObject()) return false;
    FontSetup result;
    result.baseDir = baseDir;
    result.useFontconfig = setup.useFontconfig;
    if (doc.HasMember("system") && doc["system"].IsString()) result.systemFamily = doc["system"].GetString();
    if (doc.HasMember("fallback") && doc["fallback"].IsArray()) {
        for (const auto& name : doc["fallback"].GetArray()) {
            if (name.IsString()) result.fallbackFamilies.emplace_back(name.GetString());
        }
    }
    if (doc.HasMember("aliases") && doc["aliases"].IsObject()) {
        for (const auto& member : doc["aliases"].GetObject()) {
            if (member.value.IsString()) result.aliases[member.name.GetString()] = member.value.GetString();
        }
    }
    if (doc.HasMember("families") && doc["families"].IsObject()) {
        for (const auto& member : doc["families"].GetObject()) {
            if (!member.value.IsObject()) continue;
            FontFamilyFiles files;
            const auto text = [&](const char* key, std::string& out) {
                auto it = member.value.FindMember(key);
                if (it != member.value.MemberEnd() && it->value.IsString()) out = it->value.GetString();
            };
            text("regular", files.regular);
            text("medium", files.medium);
            text("semibold", files.semibold);
            text("bold", files.bold);
            text("italic", files.italic);
            text("boldItalic", files.boldItalic);
            auto index = member.value.FindMember("index");
            if (index != member.value.MemberEnd() && index->value.IsInt()) files.index = index->value.GetInt();
            result.families[member.name.GetString()] = files;
        }
    }
    setup = std::move(result);
    return true;
}

FontRegistry::FontRegistry(FontSetup setup) : impl_(std::make_unique<Impl>()) {
    impl_->configure(std::move(setup));
}

FontRegistry::~FontRegistry() = default;

FontRegistry& FontRegistry::shared() {
    static FontRegistry registry([] {
        FontSetup setup;
        const std::string mapping = foundation::Bundle::mainBundle().pathForResource("FontMapping", "json", "fonts");
        if (mapping.empty() || !FontSetup::loadFile(mapping, setup)) {
            setup.fallbackFamilies = {"WenQuanYi Micro Hei"};
        }
        return setup;
    }());
    return registry;
}

void FontRegistry::configureShared(FontSetup setup) {
    FontRegistry& registry = shared();
    std::lock_guard<std::mutex> lock(registry.impl_->mutex);
    registry.impl_->configure(std::move(setup));
}

Font FontRegistry::font(const FontDescriptor& descriptor) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return Font(impl_->typeface(descriptor.family, descriptor.weight, descriptor.italic), descriptor.size);
}

bool FontRegistry::hasFamily(const std::string& family) {
    if (family.empty()) return false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->findFamily(family, FontWeight::Regular, false) != nullptr;
}

std::string FontRegistry::registerFontFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto known = impl_->customByPath.find(path);
    if (known != impl_->customByPath.end()) return known->second->postScriptName();
    FacePtr face = impl_->faces->open(path, 0);
    if (!face) return std::string();
    impl_->customByPath[path] = face;
    if (!face->familyName().empty()) impl_->customByName[lowered(face->familyName())] = face;
    if (!face->postScriptName().empty()) impl_->customByName[lowered(face->postScriptName())] = face;
    impl_->typefaces.clear();
    return face->postScriptName();
}

void FontRegistry::unregisterFontFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto known = impl_->customByPath.find(path);
    if (known == impl_->customByPath.end()) return;
    FacePtr face = known->second;
    impl_->customByPath.erase(known);
    std::erase_if(impl_->customByName, [&](const auto& entry) { return entry.second == face; });
    impl_->typefaces.clear();
}

void FontRegistry::clear() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->customByPath.clear();
    impl_->customByName.clear();
    impl_->typefaces.clear();
}

}  // namespace text
