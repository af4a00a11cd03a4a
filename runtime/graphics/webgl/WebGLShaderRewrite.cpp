#include "runtime/graphics/webgl/WebGLShaderRewrite.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "runtime/graphics/webgl/WebGLShaderChecks.h"

namespace nimbo::webgl1 {

namespace {

struct Token {
    std::size_t begin = 0;
    std::size_t end = 0;
    enum Kind { Name, Number, Punct } kind = Punct;
};

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of the text, its directive lines left out.
std::vector<Token> tokenize(const std::string& text) {
    static constexpr std::string_view kLong[] = {"<<=", ">>=", "++", "--", "<=", ">=", "==", "!=", "&&", "||",
                                                 "^^",  "+=",  "-=", "*=", "/=", "%=", "<<", ">>", "&=", "|=", "^="};
    std::vector<Token> tokens;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#' && lineStart) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (isNameStart(c)) {
            const std::size_t start = i;
            while (i < text.size() && isNamePart(text[i])) ++i;
            tokens.push_back({start, i, Token::Name});
            lineStart = false;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            const std::size_t start = i;
            while (i < text.size() && (isNamePart(text[i]) || text[i] == '.' ||
                                       ((text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
                                        text.compare(start, 2, "0x") != 0 && text.compare(start, 2, "0X") != 0))) {
                ++i;
            }
            tokens.push_back({start, i, Token::Number});
            lineStart = false;
        } else {
            std::size_t length = 1;
            for (std::string_view op : kLong) {
                if (text.compare(i, op.size(), op) == 0) {
                    length = op.size();
                    break;
                }
            }
            tokens.push_back({i, i + length, Token::Punct});
            i += length;
            lineStart = false;
        }
    }
    return tokens;
}

// A type as far as the rewrite needs it: integer or not, its components, whether it is an
// array, and the structure it is (family Other) when it is one.
struct Kind {
    enum Family { Int, Float, Other, Unknown } family = Unknown;
    int size = 1;
    bool array = false;
    std::string structure;

    bool operator==(const Kind& other) const {
        return family == other.family && size == other.size && array == other.array &&
               structure == other.structure;
    }
};

class DivisionRewriter {
public:
    DivisionRewriter(const std::string& text, const std::vector<ShaderFunction>& functions)
        : text_(text), tokens_(tokenize(text)) {
        for (const ShaderFunction& f : functions) functions_.emplace(f.name, f.pure);
        matchBrackets();
        readDeclarations();
    }

    bool run(const std::vector<DivisionSite>& sites, std::string& out, std::string& reason) {
        placeSites(sites);
        if (tokens_.empty() || text_.find('/') == std::string::npos) {
            out = text_;
            return true;
        }
        std::string body;
        if (!emit(0, tokens_.size(), body)) {
            reason = reason_;
            return false;
        }
        out = text_.substr(0, tokens_.front().begin) + body + text_.substr(tokens_.back().end);
        return true;
    }

private:
    std::string_view spell(std::size_t i) const {
        return std::string_view(text_).substr(tokens_[i].begin, tokens_[i].end - tokens_[i].begin);
    }
    bool is(std::size_t i, std::string_view s) const { return i < tokens_.size() && spell(i) == s; }

    void matchBrackets() {
        match_.assign(tokens_.size(), SIZE_MAX);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            const std::string_view s = spell(i);
            if (s == "(" || s == "[" || s == "{") {
                open.push_back(i);
            } else if ((s == ")" || s == "]" || s == "}") && !open.empty()) {
                match_[i] = open.back();
                match_[open.back()] = i;
                open.pop_back();
            }
        }
    }

    // The type a type name names: a basic type or a structure the text declares.
    Kind kindOfTypeName(std::string_view s) const {
        if (s == "int") return {Kind::Int, 1};
        if (s == "float") return {Kind::Float, 1};
        if (s == "bool") return {Kind::Other, 1};
        if (s.size() == 5 && s.substr(0, 4) == "ivec" && s[4] >= '2' && s[4] <= '4') return {Kind::Int, s[4] - '0'};
        if (s.size() == 4 && s.substr(0, 3) == "vec" && s[3] >= '2' && s[3] <= '4') return {Kind::Float, s[3] - '0'};
        if (s.size() == 4 && s.substr(0, 3) == "mat" && s[3] >= '2' && s[3] <= '4') return {Kind::Float, s[3] - '0'};
        if (s.size() == 5 && s.substr(0, 4) == "bvec" && s[4] >= '2' && s[4] <= '4') return {Kind::Other, s[4] - '0'};
        if (structures_.count(std::string(s))) return structureKind(std::string(s));
        return {};
    }
    static Kind structureKind(std::string name) {
        Kind kind{Kind::Other, 1};
        kind.structure = std::move(name);
        return kind;
    }

