#include "runtime/graphics/webgl/WebGLShaderTree.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// The header of a for loop in the one form GLSL ES 1.00 (its Appendix A) asks of WebGL 1
// shaders: `for (type index = constant; index op constant; step)`, the index an int or a
// float declared there, op one of < <= > >= == !=, the step ++ or -- (either side) or += or
// -= a constant other than 0. A GL unrolls such a loop or runs it a number of times known
// before it starts.
struct LoopForm {
    long long index = 0;  // the index's symbol
    bool integer = true;
    double start = 0;
    double bound = 0;
    double step = 0;
    glslang::TOperator test = glslang::EOpNull;
};

// Reads the header of `loop`, whose init statement (declaration) is `init`; false with the
// reason when it is not of that form.
bool readLoopForm(const glslang::TIntermLoop& loop, TIntermNode* init, LoopForm& form, std::string& reason) {
    const glslang::TIntermAggregate* declaration = init ? init->getAsAggregate() : nullptr;
    const glslang::TIntermBinary* assign =
        declaration && declaration->getOp() == glslang::EOpSequence && declaration->getSequence().size() == 1 &&
                declaration->getSequence()[0]
            ? declaration->getSequence()[0]->getAsBinaryNode()
            : nullptr;
    const TIntermSymbol* index = assign && assign->getOp() == glslang::EOpAssign ? assign->getLeft()->getAsSymbolNode()
                                                                                 : nullptr;
    const TType* type = index ? &index->getType() : nullptr;
    const bool scalar = type && type->isScalar() && !type->isArray() &&
                        (type->getBasicType() == glslang::EbtInt || type->getBasicType() == glslang::EbtFloat);
    if (!loop.testFirst() || !scalar || !constantValue(assign->getRight(), form.start)) {
        reason = "a loop must declare one int or float index in its header and give it a constant";
        return false;
    }
    form.index = index->getId();
    form.integer = type->getBasicType() == glslang::EbtInt;

    const glslang::TIntermBinary* test = loop.getTest() ? loop.getTest()->getAsBinaryNode() : nullptr;
    form.test = test ? test->getOp() : glslang::EOpNull;
    const bool relational = form.test == glslang::EOpLessThan || form.test == glslang::EOpLessThanEqual ||
                            form.test == glslang::EOpGreaterThan || form.test == glslang::EOpGreaterThanEqual ||
                            form.test == glslang::EOpEqual || form.test == glslang::EOpNotEqual;
    if (!relational || !isSymbol(test->getLeft(), form.index) || !constantValue(test->getRight(), form.bound)) {
        reason = "a loop's test must compare its index with a constant";
        return false;
    }

    TIntermNode* terminal = loop.getTerminal();
    const glslang::TIntermUnary* unary = terminal ? terminal->getAsUnaryNode() : nullptr;
    const glslang::TIntermBinary* binary = terminal ? terminal->getAsBinaryNode() : nullptr;
    if (unary && isSymbol(unary->getOperand(), form.index)) {
        const glslang::TOperator op = unary->getOp();
        form.step = op == glslang::EOpPostIncrement || op == glslang::EOpPreIncrement   ? 1
                    : op == glslang::EOpPostDecrement || op == glslang::EOpPreDecrement ? -1
                                                                                        : 0;
        if (form.step != 0) return true;
    } else if (binary && isSymbol(binary->getLeft(), form.index) &&
               (binary->getOp() == glslang::EOpAddAssign || binary->getOp() == glslang::EOpSubAssign) &&
               constantValue(binary->getRight(), form.step)) {
        if (binary->getOp() == glslang::EOpSubAssign) form.step = -form.step;
        if (form.step == 0 || !std::isfinite(form.step)) {
            reason = "a loop's index may not step by 0";
            return false;
        }
        return true;
    }
    reason = "a loop's index must step by ++, --, += or -= a constant";
    return false;
}

// How many times a loop of that form runs its body. A test that never ends the loop (the
// index runs past every bound it could reach) counts as the index type's whole range: the
// loop is as costly as it is endless.
Cost tripCount(const LoopForm& form) {
    const double start = form.start, bound = form.bound, step = form.step;
    double trips = -1;  // endless
    switch (form.test) {
        case glslang::EOpLessThan:
            trips = start >= bound ? 0 : step > 0 ? std::ceil((bound - start) / step) : -1;
            break;
        case glslang::EOpLessThanEqual:
            trips = start > bound ? 0 : step > 0 ? std::floor((bound - start) / step) + 1 : -1;
            break;
        case glslang::EOpGreaterThan:
            trips = start <= bound ? 0 : step < 0 ? std::ceil((start - bound) / -step) : -1;
            break;
        case glslang::EOpGreaterThanEqual:
            trips = start < bound ? 0 : step < 0 ? std::floor((start - bound) / -step) + 1 : -1;
            break;
        case glslang::EOpNotEqual: {
            const double k = (bound - start) / step;
            trips = k >= 0 && k == std::floor(k) ? k : -1;
            break;
        }
        default:  // ==
            trips = start == bound ? 1 : 0;
            break;
    }
    if (trips < 0 || std::isnan(trips)) {
        if (!form.integer) return kCostCap;
        return static_cast<Cost>((Cost{1} << 32) / static_cast<Cost>(std::max(1.0, std::fabs(step))));
    }
    // A float index may run one trip more than the exact count: its steps are rounded.
    if (!form.integer && trips > 0) trips += 1;
    if (trips >= static_cast<double>(kCostCap)) return kCostCap;
    // A loop that never runs its body is still compiled once.
    return std::max<Cost>(static_cast<Cost>(trips), 1);
}

