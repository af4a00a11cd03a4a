#include "runtime/graphics/webgl/WebGLShaderChecks.h"

#include <GLES2/gl2.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/graphics/webgl/WebGLShaderTree.h"

namespace nimbo::webgl1 {

namespace {

void fail(std::string& log, const std::string& reason) { log += "ERROR: 0:0: " + reason + "\n"; }

// The source length limit as the messages say it, in whole MiB.
static_assert(kMaxShaderSourceLength % (std::size_t{1} << 20) == 0);
std::string sourceLimitText() { return std::to_string(kMaxShaderSourceLength >> 20) + " MiB"; }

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

// The source with its comments turned into spaces (new lines kept), as the preprocessor sees it.
std::string withoutComments(const std::string& source) {
    std::string out = source;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '/' && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (out[i] == '/' && out[i + 1] == '*') {
            std::size_t end = out.find("*/", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
            for (; i < end; ++i)
                if (out[i] != '\n') out[i] = ' ';
            --i;
        }
    }
    return out;
}

// The tokens of a line of text: identifiers, numbers and single punctuation characters.
std::vector<std::string> tokensOf(const std::string& line) {
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (isIdentifierPart(c) || c == '.') {
            std::size_t start = i;
            while (i < line.size() && (isIdentifierPart(line[i]) || line[i] == '.')) ++i;
            tokens.push_back(line.substr(start, i - start));
        } else {
            tokens.emplace_back(1, c);
            ++i;
        }
    }
    return tokens;
}

// Counts the tokens the preprocessor's macro expansion makes from a source, without keeping
// them, and stops at a budget: a few lines of macros that double each other expand to
// billions of tokens, which would hold the preprocessor (the front end's and the GL's) for
// good. The source's own tokens are not counted: its length is bounded apart. The
// expansion is the usual one (a macro's tokens replace its name and are scanned again with
// what follows, a macro is not expanded inside itself, arguments are substituted and scanned
// with the result), so what it counts is what the preprocessor would make.
class ExpansionCounter {
public:
    explicit ExpansionCounter(std::size_t budget) : budget_(budget) {}

    // False once the expansion passes the budget.
    bool run(const std::string& source) {
        std::string text = withoutComments(source);
        std::vector<std::string> pending;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            std::size_t first = line.find_first_not_of(" \t\r\f\v");
            if (first != std::string::npos && line[first] == '#') {
                if (!expand(pending)) return false;
                pending.clear();
                directive(line.substr(first + 1));
                continue;
            }
            for (std::string& t : tokensOf(line)) pending.push_back(std::move(t));
        }
        return expand(pending);
    }

private:
    struct Macro {
        bool function = false;
        std::vector<std::string> params;
        std::vector<std::string> body;
    };
    struct Token {
        std::string text;
        std::vector<const Macro*> hidden;  // the macros this token came out of
    };

