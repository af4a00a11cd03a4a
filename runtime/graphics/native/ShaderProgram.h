#pragma once
// ShaderProgram: a linked program of the native renderer with its active uniforms and
// attributes, built through the renderer's WebGL context and kept in a process-wide cache
// by name until the renderer goes (clearProgramCache).
#include <string>
#include <vector>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class WebGLProgram;
class WebGLRenderingContextBase;
class WebGLShader;

struct ShaderUniform {
    std::string name;
    GLenum type = 0;
    GLint size = 0;
    GLint location = -1;
};

struct ShaderAttribute {
    std::string name;
    GLenum type = 0;
    GLint size = 0;
};

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    // Deletes both shaders and the program through the context that made them.
    ~ShaderProgram();

    std::vector<ShaderUniform> uniforms;
    std::vector<ShaderAttribute> attributes;
    ObjectRef<WebGLShader> vertexShader;
    ObjectRef<WebGLShader> fragmentShader;
    ObjectRef<WebGLProgram> program;
    ObjectRef<WebGLRenderingContextBase> context;
};

// The program cached under the key, built from the sources on first use. A key always
// means the program first built under it: the sources of later calls are not compared.
// Compile and link failures are logged; the failed program is cached all the same.
// `name` is the program's name in the link failure line.
ShaderProgram* getShaderProgram(WebGLRenderingContextBase* gl, const std::string& key, const char* vertexSource,
                                const char* fragmentSource, const std::string& name);
inline ShaderProgram* getShaderProgram(WebGLRenderingContextBase* gl, const std::string& name,
                                       const char* vertexSource, const char* fragmentSource) {
    return getShaderProgram(gl, name, vertexSource, fragmentSource, name);
}
// Destroys every cached program.
void clearProgramCache();
// Number of cached programs.
size_t programCacheSize();

}  // namespace nimbo
