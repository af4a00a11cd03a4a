// The checks a shader source passes before the GL compiles it: GLSL ES 1.00 only, WebGL 1's
// limits, and the bounds that keep the preprocessor and the compilers' recursion finite.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Checks one shader of a table: it passes when `logPart` is empty, else it is refused with a
// log that holds `logPart`.
void expectChecked(GLenum type, const std::string& source, const char* logPart, const char* what,
                   const nimbo::webgl1::ShaderLimits& limits = {}) {
    std::string log;
    const bool passes = *logPart == '\0';
    EXPECT_EQ(checkShaderSource(type, source, limits, log), passes) << what << "\n" << log;
    if (!passes) {
        EXPECT_NE(log.find(logPart), std::string::npos) << what << ": " << log;
    }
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

// Functions each calling the one before twice, `depth` of them.
std::string callChain(int depth) {
    std::string out = kHead + "float f0(float x) { return x * 1.1 + a; }\n";
    for (int i = 1; i <= depth; ++i) {
        const std::string f = "f" + std::to_string(i), g = "f" + std::to_string(i - 1);
        out += "float " + f + "(float x) { return " + g + "(x) + " + g + "(x * 0.5); }\n";
    }
    return out + "void main() { gl_FragColor = vec4(f" + std::to_string(depth) + "(a)); }\n";
}

// Loops of two iterations nested `depth` deep around one statement.
std::string nestedLoops(int depth) {
    std::string out = kHead + "void main() { float s = 0.0;\n";
    for (int i = 0; i < depth; ++i) {
        const std::string v = "i" + std::to_string(i);
        out += "for (int " + v + " = 0; " + v + " < 2; " + v + "++) {\n";
    }
    return out + "s += a * s + 1.0;" + repeat("}", depth) + " gl_FragColor = vec4(s); }\n";
}

// A loop with the given header around a small body.
std::string loop(const std::string& header) {
    return kHead + "void main() { float s = 0.0; for (" + header +
           ") { s += a * s + 1.0; } gl_FragColor = vec4(s); }";
}

// A uniform of a structure that holds the one before, `levels` structures in all.
std::string nestedStructs(int levels) {
    std::string out = kHead + "struct S1 { float f; };\n";
    for (int i = 2; i <= levels; ++i)
        out += "struct S" + std::to_string(i) + " { S" + std::to_string(i - 1) + " a; S" +
               std::to_string(i - 1) + " b; };\n";
    return out + "uniform S" + std::to_string(levels) + " u; void main() { gl_FragColor = vec4(a); }\n";
}

// `count` uniforms of a type, `used` of them read.
std::string uniforms(const char* type, int count, int used, bool vertex = false) {
    std::string out = vertex ? "" : "precision mediump float;\n";
    for (int i = 0; i < count; ++i) out += std::string("uniform ") + type + " u" + std::to_string(i) + ";\n";
    out += "void main() { vec4 s = vec4(0.0);\n";
    for (int i = 0; i < used; ++i) out += "s += vec4(u" + std::to_string(i) + ");\n";
    return out + (vertex ? "gl_Position = s; }\n" : "gl_FragColor = s; }\n");
}

// An array declared with the declaration and read at an index the shader cannot know.
std::string array(const std::string& declaration) {
    return "precision mediump float; uniform int k;\n" + declaration +
           "\nvoid main() { a[k] = vec4(1.0); gl_FragColor = vec4(a[k + 1]); }\n";
}

// What every draw would run beyond any bound is refused before the GL sees it: calls inlined
// and loops run, as are structures nested past WebGL 1's depth, calls nested past a
// browser's, and uniforms and arrays past the context's vectors.
TEST(WebGLShaderChecksTest, ShadersThatWouldHoldTheGLAreRefusedBeforeIt) {
    struct Case {
        const char* what;
        GLenum type;
        std::string source;
        const char* logPart;  // "" when the shader passes
    };
    const GLenum F = GL_FRAGMENT_SHADER, V = GL_VERTEX_SHADER;
    const Case cases[] = {
        {"calls 8 deep, each calling twice", F, callChain(8), ""},
        {"calls 20 deep, each calling twice", F, callChain(20), "too costly to run"},
        {"calls 3000 deep, each calling twice", F, callChain(3000), "calls may be nested at most 256 deep"},
        {"loops of two nested 8 deep", F, nestedLoops(8), ""},
        {"loops of two nested 60 deep", F, nestedLoops(60), "too costly to run"},
        {"a loop of 1000 iterations", F, loop("int i = 0; i < 1000; i++"), ""},
        {"a loop of 100000 iterations", F, loop("int i = 0; i < 100000; i++"), "too costly to run"},
        {"the same counted down", F, loop("int i = 100000; i > 0; i -= 1"), "too costly to run"},
        {"the same with i <= 100000", F, loop("int i = 0; i <= 100000; ++i"), "too costly to run"},
        {"the same in small float steps", F, loop("float x = 0.0; x < 1.0; x += 0.00001"),
         "too costly to run"},
        {"a loop that never ends by its header", F, loop("int i = 0; i < 10; i--"), "too costly to run"},
        {"an endless loop of the allowed form", F, loop("int i = 0; i >= 0; i++"), "too costly to run"},
        {"the same with !=", F, loop("int i = 0; i != 7; i += 2"), "too costly to run"},
        {"the same with a float index", F, loop("float x = 0.0; x >= 0.0; x += 1.0"), "too costly to run"},
        {"a loop that runs once by ==", F, loop("int i = 3; i == 3; i++"), ""},
        {"loops inside a function called in a loop", F,
         kHead + "float g() { float s = 0.0; for (int i = 0; i < 1000; i++) s += a; return s; }\n"
                 "void main() { float s = 0.0; for (int j = 0; j < 1000; j++) s += g(); gl_FragColor = "
                 "vec4(s); }",
         "too costly to run"},
        {"two functions calling each other", F,
         kHead +
             "float f(float x);\nfloat g(float x) { return f(x); }\nfloat f(float x) { return g(x) + 1.0; }\n"
             "void main() { gl_FragColor = vec4(f(a)); }",
         "may not call itself"},
        {"a function calling itself, never called", F,
         kHead +
             "float f(float x) { return x > 0.0 ? f(x - 1.0) : x; }\nvoid main() { gl_FragColor = vec4(a); }",
         "may not call itself"},
        {"structures nested 4 deep", F, nestedStructs(4), ""},
        {"structures nested 5 deep", F, nestedStructs(5),
         "'S5' : structures may be nested at most 4 levels deep"},
        {"structures nested 200 deep", F, nestedStructs(200), "nested at most 4"},
        {"128 vec4 uniforms used", F, uniforms("vec4", 128, 128), ""},
        {"129 vec4 uniforms used", F, uniforms("vec4", 129, 129), "128 uniform vectors of a fragment shader"},
        {"2000 vec4 uniforms used", F, uniforms("vec4", 2000, 2000), "128 uniform vectors"},
        {"8000 float uniforms, one used", F, uniforms("float", 8000, 1), ""},
        {"2000 vec4 uniforms, one used", F, uniforms("vec4", 2000, 1), ""},
        {"512 float uniforms, four to a vector", F, uniforms("float", 512, 512), ""},
        {"a uniform array of 129 vectors", F,
         "precision mediump float; uniform vec4 u[129]; uniform int k; void main() { gl_FragColor = u[k]; }",
         "uniform vectors"},
        {"a uniform float array of 129, one vector an element", F,
         "precision mediump float; uniform float u[129]; uniform int k; void main() { gl_FragColor = "
         "vec4(u[k]); }",
         "uniform vectors"},
        {"a uniform of a billion vectors", F,
         "precision mediump float; uniform vec4 u[1000000000]; uniform int k; void main() { gl_FragColor = "
         "u[k]; }",
         "uniform vectors"},
        {"16 samplers and 128 vectors", F,
         "precision mediump float; uniform sampler2D s[16]; uniform vec4 u[127]; uniform int k;"
         " void main() { gl_FragColor = texture2D(s[0], u[k].xy); }",
         ""},
        {"17 samplers", F,
         "precision mediump float; struct T { sampler2D s; float f; }; uniform T t[17];"
         " void main() { gl_FragColor = texture2D(t[0].s, vec2(t[1].f)); }",
         "16 texture units of a fragment shader"},
        {"a hundred million samplers", F,
         "precision mediump float; uniform sampler2D s[100000000];"
         " void main() { gl_FragColor = texture2D(s[0], vec2(0.5)); }",
         "texture units"},
        {"256 vec4 uniforms in a vertex shader", V, uniforms("vec4", 256, 256, true), ""},
        {"257 vec4 uniforms in a vertex shader", V, uniforms("vec4", 257, 257, true),
         "256 uniform vectors of a vertex shader"},
        {"an array of 128 vectors", F, array("vec4 a[128];"), ""},
        {"an array of 2000 vectors", F, array("vec4 a[2000];"), "'a' : the arrays of a fragment shader"},
        {"arrays of 100 and 60 vectors, one used", F, array("vec4 a[100]; vec4 b[60];"), ""},
        {"arrays of 100 and 60 vectors, both used", F,
         "precision mediump float; uniform int k; vec4 a[100];\n"
         "void main() { vec4 b[60]; a[k] = vec4(1.0); b[k] = a[k]; gl_FragColor = b[k + 1]; }",
         "'b' : the arrays of a fragment shader may take at most 128 vectors"},
        {"an array of a billion floats, unused", F,
         "precision mediump float; float big[1000000000]; void main() { gl_FragColor = vec4(1.0); }", ""},
    };
    for (const Case& c : cases) expectChecked(c.type, c.source, c.logPart, c.what);
}

// The for loops of GLSL ES 1.00's Appendix A, which WebGL 1 takes: one int or float index
// declared in the header with a constant, compared with a constant, stepped by ++, --, +=
// or -= a constant other than 0, and left alone in the body. Every other loop is refused at
// the compile, before the GL sees it: it could run without end.
TEST(WebGLShaderChecksTest, OnlyLoopsOfTheFormWebGL1TakesPass) {
    struct Case {
        const char* what;
        std::string header;
        std::string body;
        const char* logPart;  // "" when the shader passes
    };
    const std::string step = "s += a * s + 1.0;";
    const Case cases[] = {
        {"i++", "int i = 0; i < 8; i++", step, ""},
        {"++i, <=", "int i = 0; i <= 8; ++i", step, ""},
        {"i--, >", "int i = 8; i > 0; i--", step, ""},
        {"--i, >=", "int i = 8; i >= 0; --i", step, ""},
        {"+= a constant expression, !=", "int i = 0; i != 12; i += 2 * 2", step, ""},
        {"-= a constant", "int i = 12; i > 0; i -= 3", step, ""},
        {"a float index", "float x = 0.0; x < 1.0; x += 0.125", step, ""},
        {"bounds from a #define and a constant", "int i = N; i < N + M; i++", step, ""},
        {"the index read in the body", "int i = 0; i < 4; i++", "s += float(i) * a;", ""},
        {"a uniform bound", "int i = 0; i < int(a); i++", step, "a loop's test must compare its index with a constant"},
        {"a test not on the index", "int i = 0; s < 4.0; i++", step, "a loop's test"},
        {"the bound first", "int i = 0; 8 > i; i++", step, "a loop's test"},
        {"a test of two conditions", "int i = 0; i < 8 && s < 4.0; i++", step, "a loop's test"},
        {"an empty init", "; s < 4.0; s += 1.0", step, "declare one int or float index"},
        {"an index declared before the loop", "k = 0; k < 8; k++", step, "declare one int or float index"},
        {"two indices", "int i = 0, j = 0; i < 8; i++", step, "declare one int or float index"},
        {"an index started at a uniform", "int i = int(a); i < 8; i++", step, "declare one int or float index"},
        {"a vector index", "vec2 v = vec2(0.0); v.x < 8.0; v.x += 1.0", step, "declare one int or float index"},
        {"no test", "int i = 0; ; i++", step, "a loop's test"},
        {"i = i + 1", "int i = 0; i < 8; i = i + 1", step, "step by ++, --, += or -= a constant"},
        {"*= 2", "int i = 1; i < 8; i *= 2", step, "step by ++, --, += or -= a constant"},
        {"a step of a uniform", "float x = 0.0; x < 8.0; x += a", step, "step by ++, --, += or -= a constant"},
        {"no step", "int i = 0; i < 8;", step, "step by ++, --, += or -= a constant"},
        {"a step of 0", "int i = 0; i < 8; i += 0", step, "may not step by 0"},
        {"a step of 0.0 down", "float x = 1.0; x > 0.0; x -= 0.0", step, "may not step by 0"},
        {"the index assigned in the body", "int i = 0; i < 8; i++", "i = 2;", "'i' : a loop's index may not be changed"},
        {"the index stepped in the body", "int i = 0; i < 8; i++", "i += 1;", "may not be changed"},
        {"the index incremented in the body", "int i = 0; i < 8; i++", "s += float(i++);", "may not be changed"},
        {"an outer index changed in an inner loop", "int i = 0; i < 8; i++",
         "for (int j = 0; j < 2; j++) { i--; }", "'i' : a loop's index may not be changed"},
        {"the index given to an inout parameter", "int i = 0; i < 8; i++", "bump(i);", "may not be changed"},
        {"the index given to an in parameter", "int i = 0; i < 8; i++", "s += look(i);", ""},
    };
    for (const Case& c : cases) {
        const std::string source = kHead + "#define N 2\nconst int M = 6;\nint k;\n"
                                           "void bump(inout int x) { x++; }\nfloat look(int x) { return float(x); }\n"
                                           "void main() { float s = 0.0; for (" +
                                   c.header + ") { " + c.body + " } gl_FragColor = vec4(s); }";
        expectChecked(GL_FRAGMENT_SHADER, source, c.logPart, c.what);
    }
}

// Code the GL compiles though no vertex or fragment runs it much (long chains of calls, code
// no one calls, long straight-line code, products of matrices) passes: what the GL makes of it
// is judged in the helper, as a browser compiles it. Calls nested past a browser's depth and
// thousands of global constants are still refused here.
TEST(WebGLShaderChecksTest, CodeTheGLCompilesButNeverRunsIsLeftToTheHelper) {
    auto chainOfCalls = [](int depth) {
        std::string out = kHead + "float f0(float x) { return x * 1.1 + a; }\n";
        for (int i = 1; i <= depth; ++i)
            out += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) + "(x) + 1.0; }\n";
        return out + "void main() { gl_FragColor = vec4(f" + std::to_string(depth) + "(a)); }\n";
    };
    auto unusedFunction = [](int statements) {
        return kHead + "float g(float x) { float s = x;" + repeat("s = s * x + 1.0;", statements) +
               " return s; }\nvoid main() { gl_FragColor = vec4(a); }";
    };
    auto constants = [](int n) {
        std::string out = kHead;
        for (int i = 0; i < n; ++i) out += "const float c" + std::to_string(i) + "=1.;";
        return out + "void main() { gl_FragColor = vec4(a); }";
    };
    auto straightLine = [](int statements, int operators) {
        return kHead + "void main() { float s = a;" + repeat("s = s" + repeat(" + a", operators) + ";", statements) +
               " gl_FragColor = vec4(s); }";
    };
    auto matrixProducts = [](int n) {
        return "precision mediump float; uniform mat4 m, q; void main() { mat4 s = m;" + repeat("s += m * q;", n) +
               " gl_FragColor = s[0]; }";
    };
    struct Case {
        const char* what;
        std::string source;
        const char* logPart;  // "" when the shader passes
    };
    const Case cases[] = {
        {"a chain of 250 calls", chainOfCalls(250), ""},
        {"a chain of 2000 calls", chainOfCalls(2000), "'f256' : calls may be nested at most 256 deep"},
        {"an unused function of 100 statements", unusedFunction(100), ""},
        {"an unused function of 2000 statements", unusedFunction(2000), ""},
        {"1000 unused constants", constants(1000), ""},
        {"30000 unused constants", constants(30000), "too many global declarations"},
        {"30 statements of 30 operators", straightLine(30, 30), ""},
        {"30 statements of 960 operators", straightLine(30, 960), ""},
        {"40 products of 4x4 matrices", matrixProducts(40), ""},
        {"400 products of 4x4 matrices", matrixProducts(400), ""},
    };
    for (const Case& c : cases) expectChecked(GL_FRAGMENT_SHADER, c.source, c.logPart, c.what);
}