// Two measures of what code costs the GL. Its size: what the GL's compiler builds once it has
// inlined every call and unrolled the loops short enough to unroll (it tells which loops the
// GL unrolls around a call). Its run: the operations a vertex or fragment executes, every
// counted loop run in full and an index into an array that is not a uniform, when not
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

// A GL compiler unrolls a loop of at most this many iterations whose unrolled code stays
// small: at most this many nodes once its calls are inlined, more than this GL allows itself,
// so that what it unrolls is always counted as unrolled.
constexpr Cost kUnrolledTrips = 32;
constexpr Cost kUnrolledNodes = 4096;

// Calls `visit` with each child of the node, in the tree's order.
template <typename Visit>
void forEachChild(TIntermNode* node, const Visit& visit) {
    if (glslang::TIntermUnary* u = node->getAsUnaryNode()) {
        visit(u->getOperand());
    } else if (glslang::TIntermBinary* b = node->getAsBinaryNode()) {
        visit(b->getLeft());
        visit(b->getRight());
    } else if (glslang::TIntermSelection* sel = node->getAsSelectionNode()) {
        visit(sel->getCondition());
        visit(sel->getTrueBlock());
        visit(sel->getFalseBlock());
    } else if (glslang::TIntermLoop* loop = node->getAsLoopNode()) {
        visit(loop->getBody());
        visit(loop->getTest());
        visit(loop->getTerminal());
    } else if (glslang::TIntermBranch* branch = node->getAsBranchNode()) {
        visit(branch->getExpression());
    } else if (glslang::TIntermSwitch* sw = node->getAsSwitchNode()) {
        visit(sw->getCondition());
        visit(sw->getBody());
    } else if (glslang::TIntermAggregate* a = node->getAsAggregate()) {
        for (TIntermNode* child : a->getSequence()) visit(child);
    }
}

// A call to a function the shader defines, when the node is one.
glslang::TIntermAggregate* userCall(TIntermNode* node) {
    glslang::TIntermAggregate* a = node ? node->getAsAggregate() : nullptr;
    return a && a->getOp() == glslang::EOpFunctionCall && a->isUserDefined() ? a : nullptr;
}

// A node of a tree walked parents first, with its parent's place in the walk.
struct PlacedNode {
    TIntermNode* node;
    std::size_t parent;  // SIZE_MAX for the root
};

// The nodes under `root` in an order that puts every node before its children, without
// recursion.
std::vector<PlacedNode> parentsFirst(TIntermNode* root) {
    std::vector<PlacedNode> order;
    std::vector<PlacedNode> stack{{root, SIZE_MAX}};
    while (!stack.empty()) {
        const PlacedNode e = stack.back();
        stack.pop_back();
        if (!e.node) continue;
        const std::size_t at = order.size();
        order.push_back(e);
        forEachChild(e.node, [&](TIntermNode* child) { stack.push_back({child, at}); });
    }
    return order;
}

// The nodes under each loop (its body, test and step) with every call counted as the inlined
// size `inlined` gives its callee, counted once without recursion.
template <typename Inlined>
std::unordered_map<const glslang::TIntermLoop*, Cost> loopSizes(TIntermNode* root, const Inlined& inlined) {
    const std::vector<PlacedNode> order = parentsFirst(root);
    std::vector<Cost> sizes(order.size(), 1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (glslang::TIntermAggregate* call = userCall(order[i].node))
            sizes[i] = addCost(1, inlined(plain(call->getName())));
    }
    std::unordered_map<const glslang::TIntermLoop*, Cost> loops;
    for (std::size_t i = order.size(); i-- > 0;) {
        if (const glslang::TIntermLoop* loop = order[i].node->getAsLoopNode()) loops[loop] = sizes[i] - 1;
        if (order[i].parent != SIZE_MAX) sizes[order[i].parent] = addCost(sizes[order[i].parent], sizes[i]);
    }
    return loops;
}

