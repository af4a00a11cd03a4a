#include "runtime/graphics/webgl/WebGLShaderTree.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nimbo::webgl1 {

namespace {

using ::TIntermNode;
using glslang::TIntermSymbol;
using glslang::TType;
using glslang::TTypeList;

// Costs and sizes saturate far above every limit, so that no product overflows.
using Cost = std::uint64_t;
constexpr Cost kCostCap = Cost{1} << 50;
Cost addCost(Cost a, Cost b) {
    return std::min(a + b, kCostCap);
}
Cost mulCost(Cost a, Cost b) {
    if (a == 0 || b == 0) return 0;
    return a > kCostCap / b ? kCostCap : std::min(a * b, kCostCap);
}

void failAt(std::string& log, int line, const std::string& reason) {
    log += "ERROR: 0:" + std::to_string(line) + ": " + reason + "\n";
}
// The front end's form of a message about a name: 'name' : reason.
void failAt(std::string& log, int line, const std::string& name, const std::string& reason) {
    std::string text = "'";
    text += name;
    text += "' : ";
    text += reason;
    failAt(log, line, text);
}

std::string plain(const glslang::TString& text) {
    return std::string(text.c_str());
}

// A function's name as the source spells it (the front end adds its parameter types).
std::string functionName(const std::string& mangled) {
    return mangled.substr(0, mangled.find('('));
}

// Sizes of types, each structure measured once: a structure of structures of arrays is
// counted without walking its expansion.
class TypeMeasures {
public:
    // Structure levels of the type: 0 for a basic type, one more than its deepest field for
    // a structure. Counts no further than `limit` + 1, so a chain of thousands of
    // structures costs no deeper a recursion.
    int nesting(const TType& type, int limit) {
        if (!type.isStruct()) return 0;
        const TTypeList* fields = type.getStruct();
        if (auto found = nesting_.find(fields); found != nesting_.end()) return found->second;
        if (limit < 0) return 1;
        int deepest = 0;
        for (const glslang::TTypeLoc& field : *fields) {
            deepest = std::max(deepest, nesting(*field.type, limit - 1));
            if (deepest > limit) break;
        }
        const int levels = std::min(deepest, limit + 1) + 1;
        if (deepest <= limit) nesting_.emplace(fields, levels);
        return levels;
    }

    // The elements of an array type, 1 for any other.
    static Cost elements(const TType& type) {
        return type.isArray() ? static_cast<Cost>(std::max(type.getCumulativeArraySize(), 1)) : 1;
    }

    // Components of the whole type; a sampler has none.
    Cost components(const TType& type) { return mulCost(elements(type), measureElement(type).components); }
    // Rows of the whole type as the packing lays it out: a row per vector, per matrix column.
    Cost rows(const TType& type) { return mulCost(elements(type), measureElement(type).rows); }
    // Samplers of the whole type.
    Cost samplers(const TType& type) { return mulCost(elements(type), measureElement(type).samplers); }
    // Whether the type is an array or holds one.
    bool holdsArray(const TType& type) { return type.isArray() || measureElement(type).array; }

    // The type as packing entries, each element of an array of structures on its own;
    // samplers take no room. Call only for types whose components are bounded.
    void appendPacked(const TType& type, std::vector<PackedVariable>& out) {
        if (components(type) == 0) return;
        const Cost count = elements(type);
        if (type.isStruct()) {
            for (Cost e = 0; e < count; ++e)
                for (const glslang::TTypeLoc& field : *type.getStruct()) appendPacked(*field.type, out);
            return;
        }
        PackedVariable v;
        if (type.isMatrix()) {
            // A matrix takes a row per column; one of two columns takes whole rows.
            v.rows = type.getMatrixCols();
            v.components = type.getMatrixCols() == 2 ? 4 : type.getMatrixRows();
        } else {
            v.components = type.getVectorSize();
        }
        v.elements = static_cast<long>(count);
        out.push_back(v);
    }

private:
    struct Measure {
        Cost components = 0;
        Cost rows = 0;
        bool array = false;
        Cost samplers = 0;
    };
    // The measure of one element of the type.
    Measure measureElement(const TType& type) {
        if (type.getBasicType() == glslang::EbtSampler) return {0, 0, false, 1};
        if (!type.isStruct()) {
            if (type.isMatrix())
                return {static_cast<Cost>(type.getMatrixCols() * type.getMatrixRows()),
                        static_cast<Cost>(type.getMatrixCols()), false};
            return {static_cast<Cost>(std::max(type.getVectorSize(), 1)), 1, false};
        }
        const TTypeList* fields = type.getStruct();
        if (auto found = measures_.find(fields); found != measures_.end()) return found->second;
        Measure m;
        for (const glslang::TTypeLoc& field : *fields) {
            m.components = addCost(m.components, components(*field.type));
            m.rows = addCost(m.rows, rows(*field.type));
            m.array = m.array || holdsArray(*field.type);
            m.samplers = addCost(m.samplers, samplers(*field.type));
        }
        measures_.emplace(fields, m);
        return m;
    }

