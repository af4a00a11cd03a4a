#include "runtime/graphics/webgl/WebGLExtension.h"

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

bool ExtensionSupport::hasGLExtension(std::string_view glName) const { return glNames_.find(glName) != glNames_.end(); }

int ExtensionSupport::kindOf(std::string_view requested) const {
    for (const char* prefix : kVendorPrefixes) {
        if (requested.substr(0, std::string_view(prefix).size()) == prefix) {
            requested.remove_prefix(std::string_view(prefix).size());
            break;
        }
    }
    if (offered_.find(requested) == offered_.end()) return kExtensionNone;
    for (const ExtensionRow& row : kExtensions) {
        if (requested == row.webglName) return row.kind;
    }
    return kExtensionNone;
}

const char* ExtensionSupport::nameOf(int kind) {
    for (const ExtensionRow& row : kExtensions) {
        if (row.kind == kind) return row.webglName;
    }
    return nullptr;
}

}  // namespace nimbo