// The loops under `root` around an index into an array of samplers that is not a constant.
std::unordered_set<const glslang::TIntermLoop*> loopsIndexingSamplers(TIntermNode* root) {
    const std::vector<PlacedNode> order = parentsFirst(root);
    std::unordered_set<const glslang::TIntermLoop*> loops;
    std::vector<bool> climbed(order.size(), false);  // the loops around the node are marked
    for (const PlacedNode& e : order) {
        const glslang::TIntermBinary* b = e.node->getAsBinaryNode();
        if (!b || b->getOp() != glslang::EOpIndexIndirect || b->getLeft()->getType().getBasicType() != glslang::EbtSampler)
            continue;
        for (std::size_t p = e.parent; p != SIZE_MAX && !climbed[p]; p = order[p].parent) {
            climbed[p] = true;
            if (const glslang::TIntermLoop* loop = order[p].node->getAsLoopNode()) loops.insert(loop);
        }
    }
    return loops;
}

// The functions the code under `root` calls, each once, in the order of their first call.
std::vector<std::string> calleesOf(TIntermNode* root) {
    std::vector<std::string> callees;
    std::vector<TIntermNode*> stack{root};
    while (!stack.empty()) {
        TIntermNode* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        if (glslang::TIntermAggregate* call = userCall(node)) {
            std::string name = plain(call->getName());
            if (std::find(callees.begin(), callees.end(), name) == callees.end()) callees.push_back(std::move(name));
        }
        forEachChild(node, [&](TIntermNode* child) { stack.push_back(child); });
    }
    return callees;
}

// What one function (or the global initialisers) costs by itself, and whom it calls how
// many times.
struct FunctionCost {
    Costs own;
    std::vector<std::pair<std::string, Costs>> calls;
    int line = 0;
    bool called = false;
    Costs total;
    int depth = 1;  // the calls nested in it, itself included
};

// A texture read and a derivative, in the units of the size and the run: this GL makes each
// its own code at the first draw and runs that code for every fragment.
constexpr Cost kTextureWeight = 64;
constexpr Cost kDerivativeWeight = 32;
// What each component of a local array costs in the code the GL makes for a read of it at an
// index it cannot know (a read of 16 vectors takes it about 15 ms at the first draw).
constexpr Cost kIndirectComponentWeight = 8;
// A read of a uniform array at an index the GL cannot know, for each vector read: the GL
// gathers it for each fragment in code of its own, whatever the array's length (at the first
// draw one such read whose index the read before gave costs it twice a texture read).
constexpr Cost kUniformGatherWeight = 128;
// Each component of a uniform the shader reads (a uniform itself, or an element of a uniform
// array at a known index): the code the GL makes at the first draw grows with the uniform
// values it loads far faster than with the operations on them (a hundred vectors read once
// each cost it as much as a thousand vector operations).
constexpr Cost kUniformComponentWeight = 16;

// What an operation costs the GL's compiler, in the units of the size: 1, or for an
// operation on matrices 2 for each multiplication it makes, 4 for a product of two matrices
// (a GL compiler lowers a matrix operation into that many vector operations, and its time
// grows faster than their number, fastest for products of matrices).
Cost operationWeight(const glslang::TIntermOperator& op) {
    // What the GL makes of a texture read or a derivative when the shader first draws: the
    // sampling code (coordinates, wrapping, filtering and mip levels for every texture unit it
    // may read) or the exchange between neighbouring fragments, inline at each use.
    if (op.isTexture()) return kTextureWeight;
    if (op.getOp() == glslang::EOpDPdx || op.getOp() == glslang::EOpDPdy) return kDerivativeWeight;
    if (op.getOp() == glslang::EOpFwidth) return 2 * kDerivativeWeight;
    const TType& result = op.getType();
    const glslang::TIntermBinary* binary = op.getAsBinaryNode();
    const TType* left = binary ? &binary->getLeft()->getType() : nullptr;
    const TType* right = binary ? &binary->getRight()->getType() : nullptr;
    const bool matrix = result.isMatrix() || (left && left->isMatrix()) || (right && right->isMatrix());
    if (!matrix || op.getAsAggregate()) return 1;  // constructors and calls: their arguments count
    Cost components = static_cast<Cost>(result.isMatrix() ? result.getMatrixCols() * result.getMatrixRows()
                                                           : std::max(result.getVectorSize(), 1));
    // A product sums over the inner dimension.
    const glslang::TOperator code = op.getOp();
    if (left && (code == glslang::EOpMatrixTimesMatrix || code == glslang::EOpMatrixTimesMatrixAssign ||
                 code == glslang::EOpMatrixTimesVector || code == glslang::EOpVectorTimesMatrix ||
                 code == glslang::EOpVectorTimesMatrixAssign)) {
        components *= static_cast<Cost>(left->isMatrix() ? left->getMatrixCols() : left->getVectorSize());
    }
    const bool matrixProduct = code == glslang::EOpMatrixTimesMatrix || code == glslang::EOpMatrixTimesMatrixAssign;
    return (matrixProduct ? 4 : 2) * components;
}