    std::unordered_map<const TTypeList*, int> nesting_;
    std::unordered_map<const TTypeList*, Measure> measures_;
};

// The value of a constant scalar, when the node is one.
bool constantValue(const TIntermNode* node, double& value) {
    const glslang::TIntermConstantUnion* c = node ? node->getAsConstantUnion() : nullptr;
    if (!c || c->getConstArray().size() != 1) return false;
    const glslang::TConstUnion& u = c->getConstArray()[0];
    switch (u.getType()) {
        case glslang::EbtInt:
            value = u.getIConst();
            return true;
        case glslang::EbtUint:
            value = u.getUConst();
            return true;
        case glslang::EbtFloat:
        case glslang::EbtDouble:
            value = u.getDConst();
            return true;
        default:
            return false;
    }
}

bool isSymbol(const TIntermNode* node, long long id) {
    const TIntermSymbol* s = node ? node->getAsSymbolNode() : nullptr;
    return s && s->getId() == id;
}

// How many times a loop runs its body when its header is `index = start; index op bound;
// index += step` with constants; 1 for any other loop (the GL cannot unroll it either).
Cost tripCount(const glslang::TIntermLoop& loop, TIntermNode* init) {
    if (!init || !loop.testFirst() || !loop.getTest() || !loop.getTerminal()) return 1;
    if (const glslang::TIntermAggregate* a = init->getAsAggregate();
        a && a->getOp() == glslang::EOpSequence && a->getSequence().size() == 1) {
        init = a->getSequence()[0];
    }
    const glslang::TIntermBinary* assign = init ? init->getAsBinaryNode() : nullptr;
    if (!assign || assign->getOp() != glslang::EOpAssign || !assign->getLeft()->getAsSymbolNode()) return 1;
    const long long index = assign->getLeft()->getAsSymbolNode()->getId();
    double start = 0, bound = 0, step = 0;
    if (!constantValue(assign->getRight(), start)) return 1;

    const glslang::TIntermBinary* test = loop.getTest()->getAsBinaryNode();
    if (!test) return 1;
    glslang::TOperator op = test->getOp();
    if (isSymbol(test->getLeft(), index) && constantValue(test->getRight(), bound)) {
    } else if (isSymbol(test->getRight(), index) && constantValue(test->getLeft(), bound)) {
        // `bound > i` is `i < bound`.
        if (op == glslang::EOpLessThan)
            op = glslang::EOpGreaterThan;
        else if (op == glslang::EOpGreaterThan)
            op = glslang::EOpLessThan;
        else if (op == glslang::EOpLessThanEqual)
            op = glslang::EOpGreaterThanEqual;
        else if (op == glslang::EOpGreaterThanEqual)
            op = glslang::EOpLessThanEqual;
    } else {
        return 1;
    }

    TIntermNode* terminal = loop.getTerminal();
    if (const glslang::TIntermUnary* u = terminal->getAsUnaryNode(); u && isSymbol(u->getOperand(), index)) {
        const glslang::TOperator uop = u->getOp();
        if (uop == glslang::EOpPostIncrement || uop == glslang::EOpPreIncrement)
            step = 1;
        else if (uop == glslang::EOpPostDecrement || uop == glslang::EOpPreDecrement)
            step = -1;
        else
            return 1;
    } else if (const glslang::TIntermBinary* b = terminal->getAsBinaryNode();
               b && isSymbol(b->getLeft(), index) && constantValue(b->getRight(), step)) {
        if (b->getOp() == glslang::EOpSubAssign)
            step = -step;
        else if (b->getOp() != glslang::EOpAddAssign)
            return 1;
    } else {
        return 1;
    }

    double trips = -1;  // unknown: the header never ends the loop, or is not understood
    switch (op) {
        case glslang::EOpLessThan:
            if (step > 0) trips = start < bound ? std::ceil((bound - start) / step) : 0;
            break;
        case glslang::EOpLessThanEqual:
            if (step > 0) trips = start <= bound ? std::floor((bound - start) / step) + 1 : 0;
            break;
        case glslang::EOpGreaterThan:
            if (step < 0) trips = start > bound ? std::ceil((start - bound) / -step) : 0;
            break;
        case glslang::EOpGreaterThanEqual:
            if (step < 0) trips = start >= bound ? std::floor((start - bound) / -step) + 1 : 0;
            break;
        case glslang::EOpNotEqual:
            if (step != 0) {
                const double k = (bound - start) / step;
                if (k >= 0 && k == std::floor(k)) trips = k;
            }
            break;
        case glslang::EOpEqual:
            trips = start == bound ? (step == 0 ? -1 : 1) : 0;
            break;
        default:
            break;
    }
    if (!(trips >= 1)) return 1;  // unknown, none (the body is still compiled once) or NaN
    if (trips >= static_cast<double>(kCostCap)) return kCostCap;
    return static_cast<Cost>(trips);
}

// Two measures of what code costs the GL. Its size: what the GL's compiler builds once it has
// inlined every call and unrolled the loops short enough to unroll (a compiler's time and
// memory grow faster than the size). Its run: the operations a vertex or fragment executes,
// every counted loop run in full and an index into an array that is not a uniform, when not
// constant, reading the whole array.
struct Costs {
    Cost size = 0;
    Cost run = 0;
};
Costs addCosts(Costs a, Costs b) {
    return {addCost(a.size, b.size), addCost(a.run, b.run)};
}
Costs mulCosts(Costs a, Costs b) {
    return {mulCost(a.size, b.size), mulCost(a.run, b.run)};
}

// A GL compiler unrolls a loop of at most this many iterations.
constexpr Cost kUnrolledTrips = 32;

// What one function (or the global initialisers) costs by itself, and whom it calls how
// many times.
struct FunctionCost {
    Costs own;
    std::vector<std::pair<std::string, Costs>> calls;
    int line = 0;
    int state = 0;  // 0 not summed, 1 being summed, 2 summed
    Costs total;
};

// Walks the tree once without recursion (the tree can be thousands of levels deep): the
// cost of each function, the symbols the code names and the structure nesting it meets.
class TreeWalk {
public:
    explicit TreeWalk(TypeMeasures& types) : types_(types) {}

