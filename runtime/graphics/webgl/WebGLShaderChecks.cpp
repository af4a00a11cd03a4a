#include "runtime/graphics/webgl/WebGLShaderChecks.h"

#include <GLES2/gl2.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/graphics/webgl/WebGLShaderRewrite.h"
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
            while (i < source.size() && source[i] != '\n' && source[i] != '\r') ++i;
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

// A line of text as the preprocessor reads it, by the lines of the source (counted from 1 by
// their line feeds, as the preprocessor counts them) where it starts and where it ends.
struct LineSpan {
    long first = 1;
    long last = 1;
};

// The source as the preprocessor reads its lines: a line ends at a line feed, a carriage
// return or both; a comment is one space (a comment that runs over the end of a line does not
// end the line: a directive goes on after it), and a backslash at the end of a line joins the
// next one to it. The lines of the result end with line feeds; `spans`, when given, receives
// where each lies in the source.
std::string withoutComments(const std::string& source, std::vector<LineSpan>* spans = nullptr) {
    std::string out;
    out.reserve(source.size());
    long line = 1;
    LineSpan span;
    if (spans) spans->clear();
    auto isBreak = [&](std::size_t at) {
        return at < source.size() && (source[at] == '\n' || source[at] == '\r');
    };
    // The length of the line break at `at`: 2 for a carriage return and a line feed.
    auto breakLength = [&](std::size_t at) -> std::size_t {
        return source[at] == '\r' && at + 1 < source.size() && source[at + 1] == '\n' ? 2 : 1;
    };
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i + 1 < source.size() && !isBreak(i + 1)) ++i;
            out += ' ';
        } else if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            const std::size_t end = source.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? source.size() : end;
            line += std::count(source.begin() + static_cast<std::ptrdiff_t>(i),
                               source.begin() + static_cast<std::ptrdiff_t>(stop), '\n');
            i = end == std::string::npos ? source.size() : end + 1;
            out += ' ';
        } else if (source[i] == '\\' && isBreak(i + 1)) {
            const std::size_t length = breakLength(i + 1);
            if (source[i + length] == '\n') ++line;
            i += length;
        } else if (isBreak(i)) {
            const std::size_t length = breakLength(i);
            span.last = line;
            if (spans) spans->push_back(span);
            if (source[i + length - 1] == '\n') ++line;
            span.first = line;
            i += length - 1;
            out += '\n';
        } else {
            out += source[i];
        }
    }
    span.last = line;
    if (spans) spans->push_back(span);
    return out;
}

// The tokens of a line of text as the preprocessor reads them: identifiers, numbers (a
// digit, or a dot before one, and what follows of letters, digits, dots and exponent signs)
// and single other characters, apart by spaces and tabs. A dot after a name is a token of
// its own: in `A.x` the macro A is expanded.
std::vector<std::string> tokensOf(const std::string& line) {
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        const bool digit = std::isdigit(static_cast<unsigned char>(c));
        if (c == ' ' || c == '\t') {  // any other control character is a token of its own
            ++i;
        } else if (digit || (c == '.' && i + 1 < line.size() &&
                             std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            const std::size_t start = i;
            while (i < line.size() && (isIdentifierPart(line[i]) || line[i] == '.' ||
                                       ((line[i] == '+' || line[i] == '-') && (line[i - 1] == 'e' || line[i - 1] == 'E'))))
                ++i;
            tokens.push_back(line.substr(start, i - start));
        } else if (isIdentifierStart(c)) {
            const std::size_t start = i;
            while (i < line.size() && isIdentifierPart(line[i])) ++i;
            tokens.push_back(line.substr(start, i - start));
        } else {
            tokens.emplace_back(1, c);
            ++i;
        }
    }
    return tokens;
}

// The value of a #if expression once its macros are expanded: integer arithmetic of 32 bits
// as the preprocessor's, names not defined as macros worth 0. False when the tokens are no
// such expression.
class ConditionValue {
public:
    explicit ConditionValue(const std::vector<std::string>& tokens) : t_(tokens) {}

    bool evaluate(std::int32_t& value) { return next(value) && done(); }