// Macros are counted by what they make: a long shader that defines none is not refused for
// them (before, the source's own tokens counted too).
TEST(WebGLShaderChecksTest, AShaderWithoutMacrosIsNotRefusedForThem) {
    std::string body;
    for (int i = 0; i < 40000; ++i) body += "s=s*a+" + std::to_string(i % 10) + ".;";
    const std::string source = kHead + "void main(){float s=0.;" + body + "gl_FragColor=vec4(s);}";
    ASSERT_LT(source.size(), nimbo::webgl1::kMaxShaderSourceLength);
    std::string log;
    EXPECT_TRUE(checkShaderSource(GL_FRAGMENT_SHADER, source, log)) << log;
}

// What a fragment runs weighs what this GL makes of it: a texture read or a derivative is
// tens of operations, an index into a local array that it cannot know reads the whole array,
// and a read of a uniform array at an index it cannot know gathers each vector in code of its
// own. The same loop of plain operations passes.
TEST(WebGLShaderChecksTest, WhatAFragmentRunsIsWeighedAsTheGLRunsIt) {
    auto reads = [](const std::string& read, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += "c += " + read + "; ";
        return out;
    };
    auto main = [](const std::string& body) {
        return "#extension GL_OES_standard_derivatives : enable\n" + kHead +
               "uniform int k; uniform vec4 u[100];\nvoid main() { vec4 c = vec4(a);"
               " vec4 l[16]; for (int i = 0; i < 16; i++) l[i] = vec4(float(i)); " +
               body + " gl_FragColor = c; }\n";
    };
    // 1000 trips: a loop the GL does not unroll, which runs its body each time.
    auto trips = [](const std::string& body) { return "for (int i = 0; i < 1000; i++) { " + body + "}"; };
    struct Case {
        const char* what;
        std::string source;
        const char* logPart;  // "" when the shader passes
    };
    const Case cases[] = {
        {"a loop of 1000 trips of 20 sums", main(trips(reads("vec4(uv, uv) * a", 20))), ""},
        {"the same of 20 texture reads", main(trips(reads("texture2D(s[0], uv * a)", 20))), "too costly to run"},
        {"the same of 20 pairs of derivatives", main(trips(reads("dFdx(c) + dFdy(c)", 20))), "too costly to run"},
        {"the same of 20 reads of a local array at constant indices", main(trips(reads("l[3]", 20))), ""},
        {"the same at an index not known", main(trips(reads("l[k]", 20))), "too costly to run"},
        {"the same of 10 reads of a uniform array at constant indices", main(trips(reads("u[3]", 10))), ""},
        {"the same at an index not known", main(trips(reads("u[k]", 10))), "too costly to run"},
        {"30000 dependent texture reads in a loop",
         main("for (int i = 0; i < 30000; i++) { c = texture2D(s[0], c.xy); }"), "too costly to run"},
        {"a loop of 255 trips around a loop of 255 texture reads",
         main("for (int i = 0; i < 255; i++) { for (int j = 0; j < 255; j++) { c += texture2D(s[0], c.xy); } }"),
         "too costly to run"},
    };
    nimbo::webgl1::ShaderLimits limits;
    limits.standardDerivatives = true;
    for (const Case& c : cases) expectChecked(GL_FRAGMENT_SHADER, c.source, c.logPart, c.what, limits);
}