    std::unordered_map<std::string, FunctionCost> functions;
    std::unordered_map<long long, const TIntermSymbol*> used;  // every variable the code names
    const TType* tooNested = nullptr;                          // a structure nested too deeply
    int tooNestedLine = 0;

    void walkRoot(TIntermNode* root) {
        glslang::TIntermAggregate* top = root ? root->getAsAggregate() : nullptr;
        if (!top) return;
        FunctionCost& globals = functions[kGlobals];
        for (TIntermNode* child : top->getSequence()) {
            glslang::TIntermAggregate* a = child ? child->getAsAggregate() : nullptr;
            if (a && a->getOp() == glslang::EOpLinkerObjects) {
                // The globals, used or not: a declared uniform of a type nested too deeply
                // is refused as the GL would still build it.
                for (TIntermNode* object : a->getSequence()) {
                    if (const TIntermSymbol* s = object ? object->getAsSymbolNode() : nullptr)
                        checkNesting(s->getType(), s->getLoc().line);
                }
            } else if (a && a->getOp() == glslang::EOpFunction) {
                FunctionCost& f = functions[plain(a->getName())];
                f.line = a->getLoc().line;
                walk(a, f);
            } else {
                walk(child, globals);
            }
        }
    }

    static constexpr const char* kGlobals = "(globals)";

private:
    void checkNesting(const TType& type, int line) {
        if (tooNested || !type.isStruct()) return;
        if (types_.nesting(type, kMaxStructNesting) > kMaxStructNesting) {
            tooNested = &type;
            tooNestedLine = line;
        }
    }

    // An index into an array that is not a uniform, when the index is not constant, reads
    // the whole array.
    Cost indirectCost(const glslang::TIntermTyped& array) {
        const TType& type = array.getType();
        if (!type.isArray() || type.getQualifier().storage == glslang::EvqUniform) return 0;
        return types_.components(type);
    }

    struct Item {
        TIntermNode* node;
        Costs times;
        TIntermNode* before;  // the statement before it in its sequence (a for loop's start)
    };