    // Records a name declared with a type; a name declared with two different types stays
    // unknown.
    static void declare(std::unordered_map<std::string, Kind>& names, std::string_view name,
                        const Kind& kind) {
        auto [entry, added] = names.emplace(std::string(name), kind);
        if (!added && !(entry->second == kind)) entry->second = Kind{};
    }

    // The declarators from `k` on (names, each with its array size and initialiser, apart by
    // commas) of a declaration of type `type`, into `names`; the index after them.
    std::size_t readDeclarators(std::size_t k, const Kind& type,
                                std::unordered_map<std::string, Kind>& names) {
        while (k < tokens_.size() && tokens_[k].kind == Token::Name && !is(k + 1, "(") &&
               kindOfTypeName(spell(k)).family == Kind::Unknown) {
            Kind kind = type;
            const std::size_t name = k++;
            if (is(k, "[") && match_[k] != SIZE_MAX) {
                kind.array = true;
                k = match_[k] + 1;
            }
            declare(names, spell(name), kind);
            if (is(k, "=")) k = expressionEnd(k + 1);
            if (!is(k, ",")) break;
            ++k;
        }
        return k;
    }

    // The structure declared at `at` (the token `struct`): its fields, each structure declared
    // inside it too; the index after its closing brace, SIZE_MAX when it has none.
    std::size_t readStructure(std::size_t at, std::string& name) {
        std::size_t k = at + 1;
        name = "#";  // a structure without a name of its own: named by where it stands
        name += std::to_string(at);
        if (k < tokens_.size() && tokens_[k].kind == Token::Name) name = std::string(spell(k++));
        if (!is(k, "{") || match_[k] == SIZE_MAX) return SIZE_MAX;
        const std::size_t close = match_[k];
        std::unordered_map<std::string, Kind> fields;
        for (k = k + 1; k < close;) {
            while (k < close && (is(k, "lowp") || is(k, "mediump") || is(k, "highp"))) ++k;
            Kind type;
            if (is(k, "struct")) {
                std::string inner;
                const std::size_t after = readStructure(k, inner);
                if (after == SIZE_MAX || after > close) break;
                type = structureKind(inner);
                k = after;
            } else {
                type = kindOfTypeName(spell(k));
                ++k;
            }
            k = readDeclarators(k, type, fields);
            if (k >= close) break;
            ++k;  // the field declaration's ;
        }
        structures_[name] = std::move(fields);
        return close + 1;
    }

    // The declared type of every name declared with a basic type or a structure, the fields of
    // every structure, and the type each function the shader defines returns.
    void readDeclarations() {
        for (std::size_t i = 0; i + 1 < tokens_.size(); ++i) {
            if (is(i, "struct")) {
                std::string name;
                const std::size_t after = readStructure(i, name);
                if (after == SIZE_MAX) continue;
                i = readDeclarators(after, structureKind(name), declared_) - 1;
                continue;
            }
            const Kind type = kindOfTypeName(spell(i));
            if (type.family == Kind::Unknown || is(i + 1, "(")) continue;
            if (tokens_[i + 1].kind == Token::Name && is(i + 2, "(")) {
                declare(returns_, spell(i + 1), type);
                continue;
            }
            readDeclarators(i + 1, type, declared_);
        }
    }

