#pragma once
// The WebGL extensions a context offers: each of the four only when the GL offers the
// matching GL extension. ExtensionSupport reads the GL's extension string once per context;
// getExtension makes a new WebGLExtension object for an offered name (a vendor prefix is
// accepted). The extension objects carry only their kind and name; their constants live on
// the script prototypes. Main thread only.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptClass;
class WebGLRenderingContextBase;

enum WebGLExtensionKind {
    kExtensionStandardDerivatives = 10,
    kExtensionTextureFloat = 12,
    kExtensionCompressedTextureETC1 = 20,
    kExtensionCompressedTexturePVRTC = 21,
    kExtensionNone = 29,
};

class ExtensionSupport {
public:
    // From the GL's extension string (GL_EXTENSIONS).
    explicit ExtensionSupport(std::string glExtensions);

    // The offered WebGL names in table order: pvrtc, etc1, texture_float,
    // standard_derivatives.
    const std::vector<std::string>& supportedExtensions() const { return offeredList_; }
    bool hasGLExtension(std::string_view glName) const;
    // The kind of a requested name after removing one vendor prefix (MOZ_, OP_ or WEBKIT_);
    // kExtensionNone when the name is not offered. Names are compared exactly.
    int kindOf(std::string_view requested) const;
    const std::string& glExtensions() const { return glExtensions_; }

    // The WebGL name of a kind, or null.
    static const char* nameOf(int kind);

private:
    std::string glExtensions_;
    std::set<std::string, std::less<>> glNames_;
    std::set<std::string, std::less<>> offered_;
    std::vector<std::string> offeredList_;
};

class WebGLExtension : public ScriptObject {
public:
    WebGLExtension(WebGLRenderingContextBase* context, int kind) : context_(context), kind_(kind) {}
    // The script class of the base; the object of an extension gets the class of its kind.
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    virtual int kind() const { return kind_; }
    virtual const char* name() const { return ExtensionSupport::nameOf(kind_); }
    // The context that made it; not a reference.
    WebGLRenderingContextBase* context() const { return context_; }

private:
    WebGLRenderingContextBase* context_;
    int kind_;
};

}  // namespace nimbo