    void walk(TIntermNode* start, FunctionCost& f) {
        std::vector<Item> stack{{start, {1, 1}, nullptr}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            TIntermNode* node = item.node;
            if (!node) continue;
            const Costs times = item.times;
            f.own = addCosts(f.own, times);
            if (glslang::TIntermTyped* typed = node->getAsTyped())
                checkNesting(typed->getType(), node->getLoc().line);
            if (const TIntermSymbol* s = node->getAsSymbolNode()) {
                used.emplace(s->getId(), s);
            } else if (glslang::TIntermUnary* u = node->getAsUnaryNode()) {
                stack.push_back({u->getOperand(), times, nullptr});
            } else if (glslang::TIntermBinary* b = node->getAsBinaryNode()) {
                if (b->getOp() == glslang::EOpIndexIndirect)
                    f.own.run = addCost(f.own.run, mulCost(times.run, indirectCost(*b->getLeft())));
                stack.push_back({b->getLeft(), times, nullptr});
                stack.push_back({b->getRight(), times, nullptr});
            } else if (glslang::TIntermSelection* s = node->getAsSelectionNode()) {
                stack.push_back({s->getCondition(), times, nullptr});
                stack.push_back({s->getTrueBlock(), times, nullptr});
                stack.push_back({s->getFalseBlock(), times, nullptr});
            } else if (glslang::TIntermLoop* loop = node->getAsLoopNode()) {
                const Cost trips = tripCount(*loop, item.before);
                const Costs inner = mulCosts(times, {trips <= kUnrolledTrips ? trips : 1, trips});
                stack.push_back({loop->getBody(), inner, nullptr});
                stack.push_back({loop->getTest(), inner, nullptr});
                stack.push_back({loop->getTerminal(), inner, nullptr});
            } else if (glslang::TIntermBranch* branch = node->getAsBranchNode()) {
                stack.push_back({branch->getExpression(), times, nullptr});
            } else if (glslang::TIntermSwitch* sw = node->getAsSwitchNode()) {
                stack.push_back({sw->getCondition(), times, nullptr});
                stack.push_back({sw->getBody(), times, nullptr});
            } else if (glslang::TIntermAggregate* a = node->getAsAggregate()) {
                if (a->getOp() == glslang::EOpFunctionCall && a->isUserDefined())
                    f.calls.emplace_back(plain(a->getName()), times);
                glslang::TIntermSequence& children = a->getSequence();
                for (std::size_t i = 0; i < children.size(); ++i)
                    stack.push_back({children[i], times, i > 0 ? children[i - 1] : nullptr});
            }
        }
    }

    TypeMeasures& types_;
};

// Sums each function's cost with its callees' (a call costs the callee's whole cost, as the
// GL inlines it). False when a function calls itself, directly or not, with its name.
bool sumFunctionCosts(std::unordered_map<std::string, FunctionCost>& functions, std::string& recursive,
                      int& line) {
    struct Frame {
        std::string name;
        std::size_t next = 0;
    };
    for (auto& entry : functions) {
        if (entry.second.state != 0) continue;
        std::vector<Frame> stack{{entry.first, 0}};
        entry.second.state = 1;
        while (!stack.empty()) {
            FunctionCost& f = functions[stack.back().name];
            if (stack.back().next < f.calls.size()) {
                const std::string& callee = f.calls[stack.back().next++].first;
                auto found = functions.find(callee);
                if (found == functions.end()) continue;  // declared, never defined: the link fails
                if (found->second.state == 1) {
                    recursive = functionName(callee);
                    line = found->second.line;
                    return false;
                }
                if (found->second.state == 0) {
                    found->second.state = 1;
                    stack.push_back({callee, 0});
                }
                continue;
            }
            Costs total = f.own;
            for (const auto& [callee, times] : f.calls) {
                auto found = functions.find(callee);
                if (found != functions.end()) total = addCosts(total, mulCosts(times, found->second.total));
            }
            f.total = total;
            f.state = 2;
            stack.pop_back();
        }
    }
    return true;
}

bool builtIn(const TIntermSymbol& s) {
    return s.getName().compare(0, 3, "gl_") == 0;
}

}  // namespace