    // The end (one past) of the unary expression that starts at `j`: prefix operators, a
    // primary (a name, a call or constructor, a number, a bracketed expression) and its
    // postfix operators. SIZE_MAX when none starts there.
    std::size_t unaryEnd(std::size_t j) const {
        std::size_t k = j;
        while (k < tokens_.size() && (is(k, "-") || is(k, "+") || is(k, "!") || is(k, "~") || is(k, "++") ||
                                      is(k, "--"))) {
            ++k;
        }
        if (k >= tokens_.size()) return SIZE_MAX;
        if (is(k, "(")) {
            if (match_[k] == SIZE_MAX) return SIZE_MAX;
            k = match_[k] + 1;
        } else if (tokens_[k].kind == Token::Name) {
            ++k;
            if (is(k, "(")) {
                if (match_[k] == SIZE_MAX) return SIZE_MAX;
                k = match_[k] + 1;
            }
        } else if (tokens_[k].kind == Token::Number) {
            ++k;
        } else {
            return SIZE_MAX;
        }
        for (;;) {
            if (is(k, "[") && match_[k] != SIZE_MAX) {
                k = match_[k] + 1;
            } else if (is(k, ".") && k + 1 < tokens_.size() && tokens_[k + 1].kind == Token::Name) {
                k += 2;
            } else if (is(k, "++") || is(k, "--")) {
                ++k;
            } else {
                return k;
            }
        }
    }

    // The end of the assignment expression that starts at `j`: the first , ; ) ] } or an
    // unpaired : outside its brackets.
    std::size_t expressionEnd(std::size_t j) const {
        int questions = 0;
        std::size_t k = j;
        while (k < tokens_.size()) {
            const std::string_view s = spell(k);
            if ((s == "(" || s == "[" || s == "{") && match_[k] != SIZE_MAX) {
                k = match_[k] + 1;
                continue;
            }
            if (s == "," || s == ";" || s == ")" || s == "]" || s == "}") break;
            if (s == "?") ++questions;
            if (s == ":" && questions-- == 0) break;
            ++k;
        }
        return k;
    }

    // The start of the assignable expression that ends just before `i`: a name with its
    // fields and indices. SIZE_MAX when there is none.
    std::size_t targetBegin(std::size_t i) const {
        std::size_t k = i;
        while (k > 0) {
            const std::size_t last = k - 1;
            if (is(last, "]") && match_[last] != SIZE_MAX) {
                k = match_[last];
            } else if (tokens_[last].kind == Token::Name) {
                if (last > 0 && is(last - 1, ".")) {
                    k = last - 1;
                } else {
                    return last;
                }
            } else {
                return SIZE_MAX;
            }
        }
        return SIZE_MAX;
    }

    // Whether the tokens repeat an effect when written twice: a step, an assignment or a
    // call of a function of the shader's own that is not pure.
    bool hasEffects(std::size_t from, std::size_t to) const {
        for (std::size_t k = from; k < to; ++k) {
            const std::string_view s = spell(k);
            if (s == "++" || s == "--" || s == "=" || s == "+=" || s == "-=" || s == "*=" || s == "/=") return true;
            if (tokens_[k].kind == Token::Name && is(k + 1, "(")) {
                auto function = functions_.find(std::string(s));
                if (function != functions_.end() && !function->second) return true;
            }
        }
        return false;
    }

    // The type a built-in function returns: none of GLSL ES 1.00's returns an integer.
    static Kind kindOfBuiltIn(std::string_view name) {
        static constexpr std::string_view kBoolean[] = {"any",           "all",         "not",
                                                        "equal",         "notEqual",    "lessThan",
                                                        "lessThanEqual", "greaterThan", "greaterThanEqual"};
        for (std::string_view b : kBoolean)
            if (name == b) return {Kind::Other, 1};
        return {Kind::Float, 1};
    }