    // The next expression of the tokens (a #line directive holds two); false when there is
    // none.
    bool next(std::int32_t& value) { return binary(0, value); }
    bool done() const { return at_ == t_.size(); }

private:
    // The binary operators by precedence, loosest first.
    static constexpr const char* kLevels[][4] = {{"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="},
                                                 {"<=", ">=", "<", ">"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};

    // The operator of `level` at the current token, if one: two-character operators are read
    // from two one-character tokens.
    const char* operatorAt(std::size_t level) const {
        for (const char* op : kLevels[level]) {
            if (!op) break;
            const std::size_t n = std::strlen(op);
            if (at_ + n > t_.size()) continue;
            bool matches = true;
            for (std::size_t k = 0; k < n && matches; ++k) matches = t_[at_ + k].size() == 1 && t_[at_ + k][0] == op[k];
            // "<" is not the start of "<<" or "<=", "&" not of "&&", and so on.
            if (matches && n == 1 && at_ + 1 < t_.size() && t_[at_ + 1].size() == 1 &&
                std::strchr("|&<>=", t_[at_ + 1][0]) && std::strchr("|&<>", op[0])) {
                const char next = t_[at_ + 1][0];
                if (next == op[0] || next == '=') matches = false;
            }
            if (matches) return op;
        }
        return nullptr;
    }

    bool binary(std::size_t level, std::int32_t& value) {
        if (level == std::size(kLevels)) return unary(value);
        if (!binary(level + 1, value)) return false;
        while (const char* op = operatorAt(level)) {
            at_ += std::strlen(op);
            std::int32_t right = 0;
            if (!binary(level + 1, right)) return false;
            const auto a = static_cast<std::uint32_t>(value), b = static_cast<std::uint32_t>(right);
            const std::string o = op;
            if ((o == "/" || o == "%") && (right == 0 || (right == -1 && value == INT32_MIN))) return false;
            if (o == "||") value = value || right;
            else if (o == "&&") value = value && right;
            else if (o == "|") value = static_cast<std::int32_t>(a | b);
            else if (o == "^") value = static_cast<std::int32_t>(a ^ b);
            else if (o == "&") value = static_cast<std::int32_t>(a & b);
            else if (o == "==") value = value == right;
            else if (o == "!=") value = value != right;
            else if (o == "<=") value = value <= right;
            else if (o == ">=") value = value >= right;
            else if (o == "<") value = value < right;
            else if (o == ">") value = value > right;
            else if (o == "<<") value = static_cast<std::int32_t>(a << (b & 31));
            else if (o == ">>") value = value >> (b & 31);
            else if (o == "+") value = static_cast<std::int32_t>(a + b);
            else if (o == "-") value = static_cast<std::int32_t>(a - b);
            else if (o == "*") value = static_cast<std::int32_t>(a * b);
            else if (o == "/") value = value / right;
            else value = value % right;
        }
        return true;
    }

    // A primary with its prefix operators, which are applied without recursion (a line can
    // hold thousands of them); brackets nest at most kMaxShaderNesting deep.
    bool unary(std::int32_t& value) {
        const std::size_t first = at_;
        while (at_ < t_.size() && (t_[at_] == "+" || t_[at_] == "-" || t_[at_] == "!" || t_[at_] == "~")) ++at_;
        const std::size_t prefixEnd = at_;
        if (!primary(value)) return false;
        for (std::size_t k = prefixEnd; k-- > first;) {
            const auto a = static_cast<std::uint32_t>(value);
            const std::string& t = t_[k];
            value = t == "+" ? value : t == "-" ? static_cast<std::int32_t>(0u - a) : t == "!" ? !value
                                                                                          : static_cast<std::int32_t>(~a);
        }
        return true;
    }

    bool primary(std::int32_t& value) {
        if (at_ >= t_.size()) return false;
        const std::string& t = t_[at_++];
        if (t == "(") {
            if (++depth_ > kMaxShaderNesting) return false;
            if (!binary(0, value) || at_ >= t_.size() || t_[at_] != ")") return false;
            --depth_;
            ++at_;
            return true;
        }
        if (isIdentifierStart(t[0])) {
            value = 0;
            return true;
        }
        if (!std::isdigit(static_cast<unsigned char>(t[0]))) return false;
        errno = 0;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(t.c_str(), &end, 0);
        if (errno != 0 || (*end != '\0' && std::strcmp(end, "u") != 0 && std::strcmp(end, "U") != 0)) return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
        return true;
    }

    const std::vector<std::string>& t_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

// Counts the tokens the preprocessor's macro expansion makes from a source, without keeping
// them, and stops at a budget: a few lines of macros that double each other expand to
// billions of tokens, which would hold the preprocessor (the front end's and the GL's) for
// good. The source's own tokens are not counted: its length is bounded apart. The
// expansion is the usual one (a macro's tokens replace its name and are scanned again with
// what follows, a macro is not expanded inside itself, arguments are substituted and scanned
// with the result), so what it counts is what the preprocessor would make. The macros the
// preprocessor defines before the source are defined here too: the names given, each 1, and
// __VERSION__ (100), __LINE__ (the line, as #line sets it) and __FILE__ (the source string, 0
// unless #line sets it), which are expanded but not defined for #ifdef and defined(), as the
// front end's preprocessor has them.
class ExpansionCounter {
public:
    ExpansionCounter(std::size_t budget, const std::vector<std::string>& predefined) : budget_(budget) {
        for (const std::string& name : predefined) {
            auto macro = std::make_unique<Macro>();
            macro->body = {"1"};
            macros_[name] = std::move(macro);
        }
    }

    // False once the expansion passes the budget, or at a #if whose expression it cannot
    // evaluate (the preprocessor refuses those too), with the reason in `reason()`. Lines in a
    // group that a conditional leaves out are skipped, their #define and #undef too.
    bool run(const std::string& source) {
        std::vector<LineSpan> spans;
        const std::string text = withoutComments(source, &spans);
        std::vector<std::string> pending;
        std::size_t start = 0;
        for (std::size_t k = 0; k < spans.size(); ++k) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] == '#') {
                if (!expand(pending)) return false;
                pending.clear();
                span_ = spans[k];
                if (!directive(line.substr(first + 1),
                               k + 1 < spans.size() ? spans[k + 1].first : span_.last + 1))
                    return false;
                continue;
            }
            if (!active()) continue;
            for (std::string& t : tokensOf(line)) pending.push_back(std::move(t));
        }
        return expand(pending);
    }

    const std::string& reason() const { return reason_; }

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

    // One group of a conditional: whether the groups around it are read, whether one of its
    // branches was taken, whether the current one is.
    struct Group {
        bool outer = true;
        bool taken = false;
        bool active = true;
    };
    bool active() const { return groups_.empty() || groups_.back().active; }

    // The value of the condition of a #if or #elif: `defined` read first, then macros
    // expanded; false when it cannot be evaluated or its expansion passes the budget.
    bool condition(const std::vector<std::string>& raw, bool& value) {
        std::deque<Token> work;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == "defined") {
                const bool bracket = k + 1 < raw.size() && raw[k + 1] == "(";
                const std::size_t name = k + (bracket ? 2 : 1);
                if (name >= raw.size() || (bracket && (name + 1 >= raw.size() || raw[name + 1] != ")"))) return false;
                work.push_back(Token{macros_.count(raw[name]) ? "1" : "0", {}});
                k = name + (bracket ? 1 : 0);
            } else {
                work.push_back(Token{raw[k], {}});
            }
        }
        std::vector<std::string> tokens;
        if (!expandExpression(work, tokens)) return false;
        std::int32_t result = 0;
        if (!ConditionValue(tokens).evaluate(result)) return false;
        value = result != 0;
        return true;
    }

    // The tokens of a directive's expression with its macros expanded; false past the budget,
    // or where __LINE__ is expanded in a directive that runs over several lines of the source
    // (a comment in it spans lines): its value there is not followed.
    bool expandExpression(std::deque<Token>& work, std::vector<std::string>& tokens) {
        std::vector<Token> expanded;
        inExpression_ = true;
        const bool expandedAll = expand(work, &expanded);
        inExpression_ = false;
        if (!expandedAll) return false;
        for (Token& t : expanded) tokens.push_back(std::move(t.text));
        return true;
    }

    // `#line line [source]`: the next line of the source is numbered `line` and the source
    // string is `source`.
    bool lineDirective(const std::vector<std::string>& raw, long nextLine) {
        std::deque<Token> work;
        for (const std::string& t : raw) work.push_back(Token{t, {}});
        std::vector<std::string> tokens;
        if (!expandExpression(work, tokens)) return false;
        ConditionValue value(tokens);
        std::int32_t line = 0, file = file_;
        if (!value.next(line) || (!value.done() && (!value.next(file) || !value.done()))) {
            reason_ = "'#line' : the line cannot be evaluated";
            return false;
        }
        lineShift_ = line - nextLine;
        file_ = file;
        return true;
    }

    // The preprocessor's own macros that take no definition: their value, as a token.
    bool builtInValue(const std::string& name, std::string& value) {
        if (name == "__VERSION__") {
            value = "100";
        } else if (name == "__FILE__") {
            value = std::to_string(file_);
        } else if (name == "__LINE__") {
            if (inExpression_ && span_.first != span_.last) {
                reason_ = "'__LINE__' : in a directive that runs over several lines";
                lineUnknown_ = true;
            }
            value = std::to_string(span_.first + lineShift_);
        } else {
            return false;
        }
        return true;
    }

    // Reads a directive, the line after it starting at the source's line `nextLine`; false
    // where a conditional or #line cannot be evaluated, the expansion of its expression passes
    // the budget, or a #version names another language than GLSL ES 1.00 (the preprocessor
    // would define other macros for it).
    bool directive(const std::string& text, long nextLine) {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t wordEnd = i;
        while (wordEnd < text.size() && isIdentifierPart(text[wordEnd])) ++wordEnd;
        const std::string word = text.substr(i, wordEnd - i);
        const std::vector<std::string> rest = tokensOf(text.substr(wordEnd));
        if (word == "version" && (rest.size() != 1 || rest[0] != "100")) {
            reason_ = "'#version' : WebGL 1 takes GLSL ES 1.00 shaders only (#version 100)";
            return false;
        }
        if (word == "if" || word == "ifdef" || word == "ifndef") {
            Group group;
            group.outer = active();
            bool value = false;
            if (group.outer) {
                if (word == "if") {
                    if (!condition(rest, value)) return false;
                } else {
                    value = !rest.empty() && macros_.count(rest[0]) != 0;
                    if (word == "ifndef") value = !value;
                }
            }
            group.active = group.taken = group.outer && value;
            groups_.push_back(group);
            return true;
        }
        if (word == "elif" || word == "else") {
            if (groups_.empty()) return true;  // the preprocessor refuses it
            Group& group = groups_.back();
            bool value = word == "else";
            if (group.outer && !group.taken && !value && !condition(rest, value)) return false;
            group.active = group.outer && !group.taken && value;
            group.taken = group.taken || group.active;
            return true;
        }
        if (word == "endif") {
            if (!groups_.empty()) groups_.pop_back();
            return true;
        }
        if (!active()) return true;
        if (word == "line") return lineDirective(rest, nextLine);
        if (word != "define" && word != "undef") return true;
        i = wordEnd;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && isIdentifierPart(text[nameEnd])) ++nameEnd;
        const std::string name = text.substr(i, nameEnd - i);
        if (name.empty()) return true;
        if (word == "undef") {
            macros_.erase(name);
            return true;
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
        return true;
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
            if (std::string value; !m && builtInValue(token.text, value)) {
                if (lineUnknown_) return false;
                if (++made_ > budget_) return false;
                if (out) out->push_back(Token{std::move(value), {}});
                continue;
            }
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
    std::vector<Group> groups_;
    LineSpan span_;              // where the directive being read lies
    long lineShift_ = 0;         // what #line added to the source's line numbers
    std::int32_t file_ = 0;      // the source string, as #line sets it
    bool inExpression_ = false;  // expanding a directive's expression
    bool lineUnknown_ = false;
    std::string reason_ = "macros expand to more than " + std::to_string(kMaxExpandedTokens) + " tokens";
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
    char previous = 0;                  // the last token: 'w' for a word or number, else its character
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
            if (!identifier) {
                previous = 'w';
                continue;
            }
            if (token.rfind("webgl_", 0) == 0 || token.rfind("_webgl_", 0) == 0) {
                fail(log, "'" + token + "' : identifiers starting \"webgl_\" or \"_webgl_\" are reserved");
                return false;
            }
            if (token == "if" || token == "for" || token == "while" || token == "do") ++statement;
            // An if that starts a statement of the block starts a new chain: each else-if of
            // a chain nests one level deeper, statements side by side do not.
            if (token == "if" && (previous == 0 || previous == ';' || previous == '{' || previous == '}'))
                blocks.back().elses = 0;
            if (token == "else" && ++blocks.back().elses > kMaxShaderNesting) {
                fail(log, "an if-else chain is nested too deeply");
                return false;
            }
            previous = 'w';
        } else {
            previous = c;
            if (c == '{') {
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

// The shader parsed from `text`; none, with the front end's log, when it does not compile.
std::unique_ptr<glslang::TShader> parsed(EShLanguage stage, const std::string& text, std::string& log) {
    auto shader = std::make_unique<glslang::TShader>(stage);
    const char* chars = text.c_str();
    const int length = static_cast<int>(text.size());
    shader->setStringsWithLengths(&chars, &length, 1);
    if (!shader->parse(&webglResources(), 100, EEsProfile, false, false, EShMsgDefault)) {
        log = shader->getInfoLog();
        if (log.empty()) fail(log, "the shader does not compile");
        return nullptr;
    }
    return shader;
}

// The source's names that start "GL_", each once, in the order it first names them.
std::vector<std::string> reservedNames(const std::string& source) {
    std::vector<std::string> names;
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < source.size();) {
        if (!isIdentifierPart(source[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < source.size() && isIdentifierPart(source[i])) ++i;
        const std::string_view name(source.data() + start, i - start);
        if (name.substr(0, 3) == "GL_" && seen.insert(name).second) names.emplace_back(name);
    }
    return names;
}

// Which of the names the front end's preprocessor defines (each as 1) before a GLSL ES 1.00
// shader of the stage: the text of the names, a line each, comes out with 1 for each such
// name. Answers are kept for the names most asked. False when the front end cannot tell.
bool definedByFrontEnd(EShLanguage stage, const std::vector<std::string>& names, std::vector<bool>& defined) {
    static std::mutex mutex;
    static std::unordered_map<std::string, bool> known[2];
    constexpr std::size_t kMaxKnown = 4096;
    std::unordered_map<std::string, bool>& cache = known[stage == EShLangVertex ? 0 : 1];
    std::lock_guard<std::mutex> lock(mutex);
    std::string probe;
    std::vector<std::size_t> asked;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (cache.count(names[k])) continue;
        probe += names[k] + "\n";
        asked.push_back(k);
    }
    std::vector<std::string> answers;
    if (!asked.empty()) {
        glslang::TShader shader(stage);
        const char* chars = probe.c_str();
        const int length = static_cast<int>(probe.size());
        shader.setStringsWithLengths(&chars, &length, 1);
        glslang::TShader::ForbidIncluder includer;
        std::string out;
        if (!shader.preprocess(&webglResources(), 100, EEsProfile, false, false, EShMsgDefault, &out,
                               includer))
            return false;
        answers = tokensOf(withoutComments(out));
        std::erase(answers, "\n");
    }
    defined.assign(names.size(), false);
    std::size_t next = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (auto found = cache.find(names[k]); found != cache.end()) {
            defined[k] = found->second;
            continue;
        }
        if (next >= answers.size()) return false;
        defined[k] = answers[next++] == "1";
        if (cache.size() < kMaxKnown) cache.emplace(names[k], defined[k]);
    }
    return next == answers.size();
}

// The source as the front end's preprocessor should read it, and the macros it then defines
// before the source, as a browser defines them: GL_ES, GL_FRAGMENT_PRECISION_HIGH, and a
// WebGL extension's macro once the page enabled it. The front end defines many more (other
// extensions of GLSL ES, WebGL extensions the page did not enable): each of those the source
// names is spelt otherwise in it, so that #ifdef finds no macro and #extension names an
// extension the front end does not know (a warning for "enable", an error for "require").
// False when the front end cannot tell what it defines.
bool withWebGLMacros(EShLanguage stage, const std::string& source, const ShaderLimits& limits,
                     std::string& text, std::vector<std::string>& predefined) {
    std::vector<std::string> names = reservedNames(source);
    std::vector<std::string> offered{"GL_ES", "GL_FRAGMENT_PRECISION_HIGH"};
    if (limits.standardDerivatives) offered.emplace_back("GL_OES_standard_derivatives");
    for (const std::string& name : offered)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    std::vector<bool> defined;
    if (!definedByFrontEnd(stage, names, defined)) return false;
    std::unordered_set<std::string_view> hidden;
    predefined.clear();
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!defined[k]) continue;
        if (std::find(offered.begin(), offered.end(), names[k]) != offered.end()) {
            predefined.push_back(names[k]);
        } else {
            hidden.insert(names[k]);
        }
    }
    text.clear();
    text.reserve(source.size());
    for (std::size_t i = 0; i < source.size();) {
        if (!isIdentifierPart(source[i])) {
            text += source[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < source.size() && isIdentifierPart(source[i])) ++i;
        const std::string_view name(source.data() + start, i - start);
        text += name;
        if (hidden.count(name)) text += "_not_enabled";
    }
    return true;
}

