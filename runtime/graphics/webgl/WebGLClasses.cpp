#include "runtime/graphics/webgl/WebGLClasses.h"

#include <JavaScriptCore/JavaScript.h>
#include <GLES2/gl2.h>

#include <utility>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/graphics/webgl/GLBatch.h"
#include "runtime/graphics/webgl/WebGLExtension.h"
#include "runtime/graphics/webgl/WebGLObject.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {

JSValueRef getExtensionName(WebGLExtension& self, ScriptCall& call) {
    const char* name = self.name();
    return name ? call.string(name) : call.undefined();
}

// An extension's enum, a read-only number on its objects.
template <unsigned Value>
JSValueRef extensionEnum(WebGLExtension&, ScriptCall& call) {
    return call.number(Value);
}
template <unsigned Value>
constexpr ScriptPropertyEntry enumEntry(const char* name) {
    return {name, bindGetter<WebGLExtension, extensionEnum<Value>>, nullptr,
            kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete};
}

ScriptClass& etc1Class() {
    static ScriptClass cls("WebGLCompressedTextureETC1", {}, {enumEntry<0x8D64>("COMPRESSED_RGB_ETC1_WEBGL")},
                           &WebGLExtension::scriptClass());
    return cls;
}
ScriptClass& pvrtcClass() {
    static ScriptClass cls("WebGLCompressedTexturePVRTC", {},
                           {enumEntry<0x8C00>("COMPRESSED_RGB_PVRTC_4BPPV1_IMG"),
                            enumEntry<0x8C01>("COMPRESSED_RGB_PVRTC_2BPPV1_IMG"),
                            enumEntry<0x8C02>("COMPRESSED_RGBA_PVRTC_4BPPV1_IMG"),
                            enumEntry<0x8C03>("COMPRESSED_RGBA_PVRTC_2BPPV1_IMG")},
                           &WebGLExtension::scriptClass());
    return cls;
}
ScriptClass& textureFloatClass() {
    static ScriptClass cls("OES_texture_float", {}, {}, &WebGLExtension::scriptClass());
    return cls;
}
ScriptClass& standardDerivativesClass() {
    static ScriptClass cls("OES_standard_derivatives", {},
                           {enumEntry<0x8B8B>("FRAGMENT_SHADER_DERIVATIVE_HINT_OES")}, &WebGLExtension::scriptClass());
    return cls;
}
// The classes of two answers that carry no native: their objects hold their values as
// properties.
ScriptClass& activeInfoClass() {
    static ScriptClass cls("WebGLActiveInfo");
    return cls;
}
ScriptClass& precisionFormatClass() {
    static ScriptClass cls("WebGLShaderPrecisionFormat");
    return cls;
}

// A new object of the class with the numbers or strings as its properties.
JSObjectRef makeValueObject(JSContextRef ctx, ScriptClass& cls) {
    return JSObjectMake(ctx, cls.classRef(), nullptr);
}

}  // namespace

ScriptClass& WebGLObject::scriptClass() {
    static ScriptClass cls("WebGLObject");
    return cls;
}