    // The type of the unary expression [j, end) as the text tells it: a call by what it
    // returns (a constructor its type, a function of the shader's own its declared type, a
    // built-in function float or boolean), an element or a field by what the array, vector or
    // structure holds.
    Kind kindOfUnary(std::size_t j, std::size_t end) const {
        std::size_t k = j;
        bool negated = false;
        while (k < end && (is(k, "-") || is(k, "+") || is(k, "!") || is(k, "~") || is(k, "++") || is(k, "--"))) {
            negated = negated || is(k, "!");
            ++k;
        }
        if (k >= end) return {};
        Kind kind;
        if ((is(k, "(") || is(k + 1, "(")) && match_[is(k, "(") ? k : k + 1] == SIZE_MAX) return {};
        if (is(k, "(")) {
            kind = kindOfExpression(k + 1, match_[k]);
            k = match_[k] + 1;
        } else if (tokens_[k].kind == Token::Number) {
            const std::string_view s = spell(k);
            const bool hex = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
            const bool real = !hex && s.find_first_of(".eE") != std::string_view::npos;
            kind = {real ? Kind::Float : Kind::Int, 1};
            ++k;
        } else if (tokens_[k].kind == Token::Name) {
            const std::string name(spell(k));
            if (is(k + 1, "(")) {
                kind = kindOfTypeName(name);
                if (kind.family == Kind::Unknown) {
                    if (auto returned = returns_.find(name); returned != returns_.end()) {
                        kind = returned->second;
                    } else if (!functions_.count(name)) {
                        kind = kindOfBuiltIn(name);
                    }
                }
                k = match_[k + 1] + 1;
            } else {
                if (name == "true" || name == "false") {
                    kind = {Kind::Other, 1};
                } else if (auto found = declared_.find(name); found != declared_.end()) {
                    kind = found->second;
                }
                ++k;
            }
        } else {
            return {};
        }
        while (k < end && kind.family != Kind::Unknown) {
            if (is(k, "[")) {
                // An element of an array is of the array's type; of a vector, a scalar; of a
                // matrix, a column.
                if (match_[k] == SIZE_MAX) return {};
                k = match_[k] + 1;
                if (kind.array) {
                    kind.array = false;
                } else if (!kind.structure.empty()) {
                    return {};
                } else if (kind.family == Kind::Int) {
                    kind.size = 1;
                }
            } else if (is(k, ".")) {
                if (k + 1 >= end) return {};
                const std::string field(spell(k + 1));
                k += 2;
                if (kind.array) return {};
                if (!kind.structure.empty()) {
                    auto structure = structures_.find(kind.structure);
                    if (structure == structures_.end()) return {};
                    auto found = structure->second.find(field);
                    if (found == structure->second.end()) return {};
                    kind = found->second;
                    continue;
                }
                if (field.find_first_not_of("xyzwrgbastpq") != std::string::npos) return {};
                kind.size = static_cast<int>(field.size());
            } else {
                ++k;
            }
        }
        if (negated) return {Kind::Other, 1};
        return kind;
    }

    // The type of the expression [j, end): a choice's is its branches', an arithmetic
    // expression's that of its operands (the widest), a comparison's boolean.
    Kind kindOfExpression(std::size_t j, std::size_t end) const {
        // A sequence takes the type of its last expression.
        for (std::size_t k = j; k < end; ++k) {
            if ((is(k, "(") || is(k, "[")) && match_[k] != SIZE_MAX) {
                k = match_[k];
            } else if (is(k, ",")) {
                return kindOfExpression(k + 1, end);
            } else if (is(k, "?")) {
                return kindOfExpression(k + 1, expressionEnd(k + 1));
            }
        }
        Kind kind;
        bool first = true;
        std::size_t k = j;
        while (k < end) {
            const std::size_t operandEnd = std::min(unaryEnd(k), end);
            if (operandEnd == SIZE_MAX || operandEnd <= k) return {};
            const Kind operand = kindOfUnary(k, operandEnd);
            if (operand.family == Kind::Unknown) return {};
            if (first) {
                kind = operand;
                first = false;
            } else {
                kind.size = std::max(kind.size, operand.size);
            }
            k = operandEnd;
            if (k >= end) break;
            const std::string_view op = spell(k);
            if (op != "+" && op != "-" && op != "*" && op != "/") return {Kind::Other, 1};
            ++k;
        }
        return first ? Kind{} : kind;
    }