// The uniforms a shader uses fit the vectors the context offers, whatever they are: uniform
// structures of arrays in arrays of structures (192 vectors) and 224 separate vectors pass
// where the GL has 4096, and are refused where it has 128.
TEST(WebGLShaderChecksTest, UniformsFitTheVectorsTheContextOffers) {
    std::string separate = "precision mediump float;\n";
    for (int i = 0; i < 224; ++i) separate += "uniform vec4 w" + std::to_string(i) + ";\n";
    separate += "void main() { vec4 c = vec4(0.0);";
    for (int i = 0; i < 224; ++i) separate += " c += w" + std::to_string(i) + ";";
    separate += " gl_FragColor = c; }\n";
    const std::string nested =
        "precision mediump float; struct A { vec4 v[4]; }; struct B { A a[4]; }; uniform B b[12];\n"
        "void main() { vec4 c = vec4(0.0); for (int i = 0; i < 12; i++) for (int j = 0; j < 4; j++)"
        " for (int n = 0; n < 4; n++) c += b[i].a[j].v[n]; gl_FragColor = c; }\n";
    nimbo::webgl1::ShaderLimits large;
    large.fragmentUniformVectors = 4096;
    for (const std::string& source : {separate, nested}) {
        expectChecked(GL_FRAGMENT_SHADER, source, "", "4096 vectors", large);
        expectChecked(GL_FRAGMENT_SHADER, source, "do not fit in the 128 uniform vectors", "128 vectors");
    }
}

