#include "runtime/graphics/webgl/WebGLExtension.h"

#include <cctype>
#include <utility>

namespace nimbo {

namespace {

struct ExtensionRow {
    int kind;
    const char* webglName;
    const char* glName;
};

constexpr ExtensionRow kExtensions[] = {
    {kExtensionCompressedTexturePVRTC, "WEBGL_compressed_texture_pvrtc", "GL_IMG_texture_compression_pvrtc"},
    {kExtensionCompressedTextureETC1, "WEBGL_compressed_texture_etc1", "GL_OES_compressed_ETC1_RGB8_texture"},
    {kExtensionTextureFloat, "OES_texture_float", "GL_OES_texture_float"},
    {kExtensionStandardDerivatives, "OES_standard_derivatives", "GL_OES_standard_derivatives"},
};

constexpr const char* kVendorPrefixes[] = {"MOZ_", "OP_", "WEBKIT_"};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

ExtensionSupport::ExtensionSupport(std::string glExtensions) : glExtensions_(std::move(glExtensions)) {
    std::string_view text = glExtensions_;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) glNames_.emplace(text.substr(start, end - start));
        start = end + 1;
    }
    for (const ExtensionRow& row : kExtensions) {
        if (!hasGLExtension(row.glName)) continue;
        offered_.emplace(row.webglName);
        offeredList_.emplace_back(row.webglName);
    }
}

ExtensionSupport::~ExtensionSupport() = default;

bool ExtensionSupport::hasGLExtension(std::string_view glName) const { return glNames_.find(glName) != glNames_.end(); }

int ExtensionSupport::kindOf(std::string_view requested) const {
    for (const char* prefix : kVendorPrefixes) {
        const std::string_view p(prefix);
        if (equalIgnoringCase(requested.substr(0, p.size()), p)) {
            requested.remove_prefix(p.size());
            break;
        }
    }
    for (const ExtensionRow& row : kExtensions) {
        if (equalIgnoringCase(requested, row.webglName) && offered_.count(row.webglName) > 0) return row.kind;
    }
    return kExtensionNone;
}

WebGLExtension* ExtensionSupport::enabled(int kind) const {
    for (const ObjectRef<WebGLExtension>& extension : enabled_) {
        if (extension->kind() == kind) return extension.get();
    }
    return nullptr;
}

void ExtensionSupport::enable(int kind, WebGLExtension* extension) {
    if (!extension || enabled(kind)) return;
    enabled_.emplace_back(extension);
}

const char* ExtensionSupport::nameOf(int kind) {
    for (const ExtensionRow& row : kExtensions) {
        if (row.kind == kind) return row.webglName;
    }
    return nullptr;
}

}  // namespace nimbo
