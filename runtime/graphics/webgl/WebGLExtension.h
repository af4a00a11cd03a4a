#pragma once
// The WebGL extensions a context offers: each of the four only when the GL offers the
// matching GL extension. ExtensionSupport reads the GL's extension string once per context
// and records which extensions the script enabled: getExtension enables an offered name
// (compared without regard to case; a vendor prefix is accepted) and hands out one
// WebGLExtension object per extension for the context's life. What an extension adds (float
// textures, compressed formats) is refused until it is enabled. The extension objects carry
// only their kind and name; their constants live on the script prototypes. Main thread only.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptClass;
class WebGLExtension;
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
    ~ExtensionSupport();

    // The offered WebGL names in table order: pvrtc, etc1, texture_float,
    // standard_derivatives.
    const std::vector<std::string>& supportedExtensions() const { return offeredList_; }
    bool hasGLExtension(std::string_view glName) const;
    // The kind of a requested name after removing one vendor prefix (MOZ_, OP_ or WEBKIT_);
    // kExtensionNone when the name is not offered. Names are compared without regard to case.
    int kindOf(std::string_view requested) const;
    const std::string& glExtensions() const { return glExtensions_; }

    // The extension object of an enabled kind, or none while the kind is not enabled.
    WebGLExtension* enabled(int kind) const;
    bool isEnabled(int kind) const { return enabled(kind) != nullptr; }
    // Enables the kind with its object (kept, one reference).
    void enable(int kind, WebGLExtension* extension);

    // The WebGL name of a kind, or null.
    static const char* nameOf(int kind);

private:
    std::string glExtensions_;
    std::set<std::string, std::less<>> glNames_;
    std::set<std::string, std::less<>> offered_;
    std::vector<std::string> offeredList_;
    std::vector<ObjectRef<WebGLExtension>> enabled_;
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