// The GL compiles the text the checks read, the source with its macros expanded: the least
// int divided by -1, which the GL's constant folding would compute in C and trap on, is
// rewritten in every form (constants, globals, locals, vectors, /=, fields of structures,
// calls of the shader's own functions), and the rewrite keeps constant expressions constant; a
// division whose rewrite would repeat an effect is refused.
TEST(WebGLShaderChecksTest, IntegerDivisionsReachTheGLRewritten) {
    const std::string head = "precision mediump float; uniform int u; uniform float f;\n";
    const std::string out = " gl_FragColor = vec4(float(c)); }\n";
    const std::string least = "const int m = -2147483647 - 1;\n";
    struct Case {
        const char* what;
        std::string source;
        bool rewritten;       // the GL's text holds the rewrite
        const char* logPart;  // "" when the shader passes
        GLenum type = GL_FRAGMENT_SHADER;
    };
    const Case cases[] = {
        {"a constant divided by -1",
         head + "const int m = -2147483647 - 1;\nvoid main() { int c = m / -1;" + out, true, ""},
        {"two constant globals",
         head + "const int m = -2147483647 - 1; const int d = -1;\nvoid main() { int c = m / d;" + out, true,
         ""},
        {"literals", head + "void main() { int c = (-2147483647 - 1) / -1;" + out, true, ""},
        {"locals", head + "void main() { bool b = true; int c = (b ? -2147483647 - 1 : 0) / -1;" + out, true,
         ""},
        {"an array size",
         head +
             "const int m = -2147483647 - 1;\nfloat a[m / -1 - 2147483647 + 5];\n"
             "void main() { int c = int(a[0]);" +
             out,
         true, ""},
        {"vectors",
         head + "void main() { ivec2 v = ivec2(-2147483647 - 1, 4) / ivec2(-1, 2); int c = v.x;" + out, true,
         ""},
        {"a vector by a scalar",
         head + "void main() { ivec3 v = ivec3(-2147483647 - 1) / -1; int c = v.y;" + out, true, ""},
        {"a constant vector by a constant",
         head +
             "const ivec2 k = ivec2(-2147483647 - 1);\n"
             "void main() { int c = (k / -1).x;" +
             out,
         true, ""},
        {"/=", head + "void main() { int c = -2147483647 - 1; c /= u - 1;" + out, true, ""},
        {"a division by a macro",
         head + "#define D -1\nvoid main() { int c = (u - 2147483647 - 1) / D;" + out, true, ""},
        {"floats are left alone",
         head + "const float k = 1.0 / 3.0;\nvoid main() { float c = f / k / vec2(2.0).x;" + out, false, ""},
        {"a divisor only the front end types",
         head +
             "struct S { int x; float y; }; uniform S s;\n"
             "void main() { int c = u / s.x;" +
             out,
         true, ""},
        {"a float divisor only the front end types",
         head +
             "struct S { int x; float y; }; uniform S s;\n"
             "void main() { float c = f / s.y;" +
             out,
         false, ""},
        {"a loop bound stays a constant",
         head +
             "const int N = 8;\nvoid main() { int c = 0;"
             " for (int i = 0; i < N / 2; i++) c += i;" +
             out,
         true, ""},
        {"a divisor with a step", head + "void main() { int k = u; int c = u / (k++);" + out, false,
         "side effects"},
        {"a field of a structure's constructor",
         head + "struct S { int x; };\n" + least + "void main() { int c = m / S(-1).x;" + out, true, ""},
        {"the same in a global",
         head + "struct S { int x; };\n" + least +
             "const int g = m / S(-1).x;\n"
             "void main() { int c = g;" +
             out,
         true, ""},
        {"fields of two constructors",
         head + "struct S { int a; int b; };\n" + least + "void main() { int c = S(m, -1).a / S(m, -1).b;" +
             out,
         true, ""},
        {"a field of a structure in a structure",
         head + "struct T { int x; }; struct S { float f; T t; };\n" + least +
             "void main() { int c = m / S(1.0, T(-1)).t.x;" + out,
         true, ""},
        {"a constant structure's field",
         head + "struct S { int x; };\n" + least +
             "const S s = S(-1);\n"
             "void main() { int c = m / s.x;" +
             out,
         true, ""},
        {"a float field of a structure's constructor",
         head + "struct S { int x; float y; };\nvoid main() { float c = f / S(1, 2.0).y;" + out, false, ""},
        {"the same in a vertex shader",
         "uniform int u; struct S { int x; };\n" + least +
             "void main() { int c = m / S(-1).x; gl_Position = vec4(float(c)); }\n",
         true, "", GL_VERTEX_SHADER},
        {"a function of the shader's own that only computes",
         head +
             "int one(int x) { return x; }\nint g() { return one(u); }\nvoid main() { int c = 7 / one(1) + u "
             "/ g();" +
             out,
         true, ""},
        {"a function that writes a global",
         head + "int n;\nint g() { n++; return n; }\nvoid main() { int c = u / g();" + out, false,
         "side effects"},
        {"a function that calls one that writes a global",
         head +
             "int n;\nint g() { n = u; return n; }\nint h() { return g(); }\nvoid main() { int c = u / h();" +
             out,
         false, "side effects"},
        {"a function with an out parameter",
         head + "int g(out int x) { x = u; return x; }\nvoid main() { int d; int c = u / g(d);" + out, false,
         "side effects"},
    };
    for (const Case& c : cases) {
        std::string log;
        nimbo::webgl1::ShaderSummary summary;
        const bool passes = *c.logPart == '\0';
        EXPECT_EQ(checkShaderSource(c.type, c.source, nimbo::webgl1::ShaderLimits(), log, &summary), passes)
            << c.what << "\n"
            << log;
        if (!passes) {
            EXPECT_NE(log.find(c.logPart), std::string::npos) << c.what << ": " << log;
            continue;
        }
        EXPECT_EQ(summary.glSource.find(") + 2 * ") != std::string::npos, c.rewritten) << c.what << "\n" << summary.glSource;
        EXPECT_EQ(summary.glSource.find("#define"), std::string::npos) << c.what;
        // The rewritten text is GLSL ES 1.00 the checks accept as it stands.
        EXPECT_TRUE(checkShaderSource(c.type, summary.glSource, log)) << c.what << "\n" << log;
    }
}