// The loops around a node, innermost first: each one's index, whether the GL unrolls it (its
// index is a constant in each copy of the body then), and how often the code around it runs.
struct LoopScope {
    long long index;
    bool unrolled;
    Cost trips;
    Costs outside;
    const LoopScope* outer;
};

// Whether an index is known once the GL unrolls the loops around it: made of constants and the
// indices of unrolled loops alone (in a few dozen nodes). `outermost` receives the outermost of
// the loops it names, none for a constant; `named`, when given, each loop it names.
bool knownWhenUnrolled(TIntermNode* index, const LoopScope* loops, const LoopScope*& outermost,
                       std::vector<const LoopScope*>* named = nullptr) {
    outermost = nullptr;
    int outermostDepth = -1;
    int budget = 64;
    std::vector<TIntermNode*> stack{index};
    while (!stack.empty()) {
        TIntermNode* node = stack.back();
        stack.pop_back();
        if (!node) continue;
        if (--budget < 0 || userCall(node)) return false;
        if (const TIntermSymbol* s = node->getAsSymbolNode()) {
            int depth = 0;
            const LoopScope* l = loops;
            while (l && l->index != s->getId()) l = l->outer, ++depth;
            if (!l || !l->unrolled) return false;
            if (depth > outermostDepth) outermost = l, outermostDepth = depth;
            if (named && std::find(named->begin(), named->end(), l) == named->end()) named->push_back(l);
            continue;
        }
        forEachChild(node, [&](TIntermNode* child) { stack.push_back(child); });
    }
    return true;
}

bool isAccess(glslang::TOperator op) {
    return op == glslang::EOpIndexDirect || op == glslang::EOpIndexIndirect ||
           op == glslang::EOpIndexDirectStruct || op == glslang::EOpVectorSwizzle;
}

// The variable an assignment or a call's out argument writes: the symbol at the base of its
// indexing and swizzles.
const TIntermSymbol* writtenSymbol(TIntermNode* target) {
    while (target) {
        if (const TIntermSymbol* s = target->getAsSymbolNode()) return s;
        const glslang::TIntermBinary* b = target->getAsBinaryNode();
        if (!b || (b->getOp() != glslang::EOpIndexDirect && b->getOp() != glslang::EOpIndexIndirect &&
                   b->getOp() != glslang::EOpIndexDirectStruct && b->getOp() != glslang::EOpVectorSwizzle)) {
            return nullptr;
        }
        target = b->getLeft();
    }
    return nullptr;
}

// Walks the tree once without recursion (the tree can be thousands of levels deep): the
// cost of each function, the symbols the code names, the structure nesting it meets and the
// for loops that are not of the form WebGL 1 takes.
class TreeWalk {
public:
    explicit TreeWalk(TypeMeasures& types) : types_(types) {}

    std::unordered_map<std::string, FunctionCost> functions;
    std::unordered_map<long long, const TIntermSymbol*> used;  // every variable the code names
    const TType* tooNested = nullptr;                          // a structure nested too deeply
    int tooNestedLine = 0;
    std::string badLoop;  // why the first loop of another form is refused
    int badLoopLine = 0;
    std::string recursive;  // a function of a cycle of calls
    int recursiveLine = 0;

    // Walks every function after the functions it calls (a loop's calls weigh what their
    // callees cost once inlined), then the global initialisers. Functions that call each other
    // in a cycle are all walked too, the cycle named in `recursive`.
    void walkRoot(TIntermNode* root) {
        glslang::TIntermAggregate* top = root ? root->getAsAggregate() : nullptr;
        if (!top) return;
        std::unordered_map<std::string, glslang::TIntermAggregate*> bodies;
        std::vector<std::string> names;  // in the source's order
        std::vector<TIntermNode*> globalCode;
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
                if (bodies.emplace(plain(a->getName()), a).second) names.push_back(plain(a->getName()));
            } else {
                globalCode.push_back(child);
            }
        }
        for (const std::string& name : calleesFirst(bodies, names)) {
            FunctionCost& f = functions[name];
            f.line = bodies[name]->getLoc().line;
            walkCode(bodies[name], f);
            sum(f);
        }
        FunctionCost& globals = functions[kGlobals];
        for (TIntermNode* code : globalCode) walkCode(code, globals);
        sum(globals);
    }

    static constexpr const char* kGlobals = "(globals)";

