#include "runtime/graphics/native/ShaderProgram.h"

#include <GLES2/gl2.h>

#include <map>
#include <memory>

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {

std::map<std::string, std::unique_ptr<ShaderProgram>>& programCache() {
    static auto* cache = new std::map<std::string, std::unique_ptr<ShaderProgram>>();
    return *cache;
}

// A compiled shader; a failed compilation is logged and the shader kept.
ObjectRef<WebGLShader> compileRendererShader(WebGLRenderingContextBase* gl, GLenum type, const char* source) {
    auto shader = ObjectRef<WebGLShader>::adopt(gl->createShader(type));
    gl->shaderSource(shader.get(), source ? source : "");
    gl->compileShader(shader.get());
    if (gl->getShaderParameter(shader.get(), GL_COMPILE_STATUS) == 0) {
        Log::print(Log::Error, "%s%s", "ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: ",
                   gl->getShaderInfoLog(shader.get()).c_str());
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program && context) {
        context->deleteShader(vertexShader.get());
        context->deleteShader(fragmentShader.get());
        context->deleteProgram(program.get());
    }
}

ShaderProgram* getShaderProgram(WebGLRenderingContextBase* gl, const std::string& key, const char* vertexSource,
                                const char* fragmentSource, const std::string& name) {
    auto& cache = programCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    if (!gl) return nullptr;

    auto record = std::make_unique<ShaderProgram>();
    record->context.reset(gl);
    record->vertexShader = compileRendererShader(gl, GL_VERTEX_SHADER, vertexSource);
    record->fragmentShader = compileRendererShader(gl, GL_FRAGMENT_SHADER, fragmentSource);
    record->program = ObjectRef<WebGLProgram>::adopt(gl->createProgram());
    WebGLProgram* program = record->program.get();
    gl->attachShader(program, record->vertexShader.get());
    gl->attachShader(program, record->fragmentShader.get());
    gl->linkProgram(program);
    if (gl->getProgramParameter(program, GL_LINK_STATUS) == 0) {
        Log::print(Log::Error, "%s%s", "ERROR::SHADER::PROGRAM::LINKING_FAILED", name.c_str());
    }

    GLint attributeCount = gl->getProgramParameter(program, GL_ACTIVE_ATTRIBUTES);
    for (GLint i = 0; i < attributeCount; ++i) {
        GLActiveInfo info = gl->getActiveAttrib(program, static_cast<GLuint>(i));
        record->attributes.push_back({info.name, info.type, info.size});
    }
    GLint uniformCount = gl->getProgramParameter(program, GL_ACTIVE_UNIFORMS);
    for (GLint i = 0; i < uniformCount; ++i) {
        GLActiveInfo info = gl->getActiveUniform(program, static_cast<GLuint>(i));
        GLint location = gl->getUniformLocation(program, info.name.c_str());
        record->uniforms.push_back({info.name, info.type, info.size, location});
    }
    ShaderProgram* result = record.get();
    cache.emplace(key, std::move(record));
    return result;
}

void clearProgramCache() {
    // Taken out first: a destructor that reached the cache again would find it empty.
    std::map<std::string, std::unique_ptr<ShaderProgram>> programs;
    programs.swap(programCache());
}

size_t programCacheSize() { return programCache().size(); }

}  // namespace nimbo