// The macro counter reads the source as the preprocessor does: a swizzle after a macro's
// name, the branch of a conditional taken, #undef in a group left out, a comment that runs
// over a #define's line end. Macros that double each other through each of these forms are
// refused before the preprocessor runs; the same forms with few macros pass.
TEST(WebGLShaderChecksTest, MacrosAreCountedByThePreprocessorsRules) {
    auto chain = [](const std::string& define, int levels) {
        std::string out;
        for (int i = 1; i <= levels; ++i) {
            std::string line = define;
            for (std::size_t at = line.find('$'); at != std::string::npos; at = line.find('$', at + 1))
                line.replace(at, 1, std::to_string(i));
            for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1))
                line.replace(at, 1, std::to_string(i - 1));
            out += line;
        }
        return out;
    };
    const std::string swizzle = chain("#define A$ vec4(A@.x+A@.y+A@.z)\n", 40);
    const std::string branches = chain("#ifdef NEVER\n#define A$ 1.0\n#else\n#define A$ (A@+A@)\n#endif\n", 40);
    const std::string undef = chain("#define A$ (A@+A@)\n", 40) + "#if 0\n#undef A40\n#define A40 a\n#endif\n";
    const std::string comment = chain("#define A$ (A@ /* a comment\n that ends here */ +A@)\n", 40);
    struct Case {
        const char* what;
        std::string source;
        const char* logPart;  // "" when the shader passes
    };
    const Case cases[] = {
        {"a swizzle after a macro", fragment("A40.x", "#define A0 vec4(a)\n" + swizzle), "262144 tokens"},
        {"the #else branch of an #ifdef", fragment("A40", "#define A0 a\n" + branches), "262144 tokens"},
        {"#undef in #if 0", fragment("A40", "#define A0 a\n" + undef), "262144 tokens"},
        {"a comment over a #define's line end", fragment("A40", "#define A0 a\n" + comment), "262144 tokens"},
        {"a swizzle after a macro, few levels", fragment("A4.x", "#define A0 vec4(a)\n" + chain("#define A$ vec4(A@.x+A@.y)\n", 4)),
         ""},
        {"#if with arithmetic and defined", fragment("B", "#define N 3\n#if defined(N) && N * 2 == 6 && !defined M\n"
                                                          "#define B a\n#else\n#define B undefined_name\n#endif\n"),
         ""},
        {"#elif", fragment("B", "#if 0\n#define B x\n#elif 1\n#define B a\n#else\n#define B y\n#endif\n"), ""},
    };
    for (const Case& c : cases) expectChecked(GL_FRAGMENT_SHADER, c.source, c.logPart, c.what);
}