    void placeSites(const std::vector<DivisionSite>& sites) {
        std::vector<std::size_t> lineStarts{0};
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == '\n') lineStarts.push_back(i + 1);
        std::unordered_map<std::size_t, std::size_t> byOffset;
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (is(i, "/") || is(i, "/=")) byOffset.emplace(tokens_[i].begin, i);
        }
        for (const DivisionSite& site : sites) {
            if (site.line < 1 || static_cast<std::size_t>(site.line) > lineStarts.size() || site.column < 1) continue;
            const std::size_t offset = lineStarts[site.line - 1] + static_cast<std::size_t>(site.column) - 1;
            if (auto found = byOffset.find(offset); found != byOffset.end()) sites_[found->second] = site;
        }
    }

    // The integer type of the divisor of the division at `i` (or Other when it divides no
    // integers); Unknown when neither the tree nor the text tells.
    Kind divisorKind(std::size_t i, std::size_t divisorEnd) const {
        if (auto site = sites_.find(i); site != sites_.end())
            return site->second.integer ? Kind{Kind::Int, site->second.divisorSize} : Kind{Kind::Other, 1};
        // Folded into a constant by the front end (or not placed): read from the text.
        return is(i, "/=") ? kindOfExpression(i + 1, divisorEnd) : kindOfUnary(i + 1, divisorEnd);
    }

    static std::string divisorText(const std::string& b, int size) {
        if (size <= 1) return "((" + b + ") + 2 * int((" + b + ") == -1))";
        const std::string v = "ivec" + std::to_string(size);
        return "((" + b + ") + 2 * " + v + "(equal((" + b + "), " + v + "(-1))))";
    }
    static std::string signText(const std::string& b, int size) {
        if (size <= 1) return "(1 - 2 * int((" + b + ") == -1))";
        const std::string v = "ivec" + std::to_string(size);
        return "(" + v + "(1) - 2 * " + v + "(equal((" + b + "), " + v + "(-1))))";
    }

    bool refuse(std::size_t i, const std::string& why) {
        std::size_t line = 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + tokens_[i].begin, '\n'));
        reason_ = std::to_string(line) + ": '" + std::string(spell(i)) + "' : " + why;
        return false;
    }

    // The tokens [from, to) with the text between them, their integer divisions rewritten.
    bool emit(std::size_t from, std::size_t to, std::string& out) {
        if (from >= to) return true;
        std::size_t copied = tokens_[from].begin;
        for (std::size_t i = from; i < to;) {
            const bool divide = is(i, "/"), assign = is(i, "/=");
            if (!divide && !assign) {
                ++i;
                continue;
            }
            const std::size_t end = std::min(divide ? unaryEnd(i + 1) : expressionEnd(i + 1), to);
            if (end == SIZE_MAX || end <= i + 1) return refuse(i, "a division without a divisor");
            const Kind kind = divisorKind(i, end);
            if (kind.family == Kind::Unknown) return refuse(i, "the type of a constant division is not known");
            if (kind.family != Kind::Int) {
                ++i;
                continue;
            }
            if (hasEffects(i + 1, end))
                return refuse(i, "an integer division by an expression with side effects");
            std::string divisor;
            if (!emit(i + 1, end, divisor)) return false;
            if (divide) {
                out.append(text_, copied, tokens_[i].end - copied);
            } else {
                const std::size_t target = targetBegin(i);
                if (target == SIZE_MAX || target < from || hasEffects(target, i))
                    return refuse(i, "an integer division of a target with side effects");
                out.append(text_, copied, tokens_[i].begin - copied);
                out += "= ";
                out.append(text_, tokens_[target].begin, tokens_[i - 1].end - tokens_[target].begin);
                out += " /";
            }
            out += ' ';
            out += divisorText(divisor, kind.size);
            out += " * ";
            out += signText(divisor, kind.size);
            if (out.size() > 2 * kMaxShaderSourceLength) return refuse(i, "integer divisions are nested too deeply");
            copied = tokens_[end - 1].end;
            i = end;
        }
        out.append(text_, copied, tokens_[to - 1].end - copied);
        return true;
    }

    const std::string& text_;
    std::vector<Token> tokens_;
    std::vector<std::size_t> match_;
    std::unordered_map<std::string, Kind> declared_;
    std::unordered_map<std::string, Kind> returns_;                                      // by function
    std::unordered_map<std::string, std::unordered_map<std::string, Kind>> structures_;  // their fields
    std::unordered_map<std::size_t, DivisionSite> sites_;
    std::unordered_map<std::string, bool> functions_;  // whether each is pure
    std::string reason_;
};

}  // namespace

bool rewriteIntegerDivisions(const std::string& text, const std::vector<DivisionSite>& sites,
                             const std::vector<ShaderFunction>& functions, std::string& out,
                             std::string& reason) {
    return DivisionRewriter(text, functions).run(sites, out, reason);
}

}  // namespace nimbo::webgl1
