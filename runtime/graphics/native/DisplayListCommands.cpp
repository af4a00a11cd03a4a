/*
 * Decodes and runs the per-frame display-list command buffer. runCommands walks the buffer command
 * by command. For each id, commandLength finds the argument length from a fixed table, or from
 * count words and texts inside the command. Only after that length fits before the end index does
 * execute get a view cut to exactly those words. execute sends filter and bitmap-data commands to
 * those objects and everything else to the node named by the first argument, often passing the
 * rest on to the node's own applyCommand.
 */
#include "runtime/graphics/native/DisplayListCommands.h"

#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/CommandArgs.h"
#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RendererLimits.h"

namespace nimbo {

namespace {

// Unknown means the id has no entry in commandLength. Malformed means a count, text or short
// command would run past the words left.
enum class Length { Ok, Unknown, Malformed };

// Words after a count word at `k`: base + count × per; checked against what is left.
Length counted(const CommandArgs& a, size_t k, std::int64_t base, std::int64_t per, size_t& len) {
    // The count word itself must lie in the view; past it, i() would read 0, which would pass as a
    // valid count.
    if (k >= a.size()) return Length::Malformed;
    std::int64_t n = a.i(k);
    // Negative counts and counts over the renderer limit are refused before the multiplication.
    if (n < 0 || n > RendererLimits::current().maxCommandCount) return Length::Malformed;
    // With base 2 and per 1, a count of 4 gives 6 words: the target id, the count word and four
    // values.
    std::int64_t total = base + n * per;
    if (total > static_cast<std::int64_t>(a.size())) return Length::Malformed;
    len = static_cast<size_t>(total);
    return Length::Ok;
}

// The number of words after the id word, from the command's own words. `a` holds every
// word up to the end index.
Length commandLength(std::int32_t id, const CommandArgs& a, size_t& len) {
    // Fixed lengths include the first argument, usually the target id. Reads past the view give 0,
    // so a handler always sees zeros, never the next command's words.
    switch (id) {
    case 140: case 142: case 148: case 149: case 154: case 165: case 172: case 177:
        len = 1;
        return Length::Ok;
    case 2: case 5: case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108:
    case 114: case 115: case 116: case 117: case 118: case 126: case 131: case 135: case 137:
    case 150: case 168: case 169: case 170: case 176: case 178: case 179: case 903:
        len = 2;
        return Length::Ok;
    case 3: case 4: case 152: case 160: case 161:
        len = 3;
        return Length::Ok;
    case 155: case 158:
        len = 4;
        return Length::Ok;
    case 124: case 127: case 128: case 136: case 156: case 159: case 162:
        len = 5;
        return Length::Ok;
    case 125: case 157: case 163: case 164:
        len = 7;
        return Length::Ok;
    case 167:
        len = 12;
        return Length::Ok;
    case 134: case 144: case 145: case 146: case 175: case 901: case 904:
        // The count is at word 1, and the values follow at word 2.
        return counted(a, 1, 2, 1, len);
    case 151:
        return counted(a, 1, 3, 1, len);
    case 173:
        // The filter id and a uniform index come first, the count is at word 2, and the floats
        // start at word 3.
        return counted(a, 2, 3, 1, len);
    case 153:
        // For example, a count of 3 gives 9 + 3 × 2 = 15 words.
        return counted(a, 2, 9, 2, len);
    case 171:
        return counted(a, 2, 3, 10, len);
    case 166:
        if (a.size() < 2) return Length::Malformed;
        // A negative word 1 clears the source and carries no source id, so the command is 2 words;
        // otherwise it is 3.
        len = a.i(1) < 0 ? 2 : 3;
        return Length::Ok;
    case 174: {
        // Three NUL-terminated texts start at word 2. Each advances pos by its words, padding
        // included: a 5-byte text takes 5/4 + 1 = 2 words. A text without its NUL in view gives 0
        // and refuses the command.
        size_t pos = 2;
        for (int s = 0; s < 3; ++s) {
            size_t used = 0;
            a.text(pos, &used);
            if (used == 0) return Length::Malformed;
            pos += used;
        }
        // pos already counts the two leading words, so it is the whole length.
        len = pos;
        return Length::Ok;
    }
    default:
        // Without a length, the start of the next command cannot be found, so the walk must stop.
        return Length::Unknown;
    }
}

// Four consecutive floats: x, y, width and height.
RectF rectAt(const CommandArgs& a, size_t k) { return RectF{a.f(k), a.f(k + 1), a.f(k + 2), a.f(k + 3)}; }

// One buffer is reused by every call, so the returned reference holds only the latest request's
// floats.
std::vector<float>& scratchFloats(size_t n) {
    static std::vector<float> floats;
    floats.resize(n);
    return floats;
}

// Kind-specific commands reach the node only when it is of the kind.
void toKind(DisplayNode* n, std::int32_t kind, std::int32_t id, const CommandArgs& a) {
    // from(1) drops the node id, so applyCommand sees its own arguments from word 0.
    if (n && n->kind == kind) n->applyCommand(id, a.from(1));
}

void execute(std::int32_t id, const CommandArgs& a) {
    // Filter and bitmap-data commands name those objects; everything else a node.
    switch (id) {
    case 136:
        if (FilterData* f = NativeRenderer::filter(a.i(0))) f->setPadding(a.f(1), a.f(2), a.f(3), a.f(4));
        return;
    case 142:
        NativeRenderer::destroyFilter(NativeRenderer::filter(a.i(0)));
        return;
    case 173:
        if (FilterData* f = NativeRenderer::filter(a.i(0))) {
            // counted already bounded n by the limit and the command length, so all n floats are
            // copied.
            std::int32_t n = a.i(2);
            std::vector<float>& v = scratchFloats(n);
            a.copyFloats(3, n, v.data());
            f->setUniform(a.i(1), v.data(), n);
        }
        return;
    case 174:
        if (FilterData* f = NativeRenderer::filter(a.i(0))) {
            size_t w1 = 0, w2 = 0;
            std::string_view vertex = a.text(2, &w1);
            // Each text starts where the previous one's words end, as measured in commandLength.
            std::string_view fragment = a.text(2 + w1, &w2);
            std::string_view names = a.text(2 + w1 + w2);
            f->type = a.i(1);
            f->setFilterData(vertex, fragment, names);
        }
        return;
    case 175:
        if (FilterData* f = NativeRenderer::filter(a.i(0))) {
            std::int32_t n = a.i(1);
            std::vector<float>& v = scratchFloats(n);
            a.copyFloats(2, n, v.data());
            f->setValues(v.data(), n);
        }
        return;
    case 166:
        if (BitmapData* b = NativeRenderer::bitmapData(a.i(0))) {
            // A negative kind means no source, so both fields take their none values.
            if (a.i(1) < 0) {
                b->sourceKind = BitmapData::kNone;
                b->sourceId = -1;
            } else {
                b->sourceKind = a.i(1);
                b->sourceId = a.i(2);
            }
        }
        return;
    case 172:
        NativeRenderer::destroyBitmapData(NativeRenderer::bitmapData(a.i(0)));
        return;
    default:
        break;
    }

    // Every remaining command names its node in word 0. Only 901 and 904 log when that node is
    // missing.
    DisplayNode* n = NativeRenderer::node(a.i(0));
    if (id == 901 || id == 904) {
        // These two commands reach only particle nodes; any other target is logged as an error.
        if (!n || n->kind != kParticleNode) {
            Log::print(Log::Error, "error: cmdbuffer mdIndex = %d error \n", id);
            return;
        }
        n->applyCommand(id, a.from(1));
        return;
    }
    if (!n) return;
    // This is null for nodes that are not containers, and the child commands below then do
    // nothing.
    ContainerNode* container = n->asContainer();

    switch (id) {
    case 2:
        if (DisplayNode* child = NativeRenderer::node(a.i(1)); child && container) container->removeChild(child);
        break;
    case 3:
        // addChildAt also refuses to make a node its own ancestor and refuses nesting deeper than
        // the display depth limit.
        if (DisplayNode* child = NativeRenderer::node(a.i(1)); child && container)
            container->addChildAt(child, a.i(2));
        break;
    case 4:
        // swapChildren checks both indices and does nothing while a sort mode is set.
        if (container) container->swapChildren(a.i(1), a.i(2));
        break;
    case 5:
        if (container) container->setChildrenSortMode(a.i(1));
        break;
    case 101: n->setX(a.f(1)); break;
    case 102: n->setY(a.f(1)); break;
    case 103: n->setRotation(a.f(1)); break;
    case 104: n->setScaleX(a.f(1)); break;
    case 105: n->setScaleY(a.f(1)); break;
    case 106: n->setSkewX(a.f(1)); break;
    case 107: n->setSkewY(a.f(1)); break;
    case 108: n->setAlpha(a.f(1)); break;
    case 114: n->setWidth(a.f(1)); break;
    case 115: n->setHeight(a.f(1)); break;
    case 116: n->setAnchorOffsetX(a.f(1)); break;
    case 117: n->setAnchorOffsetY(a.f(1)); break;
    // Only a word of exactly 1 makes the node visible.
    case 118: n->setVisible(a.b(1)); break;
    case 124: toKind(n, kBitmapNode, id, a); break;
    case 125:
        n->setMatrix(a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.f(6));
        // A new matrix changes how the node looks inside any cached ancestor.
        n->markDirty(true);
        break;
    case 126: n->setBlendMode(a.i(1)); break;
    case 127: n->setMaskRect(rectAt(a, 1)); break;
    case 128: n->setScrollRect(rectAt(a, 1)); break;
    case 131: n->setMaskId(a.i(1)); break;
    case 134: {
        std::int32_t count = a.i(1);
        std::vector<FilterRef> list;
        list.reserve(count);
        // Each id gets an entry even when the lookup finds no filter; measure skips such
        // references.
        for (std::int32_t k = 0; k < count; ++k) list.emplace_back(NativeRenderer::filter(a.i(2 + k)));
        n->setFilters(std::move(list));
        break;
    }
    case 135: n->setCacheAsBitmap(a.b(1)); break;
    case 137: toKind(n, kTextNode, id, a); break;
    // The node is destroyed at once here, not queued on the display list's release lists.
    case 140: NativeRenderer::destroyNode(n); break;
    case 144: case 145: case 146: toKind(n, kMeshNode, id, a); break;
    case 148: case 152: case 153: case 154: case 155: case 156: case 157: case 158: case 159: case 160:
    case 161: case 162: case 163: case 164: case 165:
        // Drawing commands go to the node's graphics object; nodes without one ignore them.
        if (DisplayNode* g = n->graphics()) g->applyCommand(id, a.from(1));
        break;
    case 149: toKind(n, kTextNode, id, a); break;
    case 150: toKind(n, kBitmapNode, id, a); break;
    case 151:
        if (n->kind == kTextNode) {
            n->markDirty(true);
            n->applyCommand(id, a.from(1));
        }
        break;
    case 167:
        // Three kinds accept this command, so it bypasses toKind's single-kind check.
        if (n->kind == kBitmapNode || n->kind == kMeshNode || n->kind == kParticleNode)
            n->applyCommand(id, a.from(1));
        break;
    case 168: toKind(n, kBitmapNode, id, a); break;
    case 169: toKind(n, kMeshNode, id, a); break;
    case 170: toKind(n, kParticleNode, id, a); break;
    case 171: toKind(n, kBitmapBatchNode, id, a); break;
    // The new z-index re-sorts the parent at once when that parent has sortable children.
    case 176: n->setZIndex(a.f(1)); break;
    case 177:
        if (container) container->sortChildren();
        break;
    case 178: n->setSortableChildren(a.b(1)); break;
    case 179: n->setTint(a.i(1)); break;
    case 903: toKind(n, kParticleNode, id, a); break;
    default:
        break;
    }
}

}  // namespace

size_t runCommands(DisplayList& list, const void* data, size_t byteLength) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A trailing partial word is ignored.
    size_t words = byteLength / 4;
    CommandArgs all(bytes, words);
    if (!bytes || words < 2) {
        Log::print(Log::Error, "display list buffer of %zu bytes has no header", byteLength);
        return 0;
    }
    // Word 0, the command count, is not read; the walk relies only on the end index.
    std::int32_t endIndex = all.i(1);
    // An end index of 2 means a header with no commands: the loop never runs and 0 is returned.
    if (endIndex < 2 || static_cast<size_t>(endIndex) > words) {
        Log::print(Log::Error, "display list buffer end index %d outside its %zu words", endIndex, words);
        return 0;
    }
    size_t end = static_cast<size_t>(endIndex);
    size_t pos = 2;
    size_t ran = 0;
    while (pos < end) {
        std::int32_t id = all.i(pos);
        // rest stops at the end index, not the buffer end, so counts and texts cannot reach past
        // it.
        CommandArgs rest(bytes + (pos + 1) * 4, end - pos - 1);
        size_t len = 0;
        switch (commandLength(id, rest, len)) {
        case Length::Unknown:
            Log::print(Log::Error, "undefined cmd id: %d \n", id);
            // The commands before this one stay applied, and ran counts them.
            return ran;
        case Length::Malformed:
            Log::print(Log::Error, "display list command %d at word %zu runs past the end index %zu", id, pos, end);
            return ran;
        case Length::Ok:
            break;
        }
        // commandLength does not check fixed lengths itself; this catches them, for example a
        // 7-word command with only 4 words left.
        if (len > rest.size()) {
            Log::print(Log::Error, "display list command %d at word %zu runs past the end index %zu", id, pos, end);
            return ran;
        }
        // The view holds exactly len words, so no handler can read into the next command.
        execute(id, CommandArgs(bytes + (pos + 1) * 4, len));
        ++ran;
        // A command 101 at word 2 uses words 2 to 4, and the next id is read at word 5.
        pos += 1 + len;
    }
    return ran;
}

}  // namespace nimbo