// The macros the preprocessor defines before the source are counted as it defines them:
// GL_ES, GL_FRAGMENT_PRECISION_HIGH and an enabled extension's macro defined as 1, __VERSION__
// 100, __LINE__ and __FILE__ as #line sets them, no other extension's macro; lines that end
// with a carriage return alone, and control characters that are tokens. Macros that double
// each other 40 times in the group the preprocessor takes are refused before it runs; the
// same conditionals pick the groups a browser picks.
TEST(WebGLShaderChecksTest, PredefinedMacrosAreCountedAsThePreprocessorDefinesThem) {
    // Doubling macros (A40 makes 2^40 tokens) in the group the condition opens, a plain
    // definition in the other.
    auto doublingIn = [](const std::string& condition, const std::string& lineEnd = "\n") {
        std::string out = condition + lineEnd + "#define A0 a" + lineEnd;
        for (int i = 1; i <= 40; ++i)
            out += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" +
                   std::to_string(i - 1) + ")" + lineEnd;
        return out + "#else" + lineEnd + "#define A40 a" + lineEnd + "#endif" + lineEnd;
    };
    std::string controls = "#define A0 a\n";
    for (int i = 1; i <= 16; ++i)
        controls += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + " \f\f\f\f\f\f\f\f A" +
                    std::to_string(i - 1) + ")\n";
    controls += "#define A40 A16\n";
    struct Case {
        const char* what;
        std::string defines;
        const char* logPart;
        GLenum type = GL_FRAGMENT_SHADER;
        bool derivatives = false;
    };
    const Case cases[] = {
        {"#ifdef GL_ES", doublingIn("#ifdef GL_ES"), "262144 tokens"},
        {"#if __VERSION__ == 100", doublingIn("#if __VERSION__ == 100"), "262144 tokens"},
        {"#if GL_FRAGMENT_PRECISION_HIGH", doublingIn("#if GL_FRAGMENT_PRECISION_HIGH"), "262144 tokens"},
        {"#ifdef GL_FRAGMENT_PRECISION_HIGH in a vertex shader",
         doublingIn("#ifdef GL_FRAGMENT_PRECISION_HIGH"), "262144 tokens", GL_VERTEX_SHADER},
        {"#if defined(GL_OES_standard_derivatives), enabled",
         doublingIn("#if defined(GL_OES_standard_derivatives)"), "262144 tokens", GL_FRAGMENT_SHADER, true},
        {"#ifndef GL_OES_standard_derivatives, not enabled",
         doublingIn("#ifndef GL_OES_standard_derivatives"), "262144 tokens"},
        {"#ifndef of an extension WebGL does not offer", doublingIn("#ifndef GL_OES_texture_3D"),
         "262144 tokens"},
        {"#if __LINE__", doublingIn("#if __LINE__ == 2"), "262144 tokens"},
        {"#if __LINE__ after #line", "#line 100\n" + doublingIn("#if __LINE__ == 100 && __FILE__ == 0"),
         "262144 tokens"},
        {"#if __FILE__ after #line", "#line 7 3\n" + doublingIn("#if __FILE__ == 3"), "262144 tokens"},
        {"lines that end with a carriage return", doublingIn("#if 1", "\r"), "262144 tokens"},
        {"control characters in the macros", controls, "262144 tokens"},
        {"#version 300 es, whose __VERSION__ is 300",
         "#version 300 es\n" + doublingIn("#if __VERSION__ == 300"),
         "'#version' : WebGL 1 takes GLSL ES 1.00 shaders only"},
        {"__LINE__ in a directive over two lines", doublingIn("#if __LINE__ /* a comment\n */ == 2"),
         "'__LINE__' : in a directive that runs over several lines"},
    };
    for (const Case& c : cases) {
        nimbo::webgl1::ShaderLimits limits;
        limits.standardDerivatives = c.derivatives;
        const std::string body = c.type == GL_VERTEX_SHADER ? "void main() { gl_Position = vec4(A40); }\n"
                                                            : "void main() { gl_FragColor = vec4(A40); }\n";
        const std::string head =
            c.type == GL_VERTEX_SHADER ? "uniform float a;\n" : "precision mediump float; uniform float a;\n";
        const std::string source =
            c.defines.rfind("#version", 0) == 0 ? c.defines + head + body : head + c.defines + body;
        expectChecked(c.type, source, c.logPart, c.what, limits);
    }

    // The groups a browser takes, in a shader that passes.
    const std::string picks =
        "#extension GL_OES_standard_derivatives : enable\nprecision mediump float;\n"
        "#ifdef GL_ES\n#define R 1.0\n#endif\n"
        "#if __VERSION__ == 100 && GL_FRAGMENT_PRECISION_HIGH == 1\n#define G 1.0\n#endif\n"
        "#if defined(GL_OES_standard_derivatives) && !defined(GL_EXT_shader_texture_lod)\n#define B "
        "1.0\n#endif\n"
        "#ifdef GL_OES_texture_3D\n#define A 0.0\n#else\n#define A 1.0\n#endif\n"
        "#line 20\n#if __LINE__ == 20\n#define L 1.0\n#endif\n"
        "void main() { gl_FragColor = vec4(R, G, B, A) * L; }\n";
    nimbo::webgl1::ShaderLimits on;
    on.standardDerivatives = true;
    std::string log;
    nimbo::webgl1::ShaderSummary summary;
    ASSERT_TRUE(checkShaderSource(GL_FRAGMENT_SHADER, picks, on, log, &summary)) << log;
    std::string text = summary.glSource;
    std::erase(text, ' ');
    EXPECT_NE(text.find("vec4(1.0,1.0,1.0,1.0)*1.0"), std::string::npos) << summary.glSource;
}