private:
    // The functions in an order that puts each after every function it calls (declared
    // functions that are never defined left out); a call that closes a cycle is left out of
    // the order and names the cycle in `recursive`.
    std::vector<std::string> calleesFirst(const std::unordered_map<std::string, glslang::TIntermAggregate*>& bodies,
                                          const std::vector<std::string>& names) {
        struct Frame {
            std::string name;
            std::vector<std::string> callees;
            std::size_t next = 0;
        };
        std::vector<std::string> order;
        std::unordered_map<std::string, int> state;  // 1 being ordered, 2 ordered
        for (const std::string& start : names) {
            if (state[start] != 0) continue;
            state[start] = 1;
            std::vector<Frame> stack;
            stack.push_back({start, calleesOf(bodies.at(start)), 0});
            while (!stack.empty()) {
                Frame& frame = stack.back();
                if (frame.next == frame.callees.size()) {
                    state[frame.name] = 2;
                    order.push_back(std::move(frame.name));
                    stack.pop_back();
                    continue;
                }
                const std::string callee = frame.callees[frame.next++];
                auto body = bodies.find(callee);
                if (body == bodies.end()) continue;  // declared, never defined: the link fails
                int& calleeState = state[callee];
                if (calleeState == 1 && recursive.empty()) {
                    recursive = functionName(callee);
                    recursiveLine = body->second->getLoc().line;
                } else if (calleeState == 0) {
                    calleeState = 1;
                    stack.push_back({callee, calleesOf(body->second), 0});
                }
            }
        }
        return order;
    }

    // Walks code of a function (or the global code) whose callees were walked before.
    void walkCode(TIntermNode* code, FunctionCost& f) {
        loopSizes_ = loopSizes(code, [this](const std::string& callee) {
            auto found = functions.find(callee);
            return found == functions.end() ? Cost{0} : found->second.total.size;
        });
        samplerLoops_ = loopsIndexingSamplers(code);
        walk(code, f);
        uniformElements_.clear();
    }

    // A walked function's total: its own cost and each call's callee inlined.
    void sum(FunctionCost& f) {
        Costs total = f.own;
        for (const auto& [callee, times] : f.calls) {
            auto found = functions.find(callee);
            if (found == functions.end() || &found->second == &f) continue;
            total = addCosts(total, mulCosts(times, found->second.total));
            found->second.called = true;
            f.depth = std::max(f.depth, found->second.depth + 1);
        }
        f.total = total;
    }

    void checkNesting(const TType& type, int line) {
        if (tooNested || !type.isStruct()) return;
        if (types_.nesting(type, kMaxStructNesting) > kMaxStructNesting) {
            tooNested = &type;
            tooNestedLine = line;
        }
    }

    void refuseLoop(int line, const std::string& reason) {
        if (!badLoop.empty()) return;
        badLoop = reason;
        badLoopLine = line;
    }

    // A write to the variable inside loops: a loop's index stays as its header sets it.
    void checkWrite(TIntermNode* target, const LoopScope* loops, int line) {
        const TIntermSymbol* s = writtenSymbol(target);
        if (!s) return;
        for (const LoopScope* l = loops; l; l = l->outer) {
            if (l->index == s->getId()) {
                refuseLoop(line, "'" + plain(s->getName()) + "' : a loop's index may not be changed in its body");
                return;
            }
        }
    }

    // An index into an array that is not a uniform, when the index is not constant, reads
    // the whole array.
    Cost indirectCost(const glslang::TIntermTyped& array) {
        const TType& type = array.getType();
        if (!type.isArray() || type.getQualifier().storage == glslang::EvqUniform) return 0;
        return types_.components(type);
    }

    // What a read of a uniform through indices, fields and swizzles costs (`top` is the
    // outermost of them), the code around it running `times`: a gather for each vector read
    // when an index is not known; else, for an element of a uniform array, its components,
    // once in the function for each element (an element an unrolled loop's index picks is
    // another one in each trip). A uniform that is no array is weighed once for the whole
    // shader.
    Costs uniformReadCost(const glslang::TIntermBinary& top, const LoopScope* loops, Costs times) {
        bool known = true;
        Cost trips = 1;       // the elements the read reaches, one a trip of the loops it names
        std::string element;  // which element, in the function: its indices and fields
        TIntermNode* base = top.getLeft();
        for (const glslang::TIntermBinary* b = &top; b && isAccess(b->getOp()); b = base->getAsBinaryNode()) {
            if (b->getOp() == glslang::EOpIndexIndirect) {
                const LoopScope* outermost = nullptr;
                std::vector<const LoopScope*> named;
                known = known && knownWhenUnrolled(b->getRight(), loops, outermost, &named);
                for (const LoopScope* l : named) trips = mulCost(trips, l->trips);
                // An index that is a loop's index names the same element wherever it stands.
                const TIntermSymbol* index = b->getRight()->getAsSymbolNode();
                element += "[" +
                           (index ? "i" + std::to_string(index->getId())
                                  : std::to_string(reinterpret_cast<std::uintptr_t>(b->getRight()))) +
                           "]";
            } else if (b->getOp() != glslang::EOpVectorSwizzle) {
                double index = 0;
                constantValue(b->getRight(), index);
                element += "." + std::to_string(static_cast<long long>(index));
            }
            base = b->getLeft();
        }
        const TIntermSymbol* symbol = base->getAsSymbolNode();
        if (!symbol || symbol->getQualifier().storage != glslang::EvqUniform) return {};
        const Cost rows = std::max<Cost>(types_.rows(top.getType()), 1);
        if (!known)
            return mulCosts(times,
                            {mulCost(rows, kUniformGatherWeight), mulCost(rows, kUniformGatherWeight)});
        if (!symbol->getType().isArray()) return {};
        if (!uniformElements_.insert(std::to_string(symbol->getId()) + element).second) return {};
        return {mulCost(trips, mulCost(types_.components(top.getType()), kUniformComponentWeight)), 0};
    }

    struct Item {
        TIntermNode* node;
        Costs times;
        TIntermNode* before;  // the statement before it in its sequence (a for loop's start)
        const LoopScope* loops;
        bool inAccess = false;  // the value an index, field or swizzle reads from
    };

    void walk(TIntermNode* start, FunctionCost& f) {
        std::vector<Item> stack{{start, {1, 1}, nullptr, nullptr}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            TIntermNode* node = item.node;
            if (!node) continue;
            const Costs times = item.times;
            const LoopScope* loops = item.loops;
            const int line = node->getLoc().line;
            const glslang::TIntermOperator* op = node->getAsOperator();
            const Cost weight = op ? operationWeight(*op) : 1;
            f.own = addCosts(f.own, mulCosts(times, {weight, weight}));
            if (glslang::TIntermTyped* typed = node->getAsTyped()) checkNesting(typed->getType(), line);
            if (const TIntermSymbol* s = node->getAsSymbolNode()) {
                used.emplace(s->getId(), s);
            } else if (glslang::TIntermUnary* u = node->getAsUnaryNode()) {
                if (u->modifiesState()) checkWrite(u->getOperand(), loops, line);
                stack.push_back({u->getOperand(), times, nullptr, loops});
            } else if (glslang::TIntermBinary* b = node->getAsBinaryNode()) {
                if (b->modifiesState()) checkWrite(b->getLeft(), loops, line);
                // The GL reads every element of a local array for an index it cannot know:
                // the code it makes holds a read and a choice of each component, and a run
                // reads them all. An index an unrolled loop gives is a constant in each copy of
                // its body: the code for an unknown one is counted once, as if the GL kept the
                // loop.
                if (b->getOp() == glslang::EOpIndexIndirect) {
                    const Cost all = indirectCost(*b->getLeft());
                    const LoopScope* outermost = nullptr;
                    const Costs code = knownWhenUnrolled(b->getRight(), loops, outermost) && outermost
                                           ? outermost->outside
                                           : times;
                    f.own = addCosts(f.own, mulCosts(code, {mulCost(all, kIndirectComponentWeight), 0}));
                    f.own = addCosts(f.own, mulCosts(times, {0, all}));
                }
                if (isAccess(b->getOp()) && !item.inAccess)
                    f.own = addCosts(f.own, uniformReadCost(*b, loops, times));
                stack.push_back({b->getLeft(), times, nullptr, loops, isAccess(b->getOp())});
                stack.push_back({b->getRight(), times, nullptr, loops});
            } else if (glslang::TIntermSelection* s = node->getAsSelectionNode()) {
                stack.push_back({s->getCondition(), times, nullptr, loops});
                stack.push_back({s->getTrueBlock(), times, nullptr, loops});
                stack.push_back({s->getFalseBlock(), times, nullptr, loops});
            } else if (glslang::TIntermLoop* loop = node->getAsLoopNode()) {
                LoopForm form;
                std::string reason;
                Cost trips = 1;
                const bool counted = readLoopForm(*loop, item.before, form, reason);
                if (counted) {
                    trips = tripCount(form);
                } else {
                    refuseLoop(line, "'for' : " + reason);
                }
                // The GL unrolls a short loop of a small body, and every loop that indexes
                // samplers by its index (it must: a sampler's index is a constant); any other
                // it compiles once.
                const auto size = loopSizes_.find(loop);
                const bool unrolled = samplerLoops_.count(loop) ||
                                      (trips <= kUnrolledTrips && size != loopSizes_.end() &&
                                       mulCost(trips, size->second) <= kUnrolledNodes);
                if (counted) {
                    scopes_.push_back(
                        std::make_unique<LoopScope>(LoopScope{form.index, unrolled, trips, times, loops}));
                    loops = scopes_.back().get();
                }
                const Costs inner = mulCosts(times, {unrolled ? trips : 1, trips});
                stack.push_back({loop->getBody(), inner, nullptr, loops});
                stack.push_back({loop->getTest(), inner, nullptr, loops});
                stack.push_back({loop->getTerminal(), inner, nullptr, item.loops});
            } else if (glslang::TIntermBranch* branch = node->getAsBranchNode()) {
                stack.push_back({branch->getExpression(), times, nullptr, loops});
            } else if (glslang::TIntermSwitch* sw = node->getAsSwitchNode()) {
                stack.push_back({sw->getCondition(), times, nullptr, loops});
                stack.push_back({sw->getBody(), times, nullptr, loops});
            } else if (glslang::TIntermAggregate* a = node->getAsAggregate()) {
                glslang::TIntermSequence& children = a->getSequence();
                if (a->getOp() == glslang::EOpFunctionCall && a->isUserDefined()) {
                    f.calls.emplace_back(plain(a->getName()), times);
                    // An out or inout argument is written by the call.
                    const glslang::TQualifierList& qualifiers = a->getQualifierList();
                    for (std::size_t i = 0; i < children.size() && i < qualifiers.size(); ++i) {
                        if (qualifiers[i] == glslang::EvqOut || qualifiers[i] == glslang::EvqInOut)
                            checkWrite(children[i], loops, line);
                    }
                }
                for (std::size_t i = 0; i < children.size(); ++i)
                    stack.push_back({children[i], times, i > 0 ? children[i - 1] : nullptr, loops});
            }
        }
    }

    TypeMeasures& types_;
    std::vector<std::unique_ptr<LoopScope>> scopes_;
    std::unordered_map<const glslang::TIntermLoop*, Cost> loopSizes_;
    std::unordered_set<const glslang::TIntermLoop*> samplerLoops_;
    std::unordered_set<std::string> uniformElements_;  // the elements of uniform arrays weighed
};