#define NIMBO_WEBGL_OBJECT_CLASS(Kind)                                                              \
    ScriptClass& Kind::scriptClass() {                                                              \
        static ScriptClass cls(#Kind, {}, {}, &WebGLObject::scriptClass());                         \
        return cls;                                                                                 \
    }                                                                                               \
    void Kind::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

NIMBO_WEBGL_OBJECT_CLASS(WebGLBuffer)
NIMBO_WEBGL_OBJECT_CLASS(WebGLFramebuffer)
NIMBO_WEBGL_OBJECT_CLASS(WebGLProgram)
NIMBO_WEBGL_OBJECT_CLASS(WebGLRenderbuffer)
NIMBO_WEBGL_OBJECT_CLASS(WebGLShader)
NIMBO_WEBGL_OBJECT_CLASS(WebGLTexture)

#undef NIMBO_WEBGL_OBJECT_CLASS

// Not a WebGLObject: a location names no GL object of its own.
ScriptClass& WebGLUniformLocation::scriptClass() {
    static ScriptClass cls("WebGLUniformLocation");
    return cls;
}
void WebGLUniformLocation::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

ScriptClass& WebGLExtension::scriptClass() {
    static ScriptClass cls("WebGLExtension",
                           {{"getExtensionName", bindMethod<WebGLExtension, getExtensionName>}});
    return cls;
}

void WebGLExtension::createScriptObject(JSContextRef ctx) {
    switch (kind()) {
        case kExtensionCompressedTextureETC1:
            createBinding(ctx, etc1Class(), this);
            break;
        case kExtensionCompressedTexturePVRTC:
            createBinding(ctx, pvrtcClass(), this);
            break;
        case kExtensionTextureFloat:
            createBinding(ctx, textureFloatClass(), this);
            break;
        case kExtensionStandardDerivatives:
            createBinding(ctx, standardDerivativesClass(), this);
            break;
        default:
            createBinding(ctx, scriptClass(), this);
            break;
    }
}

JSValueRef makeActiveInfo(JSContextRef ctx, const GLActiveInfo& info) {
    if (info.name.empty()) return JSValueMakeNull(ctx);
    JSObjectRef result = makeValueObject(ctx, activeInfoClass());
    ScriptValue::setProperty(ctx, result, internedName(kNameName), ScriptValue::makeString(ctx, info.name));
    ScriptValue::setProperty(ctx, result, internedName(kNameSize), ScriptValue::makeNumber(ctx, info.size));
    ScriptValue::setProperty(ctx, result, internedName(kNameType), ScriptValue::makeNumber(ctx, info.type));
    return result;
}

JSValueRef makeShaderPrecisionFormat(JSContextRef ctx, const WebGLShaderPrecisionFormat& format) {
    JSObjectRef result = makeValueObject(ctx, precisionFormatClass());
    const std::pair<InternedName, GLint> values[] = {
        {kNameRangeMin, format.rangeMin}, {kNameRangeMax, format.rangeMax}, {kNamePrecision, format.precision}};
    for (auto [name, value] : values) {
        ScriptValue::setProperty(ctx, result, internedName(name), ScriptValue::makeNumber(ctx, value));
    }
    return result;
}

JSValueRef makeUniformValue(JSContextRef ctx, unsigned type, int components, const float* floats, const int* ints) {
    const int n = components;
    switch (type) {
        case GL_FLOAT:
            return ScriptValue::makeNumber(ctx, floats[0]);
        case GL_INT:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            return ScriptValue::makeNumber(ctx, ints[0]);
        case GL_BOOL:
            return ScriptValue::makeBool(ctx, ints[0] != 0);
        case GL_BOOL_VEC2:
        case GL_BOOL_VEC3:
        case GL_BOOL_VEC4: {
            JSValueRef items[4];
            for (int i = 0; i < n; ++i) items[i] = ScriptValue::makeBool(ctx, ints[i] != 0);
            return JSObjectMakeArray(ctx, static_cast<size_t>(n), items, nullptr);
        }
        case GL_INT_VEC2:
        case GL_INT_VEC3:
        case GL_INT_VEC4: {
            NativeValue array =
                NativeValue::makeTypedArray(NativeValue::Int32Array, const_cast<int*>(ints), sizeof(GLint) * n, false);
            array.length = static_cast<uint32_t>(n);
            return NativeValue::toScript(ctx, array);
        }
        default: {
            NativeValue array = NativeValue::makeTypedArray(NativeValue::Float32Array, const_cast<float*>(floats),
                                                            sizeof(GLfloat) * n, false);
            array.length = static_cast<uint32_t>(n);
            return NativeValue::toScript(ctx, array);
        }
    }
}

JSValueRef makeParameterValue(JSContextRef ctx, unsigned pname, int value) {
    if (value == -1) return ScriptValue::null(ctx);
    switch (pname) {
        case 0x8B80:  // DELETE_STATUS
        case 0x8B82:  // LINK_STATUS
        case 0x8B83:  // VALIDATE_STATUS
        case 0x8B81:  // COMPILE_STATUS
            return ScriptValue::makeBool(ctx, value != 0);
        default:
            return ScriptValue::makeNumber(ctx, value);
    }
}

void registerWebGLClasses(JSContextRef ctx, JSObjectRef target) {
    ScriptClass* const classes[] = {
        &WebGLObject::scriptClass(),       &WebGLBuffer::scriptClass(),      &WebGLFramebuffer::scriptClass(),
        &WebGLProgram::scriptClass(),      &WebGLRenderbuffer::scriptClass(), &WebGLShader::scriptClass(),
        &WebGLTexture::scriptClass(),      &WebGLExtension::scriptClass(),   &etc1Class(),
        &pvrtcClass(),                     &textureFloatClass(),             &standardDerivativesClass(),
        &WebGLUniformLocation::scriptClass(), &activeInfoClass(),            &precisionFormatClass(),
    };
    for (ScriptClass* cls : classes) {
        if (target)
            cls->install(ctx, target);
        else
            cls->classRef();
    }
    ScriptClass& contextClass = WebGLRenderingContextBase::scriptClass();
    if (target) {
        // `create` goes on the constructor before scripts can see it.
        JSObjectRef constructor = contextClass.install(ctx, nullptr);
        installWebGLContextCreate(ctx, constructor);
        ScriptValue::setProperty(ctx, target, contextClass.name().c_str(), constructor);
    } else {
        contextClass.classRef();
    }
    registerGLBatchClasses(ctx, target);
}

}  // namespace nimbo