    void directive(const std::string& text) {
        std::size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t wordEnd = i;
        while (wordEnd < text.size() && isIdentifierPart(text[wordEnd])) ++wordEnd;
        const std::string word = text.substr(i, wordEnd - i);
        if (word != "define" && word != "undef") return;
        i = wordEnd;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && isIdentifierPart(text[nameEnd])) ++nameEnd;
        const std::string name = text.substr(i, nameEnd - i);
        if (name.empty()) return;
        if (word == "undef") {
            macros_.erase(name);
            return;
        }
        auto macro = std::make_unique<Macro>();
        std::size_t bodyStart = nameEnd;
        if (nameEnd < text.size() && text[nameEnd] == '(') {
            macro->function = true;
            std::size_t close = text.find(')', nameEnd);
            if (close == std::string::npos) close = text.size();
            for (const std::string& t : tokensOf(text.substr(nameEnd + 1, close - nameEnd - 1)))
                if (t != ",") macro->params.push_back(t);
            bodyStart = close + 1;
        }
        if (bodyStart < text.size()) macro->body = tokensOf(text.substr(bodyStart));
        macros_[name] = std::move(macro);
    }

    static bool hides(const Token& t, const Macro* m) {
        for (const Macro* h : t.hidden)
            if (h == m) return true;
        return false;
    }

    bool expand(const std::vector<std::string>& text) {
        std::deque<Token> work;
        for (const std::string& t : text) work.push_back(Token{t, {}});
        return expand(work, nullptr);
    }

    // Expands the tokens, counting every token made, into `out` when given (an argument is
    // expanded on its own before it is substituted); false past the budget.
    bool expand(std::deque<Token>& work, std::vector<Token>* out) {
        while (!work.empty()) {
            Token token = std::move(work.front());
            work.pop_front();
            auto found = macros_.find(token.text);
            const Macro* m = found == macros_.end() ? nullptr : found->second.get();
            if (!m || hides(token, m) || (m->function && (work.empty() || work.front().text != "("))) {
                // A token passed on as it is: counted when a macro made it, not again.
                if (out) out->push_back(std::move(token));
                continue;
            }
            std::vector<std::vector<Token>> args;
            if (m->function) {
                work.pop_front();  // (
                std::vector<std::deque<Token>> raw(1);
                for (int depth = 1; !work.empty();) {
                    Token t = std::move(work.front());
                    work.pop_front();
                    if (t.text == "(") ++depth;
                    if (t.text == ")" && --depth == 0) break;
                    if (t.text == "," && depth == 1) {
                        raw.emplace_back();
                        continue;
                    }
                    raw.back().push_back(std::move(t));
                }
                for (std::deque<Token>& arg : raw) {
                    args.emplace_back();
                    if (!expand(arg, &args.back())) return false;
                }
            }
            std::vector<Token> result;
            for (const std::string& b : m->body) {
                std::size_t k = 0;
                while (k < m->params.size() && m->params[k] != b) ++k;
                if (m->function && k < m->params.size()) {
                    if (k < args.size()) result.insert(result.end(), args[k].begin(), args[k].end());
                } else {
                    result.push_back(Token{b, token.hidden});
                }
                if (result.size() > budget_) return false;
            }
            for (Token& t : result) t.hidden.push_back(m);
            made_ += result.size();
            if (made_ > budget_) return false;
            work.insert(work.begin(), std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
        }
        return true;
    }

    std::size_t budget_;
    std::size_t made_ = 0;
    std::unordered_map<std::string, std::unique_ptr<Macro>> macros_;
};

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
    // What the declarations outside every block cost the GL's compiler: each declared name (a
    // bound: each comma and semicolon there) 16, or 1 for a uniform, attribute or varying,
    // which it keeps far more cheaply than constants and variables.
    int globals = 0;
    bool interfaceDeclaration = false;  // the global statement so far is one of those
    bool statementStart = true;         // no token yet in the global statement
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
                fail(log, "a token is longer than " + std::to_string(kMaxTokenLength) + " characters");
                return false;
            }
            if (statementStart && blocks.size() == 1) {
                interfaceDeclaration = token == "uniform" || token == "attribute" || token == "varying" ||
                                       token == "precision";
            }
            statementStart = false;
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
            if (blocks.size() == 1) statementStart = true;
            ++i;
        } else if (c == ';' || (c == ',' && parens == 0 && blocks.size() == 1)) {
            if (parens == 0 && blocks.size() == 1) {
                globals += interfaceDeclaration ? 1 : 16;
                if (globals > kMaxGlobalDeclarations * 16) {
                    fail(log, "too many global declarations (more than " + std::to_string(kMaxGlobalDeclarations) +
                                  " constants and variables)");
                    return false;
                }
                if (c == ';') statementStart = true;
            }
            // The semicolons of a for loop's header stay in its statement.
            if (c == ';' && parens == 0) statement = 0;
            if (c == ',') ++statement;
            ++i;
        } else {
            if (c == '(' || c == '[') ++parens;
            if ((c == ')' || c == ']') && parens > 0) --parens;
            if (c != ')' && c != ']') ++statement;
            ++i;
        }
        if (statement > kMaxStatementComplexity) {
            fail(log, "an expression is too complex (more than " + std::to_string(kMaxStatementComplexity) +
                      " operators in one statement)");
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
// The front end's own check of for loops is stricter than theirs (it refuses "++i"): the
// tree checks (WebGLShaderTree.cpp) hold for loops to their form; indexing is left to the GL.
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

bool checkShaderSource(GLenum type, const std::string& source, const ShaderLimits& limits, std::string& log,
                       ShaderSummary* summary) {
    log.clear();
    if (summary) summary->varyings.clear();
    if (type != GL_VERTEX_SHADER && type != GL_FRAGMENT_SHADER) {
        fail(log, "not a vertex or fragment shader");
        return false;
    }
    if (source.size() > kMaxShaderSourceLength) {
        fail(log, "the source is longer than " + sourceLimitText());
        return false;
    }
    if (bracketNesting(source) > kMaxShaderNesting) {
        fail(log, "brackets are nested more than " + std::to_string(kMaxShaderNesting) + " levels deep");
        return false;
    }
    if (!ExpansionCounter(kMaxExpandedTokens).run(source)) {
        fail(log, "macros expand to more than " + std::to_string(kMaxExpandedTokens) + " tokens");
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
            fail(log, "the source is longer than " + sourceLimitText() + " once its macros are expanded");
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
    return checkShaderTree(*tree, stage == EShLangVertex, limits, log, summary);
}

bool checkProgramVaryings(const ShaderSummary& vertex, const ShaderSummary& fragment,
                          const ShaderLimits& limits, std::string& log) {
    log.clear();
    const std::string room =
        " do not fit in the " + std::to_string(limits.varyingVectors) + " varying vectors\n";
    if (!fitsPacking(vertex.varyings, limits.varyingVectors))
        log += "ERROR: the varyings the vertex shader writes" + room;
    if (!fitsPacking(fragment.varyings, limits.varyingVectors))
        log += "ERROR: the varyings the fragment shader reads" + room;
    return log.empty();
}

}  // namespace nimbo::webgl1
