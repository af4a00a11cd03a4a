#include "runtime/graphics/webgl/WebGLShaderChecks.h"

#include <GLES2/gl2.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace nimbo::webgl1 {

namespace {

void fail(std::string& log, const std::string& reason) { log += "ERROR: 0:0: " + reason + "\n"; }

// The bracket nesting of the source as written, comments left out: the preprocessor expands
// nested macro arguments recursively, so this bounds its depth before it runs.
int bracketNesting(const std::string& source) {
    int depth = 0, deepest = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            std::size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 1;
        } else if (c == '(' || c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ')' || c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The checks on the text after macro expansion: token lengths, reserved names, and an upper
// bound of the syntax tree's depth. A statement's tree is at most as deep as the operators,
// brackets and control keywords in it, and a block adds one level: bounding those per
// statement and per block bounds the depth the GL's compiler recurses to.
bool checkExpandedText(const std::string& text, std::string& log) {
    struct Block {
        int elses = 0;
    };
    std::vector<Block> blocks(1);
    int statement = 0;   // operators, brackets and keywords of the statement so far
    int parens = 0;      // ( and [ open in the statement
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '#') {  // a directive kept by the preprocessor (#version, #extension, #pragma)
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            const bool identifier = isIdentifierStart(c);
            std::size_t start = i;
            while (i < n && (isIdentifierPart(text[i]) || (!identifier && text[i] == '.') ||
                             (!identifier && (text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E')))) {
                ++i;
            }
            const std::string token = text.substr(start, i - start);
            if (token.size() > kMaxTokenLength) {
                fail(log, "a token is longer than 256 characters");
                return false;
            }
            if (!identifier) continue;
            if (token.rfind("webgl_", 0) == 0 || token.rfind("_webgl_", 0) == 0) {
                fail(log, "'" + token + "' : identifiers starting \"webgl_\" or \"_webgl_\" are reserved");
                return false;
            }
            if (token == "if" || token == "for" || token == "while" || token == "do") ++statement;
            if (token == "else" && ++blocks.back().elses > kMaxShaderNesting) {
                fail(log, "an if-else chain is nested too deeply");
                return false;
            }
        } else if (c == '{') {
            blocks.emplace_back();
            statement = 0;
            ++i;
        } else if (c == '}') {
            if (blocks.size() > 1) blocks.pop_back();
            statement = 0;
            ++i;
        } else if (c == ';') {
            // The semicolons of a for loop's header stay in its statement.
            if (parens == 0) statement = 0;
            ++i;
        } else {
            if (c == '(' || c == '[') ++parens;
            if ((c == ')' || c == ']') && parens > 0) --parens;
            if (c != ')' && c != ']') ++statement;
            ++i;
        }
        if (statement > kMaxStatementComplexity) {
            fail(log, "an expression is too complex (more than 1024 operators in one statement)");
            return false;
        }
        if (static_cast<int>(blocks.size()) > kMaxShaderNesting) {
            fail(log, "blocks are nested too deeply");
            return false;
        }
    }
    return true;
}

// The limits of the language as browsers take WebGL 1 shaders: no while or do-while loops.
// The front end's check of for loops is stricter than theirs (it refuses "++i"), and only
// that check would let a loop's index count as a constant index: for loops and indexing
// are left to the GL.
const TBuiltInResource& webglResources() {
    static const TBuiltInResource resources = [] {
        TBuiltInResource r = *GetDefaultResources();
        r.limits.nonInductiveForLoops = true;
        r.limits.whileLoops = false;
        r.limits.doWhileLoops = false;
        r.limits.generalSamplerIndexing = true;
        r.limits.generalUniformIndexing = true;
        r.limits.generalAttributeMatrixVectorIndexing = true;
        r.limits.generalVaryingIndexing = true;
        r.limits.generalVariableIndexing = true;
        r.limits.generalConstantMatrixVectorIndexing = true;
        r.maxDrawBuffers = 1;
        return r;
    }();
    return resources;
}

bool frontEndReady() {
    static const bool ready = glslang::InitializeProcess();
    return ready;
}

}  // namespace

bool checkShaderSource(GLenum type, const std::string& source, std::string& log) {
    log.clear();
    if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER) {
        fail(log, "not a vertex or fragment shader");
        return false;
    }
    if (source.size() > kMaxShaderSourceLength) {
        fail(log, "the source is longer than 1 MiB");
        return false;
    }
    if (bracketNesting(source) > kMaxShaderNesting) {
        fail(log, "brackets are nested more than 256 levels deep");
        return false;
    }
    if (!frontEndReady()) {
        fail(log, "the shader front end could not start");
        return false;
    }
    const EShLanguage stage = type == GL_VERTEX_SHADER ? EShLangVertex : EShLangFragment;
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const TBuiltInResource& resources = webglResources();
    {
        glslang::TShader expanded(stage);
        expanded.setStringsWithLengths(&text, &length, 1);
        glslang::TShader::ForbidIncluder includer;
        std::string output;
        if (!expanded.preprocess(&resources, 100, EEsProfile, false, false, EShMsgDefault, &output, includer)) {
            log = expanded.getInfoLog();
            if (log.empty()) fail(log, "the preprocessor failed");
            return false;
        }
        if (output.size() > kMaxShaderSourceLength) {
            fail(log, "the source is longer than 1 MiB once its macros are expanded");
            return false;
        }
        if (!checkExpandedText(output, log)) return false;
    }
    glslang::TShader shader(stage);
    shader.setStringsWithLengths(&text, &length, 1);
    if (!shader.parse(&resources, 100, EEsProfile, false, false, EShMsgDefault)) {
        log = shader.getInfoLog();
        if (log.empty()) fail(log, "the shader does not compile");
        return false;
    }
    const glslang::TIntermediate* tree = shader.getIntermediate();
    if (!tree || tree->getVersion() != 100 || tree->getProfile() != EEsProfile) {
        fail(log, "'#version' : WebGL 1 takes GLSL ES 1.00 shaders only (#version 100)");
        return false;
    }
    return true;
}

}  // namespace nimbo::webgl1