// The expanded text without its #line directives: the checks' messages and the GL's count
// the lines of the text they read.
void withoutLineDirectives(std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::size_t first = text.find_first_not_of(" \t", at);
        if (first < end && text.compare(first, 5, "#line") == 0 &&
            (first + 5 == end || !isIdentifierPart(text[first + 5]))) {
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(first), text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
        }
        at = end + 1;
    }
}

// The length of the expanded text's tokens: the preprocessor writes them apart, a space
// between each two, which no macro made.
std::size_t tokenLength(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); }));
}

}  // namespace

bool checkShaderSource(GLenum type, const std::string& source, const ShaderLimits& limits, std::string& log,
                       ShaderSummary* summary) {
    log.clear();
    if (summary) {
        summary->varyings.clear();
        summary->attributes.clear();
        summary->glSource.clear();
    }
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
    if (!frontEndReady()) {
        fail(log, "the shader front end could not start");
        return false;
    }
    const EShLanguage stage = type == GL_VERTEX_SHADER ? EShLangVertex : EShLangFragment;
    std::string text;
    std::vector<std::string> predefined;
    if (!withWebGLMacros(stage, source, limits, text, predefined)) {
        fail(log, "the shader front end could not start");
        return false;
    }
    if (ExpansionCounter counter(kMaxExpandedTokens, predefined); !counter.run(text)) {
        fail(log, counter.reason());
        return false;
    }
    const TBuiltInResource& resources = webglResources();
    std::string expanded;
    {
        glslang::TShader preprocessor(stage);
        const char* chars = text.c_str();
        const int length = static_cast<int>(text.size());
        preprocessor.setStringsWithLengths(&chars, &length, 1);
        glslang::TShader::ForbidIncluder includer;
        if (!preprocessor.preprocess(&resources, 100, EEsProfile, false, false, EShMsgDefault, &expanded, includer)) {
            log = preprocessor.getInfoLog();
            if (log.empty()) fail(log, "the preprocessor failed");
            return false;
        }
    }
    withoutLineDirectives(expanded);
    if (tokenLength(expanded) > kMaxShaderSourceLength) {
        fail(log, "the source is longer than " + sourceLimitText() + " once its macros are expanded");
        return false;
    }
    if (!checkExpandedText(expanded, log)) return false;
    // The expanded text is what the checks parse and what the GL compiles.
    auto shader = parsed(stage, expanded, log);
    if (!shader) return false;
    const glslang::TIntermediate* tree = shader->getIntermediate();
    if (!tree || tree->getVersion() != 100 || tree->getProfile() != EEsProfile) {
        fail(log, "'#version' : WebGL 1 takes GLSL ES 1.00 shaders only (#version 100)");
        return false;
    }
    std::vector<DivisionSite> divisions;
    std::vector<ShaderFunction> functions;
    findDivisions(*tree, divisions, functions);
    std::string glSource, reason;
    if (!rewriteIntegerDivisions(expanded, divisions, functions, glSource, reason)) {
        log = "ERROR: 0:" + reason + "\n";
        return false;
    }
    if (glSource != expanded) {
        // The bounds count what the GL compiles: the rewritten divisions too.
        shader = parsed(stage, glSource, log);
        if (!shader) return false;
        tree = shader->getIntermediate();
    }
    if (!checkShaderTree(*tree, stage == EShLangVertex, limits, log, summary)) return false;
    if (summary) summary->glSource = std::move(glSource);
    return true;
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

bool checkProgramAttributes(const ShaderSummary& vertex, const std::map<std::string, GLuint>& bindings,
                            std::string& log) {
    log.clear();
    // The locations each bound attribute takes, by their first.
    struct Taken {
        GLuint first;
        GLuint last;
        const std::string* name;
    };
    std::vector<Taken> taken;
    for (const ShaderAttribute& attribute : vertex.attributes) {
        auto bound = bindings.find(attribute.name);
        if (bound == bindings.end()) continue;
        const GLuint locations = static_cast<GLuint>(std::max(attribute.locations, 1));
        taken.push_back({bound->second, bound->second + locations - 1, &attribute.name});
    }
    std::sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < taken.size(); ++i) {
        if (taken[i].first > taken[i - 1].last) continue;
        log = "ERROR: the attributes '" + *taken[i - 1].name + "' and '" + *taken[i].name +
              "' are bound to one location, " + std::to_string(taken[i].first) + "\n";
        return false;
    }
    return true;
}

}  // namespace nimbo::webgl1