// What the text checks bound is what the GL's compiler meets: chains of else-if nest, if-else
// statements side by side do not; the expanded length is that of the tokens the macros make,
// not of the spaces the preprocessor writes between them.
TEST(WebGLShaderChecksTest, SideBySideCodeIsNotTakenForNesting) {
    const std::string sideBySide =
        kHead + "void main() { float x = 0.0; " + repeat("if (a > 0.0) x = 1.0; else x = 2.0; ", 300) +
        repeat("if (a > 1.0) { x = 3.0; } else { x = 4.0; }\n", 300) + "gl_FragColor = vec4(x); }";
    const std::string emptyBlocks = kHead + "void main() {" + repeat("{}", 400000) + "gl_FragColor = vec4(a); }";
    ASSERT_GT(emptyBlocks.size(), 800000u);
    expectChecked(GL_FRAGMENT_SHADER, sideBySide, "", "300 if-else statements side by side, twice");
    expectChecked(GL_FRAGMENT_SHADER, emptyBlocks, "", "800 kB of empty blocks");
    // An else-if chain nests: still refused past 256.
    expectChecked(GL_FRAGMENT_SHADER,
                  kHead + "void main() { float x = 0.0; " + repeat("if (a > 0.0) x = 1.0; else if (a < 1.0) { x = 2.0; } else ", 200) +
                      "x = 0.0; gl_FragColor = vec4(x); }",
                  "if-else", "an else-if chain of 400 with blocks");
}