bool checkShaderTree(const glslang::TIntermediate& tree, bool vertex, const ShaderLimits& limits,
                     std::string& log, ShaderSummary* summary) {
    TypeMeasures types;
    TreeWalk walk(types);
    walk.walkRoot(tree.getTreeRoot());

    if (walk.tooNested) {
        failAt(log, walk.tooNestedLine, plain(walk.tooNested->getTypeName()),
               "structures may be nested at most " + std::to_string(kMaxStructNesting) + " levels deep");
        return false;
    }
    std::string recursive;
    int line = 0;
    if (!sumFunctionCosts(walk.functions, recursive, line)) {
        failAt(log, line, recursive, "a function may not call itself, directly or through others");
        return false;
    }
    Costs cost = walk.functions[TreeWalk::kGlobals].total;
    if (auto main = walk.functions.find("main("); main != walk.functions.end())
        cost = addCosts(cost, main->second.total);
    if (cost.size > kMaxShaderSize) {
        failAt(log, 0,
               "the shader is too large: more than " + std::to_string(kMaxShaderSize) +
                   " operations once its function calls are inlined and its short loops unrolled");
        return false;
    }
    if (cost.run > kMaxShaderRun) {
        failAt(log, 0,
               "the shader is too costly to run: more than " + std::to_string(kMaxShaderRun) +
                   " operations for each vertex or fragment once its loops run");
        return false;
    }

    // The uniforms it uses, against the stage's uniform vectors: their components are
    // counted first, so a huge array is refused before it is laid out.
    const long vectors = vertex ? limits.vertexUniformVectors : limits.fragmentUniformVectors;
    const char* stage = vertex ? "vertex" : "fragment";
    std::vector<const TIntermSymbol*> uniforms, arrays, varyings;
    for (const auto& entry : walk.used) {
        const TIntermSymbol* s = entry.second;
        const glslang::TStorageQualifier storage = s->getQualifier().storage;
        if (builtIn(*s)) continue;
        if (storage == glslang::EvqUniform) {
            uniforms.push_back(s);
        } else if (storage == glslang::EvqVaryingIn || storage == glslang::EvqVaryingOut) {
            // A fragment shader's varyings come in; a vertex shader's go out (its inputs are
            // attributes).
            if (storage == (vertex ? glslang::EvqVaryingOut : glslang::EvqVaryingIn)) varyings.push_back(s);
        } else if (types.holdsArray(s->getType())) {
            arrays.push_back(s);
        }
    }
    // The same order for every run: the packing and the messages do not depend on hashing.
    auto byId = [](const TIntermSymbol* a, const TIntermSymbol* b) { return a->getId() < b->getId(); };
    std::sort(uniforms.begin(), uniforms.end(), byId);
    std::sort(arrays.begin(), arrays.end(), byId);
    std::sort(varyings.begin(), varyings.end(), byId);

    Cost components = 0;
    for (const TIntermSymbol* s : uniforms) components = addCost(components, types.components(s->getType()));
    bool uniformsFit = components <= static_cast<Cost>(std::max(vectors, 0L)) * 4;
    if (uniformsFit) {
        std::vector<PackedVariable> packed;
        for (const TIntermSymbol* s : uniforms) types.appendPacked(s->getType(), packed);
        uniformsFit = fitsPacking(std::move(packed), vectors);
    }
    if (!uniformsFit) {
        failAt(log, 0,
               std::string("the uniforms the shader uses do not fit in the ") + std::to_string(vectors) +
                   " uniform vectors of a " + stage + " shader");
        return false;
    }

    // The samplers it uses, against the stage's texture units.
    Cost samplers = 0;
    for (const TIntermSymbol* s : uniforms) samplers = addCost(samplers, types.samplers(s->getType()));
    const long units = vertex ? limits.vertexTextureUnits : limits.fragmentTextureUnits;
    if (samplers > static_cast<Cost>(std::max(units, 0L))) {
        failAt(log, 0,
               std::string("the samplers the shader uses do not fit in the ") + std::to_string(units) +
                   " texture units of a " + stage + " shader");
        return false;
    }

    Cost arrayRows = 0;
    for (const TIntermSymbol* s : arrays) {
        arrayRows = addCost(arrayRows, types.rows(s->getType()));
        if (arrayRows > static_cast<Cost>(std::max(vectors, 0L))) {
            failAt(log, s->getLoc().line, plain(s->getName()),
                   std::string("the arrays of a ") + stage + " shader may take at most " +
                       std::to_string(vectors) + " vectors");
            return false;
        }
    }

    if (summary) {
        summary->varyings.clear();
        for (const TIntermSymbol* s : varyings) {
            const TType& type = s->getType();
            if (!type.isStruct()) {
                types.appendPacked(type, summary->varyings);
            } else {
                // Not a varying type of GLSL ES 1.00; kept whole so that it is not laid out.
                PackedVariable whole;
                whole.elements = static_cast<long>(types.rows(type));
                summary->varyings.push_back(whole);
            }
        }
    }
    return true;
}

}  // namespace nimbo::webgl1