bool builtIn(const TIntermSymbol& s) {
    return s.getName().compare(0, 3, "gl_") == 0;
}

}  // namespace

void findDivisions(const glslang::TIntermediate& tree, std::vector<DivisionSite>& divisions,
                   std::vector<ShaderFunction>& functions) {
    // Each defined function (by its full name, overloads apart): whether it writes outside
    // itself, and whom it calls.
    struct Body {
        bool writesOutside = false;
        std::vector<std::string> callees;
    };
    std::unordered_map<std::string, Body> bodies;
    std::vector<std::string> order;
    // A write the function keeps to itself: to a local variable or a copy of an in parameter.
    auto writesOutside = [](TIntermNode* target) {
        const TIntermSymbol* s = writtenSymbol(target);
        if (!s) return true;
        const glslang::TStorageQualifier storage = s->getQualifier().storage;
        return storage != glslang::EvqTemporary && storage != glslang::EvqIn;
    };
    struct Item {
        TIntermNode* node;
        Body* function;  // the function the node lies in, none in the global code
    };
    std::vector<Item> stack{{tree.getTreeRoot(), nullptr}};
    while (!stack.empty()) {
        TIntermNode* node = stack.back().node;
        Body* function = stack.back().function;
        stack.pop_back();
        if (!node) continue;
        if (glslang::TIntermBinary* b = node->getAsBinaryNode();
            b && (b->getOp() == glslang::EOpDiv || b->getOp() == glslang::EOpDivAssign)) {
            const TType& divisor = b->getRight()->getType();
            const glslang::TBasicType basic = divisor.getBasicType();
            divisions.push_back({b->getLoc().line, b->getLoc().column,
                                 basic == glslang::EbtInt || basic == glslang::EbtUint,
                                 std::max(divisor.getVectorSize(), 1)});
        }
        glslang::TIntermAggregate* a = node->getAsAggregate();
        if (a && a->getOp() == glslang::EOpFunction) {
            const std::string name = plain(a->getName());
            if (bodies.count(name) == 0) order.push_back(name);
            function = &bodies[name];
        } else if (function) {
            if (a && a->getOp() == glslang::EOpParameters) {
                for (TIntermNode* p : a->getSequence()) {
                    const TIntermSymbol* param = p ? p->getAsSymbolNode() : nullptr;
                    const glslang::TStorageQualifier storage =
                        param ? param->getQualifier().storage : glslang::EvqTemporary;
                    if (storage == glslang::EvqOut || storage == glslang::EvqInOut)
                        function->writesOutside = true;
                }
            } else if (glslang::TIntermAggregate* call = userCall(node)) {
                function->callees.push_back(plain(call->getName()));
                const glslang::TQualifierList& qualifiers = call->getQualifierList();
                const glslang::TIntermSequence& args = call->getSequence();
                for (std::size_t i = 0; i < args.size() && i < qualifiers.size(); ++i) {
                    if ((qualifiers[i] == glslang::EvqOut || qualifiers[i] == glslang::EvqInOut) &&
                        writesOutside(args[i]))
                        function->writesOutside = true;
                }
            } else if (glslang::TIntermUnary* u = node->getAsUnaryNode(); u && u->modifiesState()) {
                function->writesOutside = function->writesOutside || writesOutside(u->getOperand());
            } else if (glslang::TIntermBinary* w = node->getAsBinaryNode(); w && w->modifiesState()) {
                function->writesOutside = function->writesOutside || writesOutside(w->getLeft());
            }
        }
        forEachChild(node, [&](TIntermNode* child) { stack.push_back({child, function}); });
    }
    // A function is pure when it writes nothing outside itself and calls only pure functions
    // (one declared and never defined is not): impurity passes from each callee to its
    // callers.
    std::unordered_map<std::string, std::vector<std::string>> callers;
    std::vector<std::string> impure;
    std::unordered_set<std::string> marked;
    for (const auto& [name, body] : bodies) {
        if (body.writesOutside && marked.insert(name).second) impure.push_back(name);
        for (const std::string& callee : body.callees) {
            callers[callee].push_back(name);
            if (bodies.count(callee) == 0 && marked.insert(callee).second) impure.push_back(callee);
        }
    }
    while (!impure.empty()) {
        const std::string callee = std::move(impure.back());
        impure.pop_back();
        for (const std::string& caller : callers[callee])
            if (marked.insert(caller).second) impure.push_back(caller);
    }
    std::unordered_map<std::string, std::size_t> byName;
    for (const std::string& name : order) {
        std::string spelt = functionName(name);
        const bool pure = marked.count(name) == 0;
        auto [at, added] = byName.emplace(spelt, functions.size());
        if (added) {
            functions.push_back({std::move(spelt), pure});
        } else {
            functions[at->second].pure = functions[at->second].pure && pure;
        }
    }
}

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
    if (!walk.badLoop.empty()) {
        failAt(log, walk.badLoopLine, walk.badLoop);
        return false;
    }
    if (!walk.recursive.empty()) {
        failAt(log, walk.recursiveLine, walk.recursive, "a function may not call itself, directly or through others");
        return false;
    }
    // The GL inlines every call: a chain of calls costs it memory that grows with the square
    // of its depth.
    // Named by the function where the nesting passes the bound.
    const FunctionCost* deepest = nullptr;
    std::string deepestName;
    for (const auto& [name, f] : walk.functions) {
        if (f.depth > kMaxCallDepth && (!deepest || f.depth < deepest->depth)) deepest = &f, deepestName = name;
    }
    if (deepest) {
        failAt(log, deepest->line, functionName(deepestName),
               "calls may be nested at most " + std::to_string(kMaxCallDepth) + " deep");
        return false;
    }
    // The uniforms it uses, against the stage's uniform vectors: their components are
    // counted first, so a huge array is refused before it is laid out.
    const long vectors = vertex ? limits.vertexUniformVectors : limits.fragmentUniformVectors;
    const char* stage = vertex ? "vertex" : "fragment";
    std::vector<const TIntermSymbol*> uniforms, arrays, varyings, attributes;
    for (const auto& entry : walk.used) {
        const TIntermSymbol* s = entry.second;
        const glslang::TStorageQualifier storage = s->getQualifier().storage;
        if (builtIn(*s)) continue;
        if (storage == glslang::EvqUniform) {
            uniforms.push_back(s);
        } else if (storage == glslang::EvqVaryingIn || storage == glslang::EvqVaryingOut) {
            // A fragment shader's varyings come in; a vertex shader's go out (its inputs are
            // attributes).
            if (storage == (vertex ? glslang::EvqVaryingOut : glslang::EvqVaryingIn)) {
                varyings.push_back(s);
            } else if (vertex) {
                attributes.push_back(s);
            }
        } else if (types.holdsArray(s->getType())) {
            arrays.push_back(s);
        }
    }
    // The same order for every run: the packing and the messages do not depend on hashing.
    auto byId = [](const TIntermSymbol* a, const TIntermSymbol* b) { return a->getId() < b->getId(); };
    std::sort(uniforms.begin(), uniforms.end(), byId);
    std::sort(arrays.begin(), arrays.end(), byId);
    std::sort(varyings.begin(), varyings.end(), byId);
    std::sort(attributes.begin(), attributes.end(), byId);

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

    // What a vertex or fragment runs: main and the global initialisers, every loop in full.
    // (What the GL's compiler, linker and first draw make of the code is judged in the helper
    // before the GL sees it; what each draw of the program costs here grows with this, which a
    // draw of one pixel there cannot tell.)
    Costs cost = walk.functions[TreeWalk::kGlobals].total;
    if (auto main = walk.functions.find("main("); main != walk.functions.end())
        cost = addCosts(cost, main->second.total);
    if (cost.run > kMaxShaderRun) {
        failAt(log, 0,
               "the shader is too costly to run: more than " + std::to_string(kMaxShaderRun) +
                   " operations for each vertex or fragment once its loops run");
        return false;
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
        summary->attributes.clear();
        for (const TIntermSymbol* s : attributes)
            summary->attributes.push_back({plain(s->getName()), static_cast<int>(types.rows(s->getType()))});
    }
    return true;
}

}  // namespace nimbo::webgl1