// A WebGL extension's macro is defined only once the page enabled the extension, as a browser
// defines it: a shader that tests for texture LOD takes its other branch (as an engine's
// tiling program does), and derivatives are there only when enabled.
TEST(WebGLShaderChecksTest, ExtensionMacrosFollowWhatThePageEnabled) {
    const std::string lod = "#version 100\n#ifdef GL_EXT_shader_texture_lod\n#extension GL_EXT_shader_texture_lod : enable\n"
                            "#endif\nprecision lowp float; uniform sampler2D s; varying vec2 uv;\nvoid main() {\n"
                            "#ifdef GL_EXT_shader_texture_lod\n gl_FragColor = texture2DLodEXT(s, uv, 0);\n#else\n"
                            " gl_FragColor = texture2D(s, uv);\n#endif\n}\n";
    const std::string derivatives = "#extension GL_OES_standard_derivatives : enable\nprecision mediump float;"
                                    " varying vec2 uv;\nvoid main() {\n#ifdef GL_OES_standard_derivatives\n"
                                    " gl_FragColor = vec4(dFdx(uv), 0.0, 1.0);\n#else\n gl_FragColor = vec4(0.0);\n#endif\n}\n";
    const std::string required = "#extension GL_OES_standard_derivatives : require\nprecision mediump float;"
                                 " varying vec2 uv; void main() { gl_FragColor = vec4(fwidth(uv), 0.0, 1.0); }\n";
    nimbo::webgl1::ShaderLimits off, on;
    on.standardDerivatives = true;
    std::string log;
    nimbo::webgl1::ShaderSummary summary;
    EXPECT_TRUE(checkShaderSource(GL_FRAGMENT_SHADER, lod, on, log, &summary)) << log;
    EXPECT_EQ(summary.glSource.find("texture2DLodEXT"), std::string::npos) << summary.glSource;
    EXPECT_TRUE(checkShaderSource(GL_FRAGMENT_SHADER, derivatives, off, log, &summary)) << log;
    EXPECT_EQ(summary.glSource.find("dFdx"), std::string::npos) << summary.glSource;
    EXPECT_TRUE(checkShaderSource(GL_FRAGMENT_SHADER, derivatives, on, log, &summary)) << log;
    EXPECT_NE(summary.glSource.find("dFdx"), std::string::npos) << summary.glSource;
    EXPECT_FALSE(checkShaderSource(GL_FRAGMENT_SHADER, required, off, log, &summary));
    EXPECT_TRUE(checkShaderSource(GL_FRAGMENT_SHADER, required, on, log, &summary)) << log;
}

}  // namespace

// The packing rules of GLSL ES 1.00 on 8 vectors: whole rows first, pairs from the top and
// then into the right half of the bottom rows, single components last in the column they
// fill best; an array is never split.
TEST(WebGLShaderPackingTest, VariablesPackAsTheRulesLayThemOut) {
    using nimbo::webgl1::PackedVariable;
    const PackedVariable vec4{4, 1, 1}, vec3{3, 1, 1}, vec2{2, 1, 1}, flt{1, 1, 1}, mat4{4, 4, 1},
        mat3{3, 3, 1}, mat2{4, 2, 1};
    auto times = [](PackedVariable v, long n) {
        v.elements *= n;
        return v;
    };
    struct Case {
        const char* what;
        std::vector<PackedVariable> variables;
        bool fits;
    };
    const Case cases[] = {
        {"nothing", {}, true},
        {"8 vec4", std::vector<PackedVariable>(8, vec4), true},
        {"9 vec4", std::vector<PackedVariable>(9, vec4), false},
        {"16 vec2, the last 8 in the right halves", std::vector<PackedVariable>(16, vec2), true},
        {"17 vec2", std::vector<PackedVariable>(17, vec2), false},
        {"32 floats", std::vector<PackedVariable>(32, flt), true},
        {"33 floats", std::vector<PackedVariable>(33, flt), false},
        {"float[8]", {times(flt, 8)}, true},
        {"float[9]: an array is not split", {times(flt, 9)}, false},
        {"8 vec3 and 8 floats beside them",
         [&] {
             std::vector<PackedVariable> v(8, vec3);
             v.insert(v.end(), 8, flt);
             return v;
         }(),
         true},
        {"8 vec3 and a vec2: no right half is free",
         [&] {
             std::vector<PackedVariable> v(8, vec3);
             v.push_back(vec2);
             return v;
         }(),
         false},
        {"6 vec4 and 4 vec2",
         [&] {
             std::vector<PackedVariable> v(6, vec4);
             v.insert(v.end(), 4, vec2);
             return v;
         }(),
         true},
        {"6 vec4, 4 vec2 and a float",
         [&] {
             std::vector<PackedVariable> v(6, vec4);
             v.insert(v.end(), 4, vec2);
             v.push_back(flt);
             return v;
         }(),
         false},
        {"7 vec4, a vec3 and a vec2: no right half is free",
         {vec4, vec4, vec4, vec4, vec4, vec4, vec4, vec2, vec3},
         false},
        {"two mat4", {mat4, mat4}, true},
        {"two mat4 and a float", {mat4, mat4, flt}, false},
        {"four mat2 take whole rows", {mat2, mat2, mat2, mat2}, true},
        {"four mat2 and a float", {mat2, mat2, mat2, mat2, flt}, false},
        {"a mat3, 5 vec3 and 8 floats",
         [&] {
             std::vector<PackedVariable> v{mat3};
             v.insert(v.end(), 5, vec3);
             v.insert(v.end(), 8, flt);
             return v;
         }(),
         true},
        {"4 vec3, float[8] in the free column and three float[4] under the vectors",
         {vec3, vec3, vec3, vec3, times(flt, 4), times(flt, 8), times(flt, 4), times(flt, 4)},
         true},
        {"a billion elements", {times(vec4, 1000000000)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(nimbo::webgl1::fitsPacking(c.variables, 8), c.fits) << c.what;
}
