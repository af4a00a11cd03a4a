// The checks a shader source passes before the GL compiles it: GLSL ES 1.00 only, WebGL 1's
// limits, and the bounds that keep the preprocessor and the compilers' recursion finite.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/graphics/webgl/WebGLShaderChecks.h"

namespace {

using nimbo::webgl1::checkShaderSource;

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string kHead = "precision mediump float; uniform float a; uniform sampler2D s[4]; varying vec2 uv;\n";

std::string fragment(const std::string& expression, const std::string& defines = "") {
    return kHead + defines + "void main() { gl_FragColor = vec4(" + expression + "); }\n";
}

// Macros that double (or quadruple) what they are given, n levels deep.
std::string doubling(int levels) {
    std::string out = "#define A0 a\n";
    for (int i = 1; i <= levels; ++i)
        out += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + "\n";
    return out;
}

TEST(WebGLShaderChecksTest, OnlyWebGL1ShadersWithinTheLimitsPass) {
    struct Case {
        const char* what;
        std::string source;
        bool passes;
        const char* logPart;
    };
    const Case cases[] = {
        {"a plain shader", fragment("a"), true, ""},
        {"#version 100", "#version 100\n" + fragment("a"), true, ""},
        {"for loops with ++i and samplers indexed by them",
         kHead + "void main() { vec4 c = vec4(0.0); for (int i = 0; i < 4; ++i) c += texture2D(s[i], uv);"
                 " gl_FragColor = c; }",
         true, ""},
        {"macros that nest a few times", fragment("SQR(SQR(a)) + H(H(a))", "#define SQR(x) ((x)*(x))\n"
                                                                            "#define F(x) (x+x)\n#define H F\n"),
         true, ""},
        {"a long flat expression", fragment(repeat("a+", 1000) + "a"), true, ""},
        {"#version 300 es", "#version 300 es\nprecision mediump float; out vec4 c; void main() { c = vec4(1.0); }",
         false, "#version"},
        {"#version 310 es", "#version 310 es\nprecision mediump float; out vec4 c; void main() { c = vec4(1.0); }",
         false, "#version"},
        {"a 20,000-term expression", fragment(repeat("a+", 20000) + "a"), false, "too complex"},
        {"the same built by macros", fragment("A15", doubling(15)), false, "too complex"},
        {"macros that double 40 times", fragment("A40", doubling(40)), false, "262144 tokens"},
        {"a function-like macro nested 30 times",
         fragment(repeat("F(", 30) + "a" + repeat(")", 30), "#define F(x) x+x+x+x\n"), false, "262144 tokens"},
        {"nesting made by a macro that opens a call",
         fragment(repeat("G ", 30) + "a" + repeat(")", 30), "#define F(x) (x+x+x+x)\n#define G F(\n"), false,
         "262144 tokens"},
        {"brackets 300 deep", fragment(repeat("(", 300) + "a" + repeat(")", 300)), false, "nested"},
        {"an else-if chain of 300",
         kHead + "void main() { float x; " + repeat("if (a > 0.0) x = 1.0; else ", 300) +
             "x = 0.0; gl_FragColor = vec4(x); }",
         false, "if-else"},
        {"a while loop", kHead + "void main() { float x = 0.0; while (x < a) x += 1.0; gl_FragColor = vec4(x); }",
         false, "while"},
        {"a reserved name", kHead + "float webgl_x; void main() { gl_FragColor = vec4(a); }", false, "reserved"},
        {"an identifier of 300 characters", kHead + "float " + repeat("x", 300) + "; void main() {}", false,
         "longer than 256"},
        {"no main at all, in text the front end cannot parse", "precision mediump float; vec4 ;;; )", false,
         "ERROR"},
        {"more than 1 MiB", fragment("a") + "//" + repeat("x", 1 << 20), false, "1 MiB"},
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_EQ(checkShaderSource(GL_FRAGMENT_SHADER, c.source, log), c.passes) << c.what << "\n" << log;
        if (!c.passes) {
            EXPECT_NE(log.find(c.logPart), std::string::npos) << c.what << ": " << log;
        }
    }
    // A vertex shader is parsed as one: gl_FragColor is not there.
    std::string log;
    EXPECT_TRUE(checkShaderSource(GL_VERTEX_SHADER, "attribute vec4 p; void main() { gl_Position = p; }", log));
    EXPECT_FALSE(checkShaderSource(GL_VERTEX_SHADER, "void main() { gl_FragColor = vec4(1.0); }", log));
}

}  // namespace
