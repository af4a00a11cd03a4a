// The display-list command buffer: command lengths, node and filter commands, and what
// malformed buffers do.
#include <functional>

#include "NrFixture.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/FilterData.h"
#include "support/LogCapture.h"

using namespace nimbo;
using nrtest::CommandWriter;

namespace {

// A node that records the kind-specific commands it receives.
class RecordingNode : public DisplayNode {
public:
    // Registering in the node table gives the node the id that buffered commands use to name it,
    // so a command written with this id reaches applyCommand below.
    explicit RecordingNode(std::int32_t kind) : DisplayNode(kind) {
        id = static_cast<std::int32_t>(NativeRenderer::nodeTable().add(this));
    }
    // Nothing is applied: only the command id and its argument count are kept, in the same order,
    // so a test can check both which commands arrived and how many words the parser handed over.
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override {
        ids.push_back(commandId);
        sizes.push_back(args.size());
    }
    // A node of any other kind reports no graphics part, so in KindCommandsGoOnlyToTheirKind a 152
    // sent to the bitmap node is not recorded.
    DisplayNode* graphics() override { return kind == kGraphicsNode ? this : nullptr; }
    std::vector<std::int32_t> ids;
    std::vector<size_t> sizes;
};

}  // namespace

using DisplayListCommandsTest = nrtest::NrTest;

// Each variable-length command is followed by setX on a marker node: the marker only moves
// when the parser advanced by exactly the command's length.
TEST_F(DisplayListCommandsTest, LengthsOfTheVariableCommands) {
    struct Case {
        const char* name;
        std::int32_t kind;  // of the node the command names
        std::function<void(CommandWriter&, std::int32_t node, std::int32_t filter, std::int32_t bitmap)> write;
        std::int32_t recorded;  // command id the node should see, 0 for none
        // Counted from the words written after the node id, e.g. 153: type 0, stop count 2, six
        // numbers, then two stops of ratio and colour, 2 + 6 + 4 = 12.
        size_t argWords;        // words after the node word
    };
    // Cases with kind 0 name a filter or a bitmap data object rather than a node, so the target
    // must record nothing; 134 sends the filters to the node, not to its applyCommand.
    const Case cases[] = {
        {"134 filters", kBitmapNode, [](CommandWriter& w, int n, int f, int) { w.i(134).i(n).i(2).i(f).i(777); }, 0, 0},
        {"144 mesh", kMeshNode, [](CommandWriter& w, int n, int, int) { w.i(144).i(n).i(3).f(1).f(2).f(3); }, 144, 4},
        {"145 mesh", kMeshNode, [](CommandWriter& w, int n, int, int) { w.i(145).i(n).i(0); }, 145, 1},
        {"146 mesh", kMeshNode, [](CommandWriter& w, int n, int, int) { w.i(146).i(n).i(1).f(0); }, 146, 2},
        {"151 text of 5 bytes", kTextNode,
         [](CommandWriter& w, int n, int, int) { w.i(151).i(n).i(2).i(10).s("hello"); }, 151, 4},
        {"153 gradient", kGraphicsNode,
         [](CommandWriter& w, int n, int, int) {
             w.i(153).i(n).i(0).i(2).f(1).f(0).f(0).f(1).f(0).f(0).f(0).i(0xFF0000FF).f(1).i(0x00FF00FF);
         },
         153, 12},
        {"166 without source", 0, [](CommandWriter& w, int, int, int b) { w.i(166).i(b).i(-1); }, 0, 0},
        {"166 with source", 0, [](CommandWriter& w, int, int, int b) { w.i(166).i(b).i(1).i(3); }, 0, 0},
        {"171 batch", kBitmapBatchNode,
         [](CommandWriter& w, int n, int, int b) {
             // Bitmap id, count 1 and ten floats: 12 words reach the node.
             w.i(171).i(n).i(b).i(1);
             for (int k = 0; k < 10; ++k) w.f(k);
         },
         171, 12},
        {"173 uniform", 0, [](CommandWriter& w, int, int f, int) { w.i(173).i(f).i(0).i(2).f(1).f(2); }, 0, 0},
        {"174 programs", 0,
         [](CommandWriter& w, int, int f, int) { w.i(174).i(f).i(4).s("vs").s("fragment").s("a b "); }, 0, 0},
        {"175 values", 0, [](CommandWriter& w, int, int f, int) { w.i(175).i(f).i(3).f(2).f(7).f(8); }, 0, 0},
        {"901 particle config", kParticleNode,
         [](CommandWriter& w, int n, int, int) { w.i(901).i(n).i(2).f(3).f(50); }, 901, 3},
        {"904 config and start", kParticleNode,
         [](CommandWriter& w, int n, int, int) { w.i(904).i(n).i(0); }, 904, 1},
        {"167 texture values", kBitmapNode,
         [](CommandWriter& w, int n, int, int) {
             // Command 167 carries no count: a fixed ten floats and one int, 11 words.
             w.i(167).i(n);
             for (int k = 0; k < 10; ++k) w.f(k);
             w.i(1);
         },
         167, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayNode* marker = make(1);
        // A bitmap node is used when the case names no node, only so that target->ids can be
        // checked empty.
        auto* target = new RecordingNode(c.kind ? c.kind : kBitmapNode);
        FilterData* filter = NativeRenderer::createFilter(nullptr);
        BitmapDataRef* bitmap = NativeRenderer::createBitmapData(nullptr);
        CommandWriter w;
        // The bitmap's id is taken from the object behind the reference, not from the reference
        // itself.
        c.write(w, target->id, filter->id, bitmap->get()->id);
        w.i(101).i(marker->id).f(42);
        // Two commands counted means the parser reached the marker's setX; a length misread by
        // even one word would misalign it and x would not become 42.
        EXPECT_EQ(w.run(), 2u);
        EXPECT_FLOAT_EQ(marker->x, 42);
        if (c.recorded) {
            ASSERT_EQ(target->ids.size(), 1u);
            EXPECT_EQ(target->ids[0], c.recorded);
            EXPECT_EQ(target->sizes[0], c.argWords);
        } else {
            EXPECT_TRUE(target->ids.empty());
        }
        // Each case creates its own filter and bitmap data, so both are released before the next
        // one.
        filter->release();
        NativeRenderer::releaseBitmapData(bitmap);
    }
}

TEST_F(DisplayListCommandsTest, FilterAndBitmapDataCommands) {
    testsupport::LogCapture log;
    FilterData* f = NativeRenderer::createFilter(nullptr);
    BitmapDataRef* b = NativeRenderer::createBitmapData(nullptr);
    DisplayNode* n = make(1);
    CommandWriter w;
    w.i(174).i(f->id).i(4).s("vertex").s("fragment").s("matrix colorAdd ");
    w.i(175).i(f->id).i(6).f(3).f(1).f(2).f(3).f(1).f(9);
    // Slot 1 of count 1 overwrites the 9 loaded above with 5; the expected slots show each slot's
    // count stored just before its values: 3 at index 0, values at 1 to 3, then 1 at 4 and the
    // value at 5.
    w.i(173).i(f->id).i(1).i(1).f(5);
    w.i(173).i(f->id).i(0).i(2).f(7).f(7);  // wrong count for the slot: ignored
    w.i(136).i(f->id).f(1).f(2).f(3).f(4);
    w.i(166).i(b->get()->id).i(0).i(12);
    // 9999 names no filter, yet the node still keeps two entries, the second null.
    w.i(134).i(n->id).i(2).i(f->id).i(9999);
    w.run();
    EXPECT_EQ(f->type, 4);
    EXPECT_EQ(f->vertexSource, "vertex");
    EXPECT_EQ(f->fragmentSource, "fragment");
    ASSERT_EQ(f->slots.size(), 2u);
    EXPECT_EQ(f->slots[0].offset, 1);
    EXPECT_EQ(f->slots[0].count, 3);
    EXPECT_EQ(f->slots[1].offset, 5);
    EXPECT_EQ(f->slots[1].count, 1);
    EXPECT_EQ(f->values, (std::vector<float>{3, 1, 2, 3, 1, 5}));
    EXPECT_EQ(f->uniformIndex.at("colorAdd"), 1);
    EXPECT_TRUE(f->hasPadding);
    EXPECT_FLOAT_EQ(f->paddingRight, 4);
    EXPECT_EQ(b->get()->sourceKind, BitmapData::kImage);
    EXPECT_EQ(b->get()->sourceId, 12);
    ASSERT_EQ(n->filters.size(), 2u);
    EXPECT_EQ(n->filters[0].get(), f);
    EXPECT_EQ(n->filters[1].get(), nullptr);

    // Another length of values is refused with the message; the values stay.
    CommandWriter again;
    // Two values against the six already stored is refused as a whole, with an error logged.
    again.i(175).i(f->id).i(2).f(0).f(0);
    again.run();
    EXPECT_TRUE(log.contains("ERROR", "filter uniform data length error !"));
    EXPECT_EQ(f->values.size(), 6u);

    // 142 and 172 destroy at once; the node skips the destroyed filter.
    std::int32_t bitmapId = b->get()->id;
    std::int32_t filterId = f->id;
    CommandWriter destroy;
    // Both objects are destroyed within this buffer, with no later release needed for that.
    destroy.i(142).i(filterId).i(172).i(bitmapId);
    destroy.run();
    EXPECT_EQ(NativeRenderer::filter(filterId), nullptr);
    // The object itself remains usable after destruction: its id is -1 and the node's entry reads
    // null, and the test's references are still released below.
    EXPECT_EQ(f->id, -1);
    EXPECT_EQ(n->filters[0].get(), nullptr);
    EXPECT_EQ(b->get(), nullptr);
    EXPECT_EQ(NativeRenderer::bitmapData(bitmapId), nullptr);
    f->release();
    NativeRenderer::releaseBitmapData(b);
}

TEST_F(DisplayListCommandsTest, NodeCommandsReachTheTree) {
    ContainerNode* stage = container();
    DisplayNode* a = make(1);
    DisplayNode* b = make(1);
    DisplayNode* c = make(1);
    CommandWriter w;
    w.i(3).i(stage->id).i(a->id).i(0);
    w.i(3).i(stage->id).i(b->id).i(1);
    w.i(3).i(stage->id).i(c->id).i(2);
    // Command 102 sets y: 5, 1 and 3, which decides the order after command 5 reorders the
    // children, largest y first.
    w.i(102).i(a->id).f(5).i(102).i(b->id).f(1).i(102).i(c->id).f(3);
    w.i(5).i(stage->id).i(2);
    // A rotation of 90 makes the matrix's b term sin 90° = 1.
    w.i(103).i(a->id).f(90);
    w.i(104).i(b->id).f(2);
    w.i(108).i(c->id).f(0.5f);
    w.i(118).i(c->id).i(2);  // only exactly 1 is true
    w.i(116).i(a->id).f(3);
    w.i(126).i(a->id).i(1);
    w.i(127).i(a->id).f(1).f(2).f(3).f(4);
    w.i(128).i(b->id).f(5).f(6).f(7).f(8);
    w.i(131).i(a->id).i(b->id);
    // The expectation shows the tint stored with its red and blue bytes swapped.
    w.i(179).i(a->id).i(0x0000FF);
    w.i(176).i(c->id).f(-4);
    w.i(135).i(a->id).i(1);
    w.i(114).i(a->id).f(30);
    w.run();
    EXPECT_EQ(stage->children, (std::vector<DisplayNode*>{a, c, b}));  // y 5, 3, 1
    EXPECT_NEAR(a->localMatrix().b, 1, 1e-5);
    EXPECT_FLOAT_EQ(b->scaleX, 2);
    EXPECT_FLOAT_EQ(c->alpha, 0.5f);
    EXPECT_FALSE(c->visible);
    EXPECT_FLOAT_EQ(a->anchorOffsetX, 3);
    EXPECT_EQ(a->blendMode, 1);
    EXPECT_FLOAT_EQ(a->maskRect.height, 4);
    EXPECT_FLOAT_EQ(b->scrollRect.x, 5);
    EXPECT_EQ(a->mask, b);
    EXPECT_EQ(a->tint, 0xFF0000);
    EXPECT_FLOAT_EQ(c->zIndex, -4);
    EXPECT_TRUE(a->cacheAsBitmap);
    EXPECT_FLOAT_EQ(a->explicitWidth, 30);

    CommandWriter more;
    more.i(4).i(stage->id).i(0).i(2);  // sort mode 2: ignored
    more.i(177).i(stage->id);          // by zIndex: c first
    // Command 2 takes b out of the stage; 140 below takes c out too and the fixture's owner
    // records it as lost, leaving only a.
    more.i(2).i(stage->id).i(b->id);
    // A matrix of identity with translation 7, 8 sets x to 7.
    more.i(125).i(a->id).f(1).f(0).f(0).f(1).f(7).f(8);
    more.i(3).i(a->id).i(c->id).i(0);  // not a container: ignored
    more.i(140).i(c->id);
    more.run();
    EXPECT_EQ(stage->children, (std::vector<DisplayNode*>{a}));
    EXPECT_FLOAT_EQ(a->x, 7);
    EXPECT_EQ(owner_.lost, c);
}

// Kind-specific commands sent to a node of another kind are dropped without stopping the buffer:
// the later commands still arrive.
TEST_F(DisplayListCommandsTest, KindCommandsGoOnlyToTheirKind) {
    auto* text = new RecordingNode(kTextNode);
    auto* graphics = new RecordingNode(kGraphicsNode);
    auto* bitmap = new RecordingNode(kBitmapNode);
    CommandWriter w;
    w.i(137).i(text->id).i(1);
    w.i(149).i(text->id);
    w.i(150).i(text->id).i(1);  // bitmap-only
    w.i(152).i(graphics->id).i(0xFF0000).f(1);
    w.i(156).i(graphics->id).f(0).f(0).f(10).f(10);
    w.i(152).i(bitmap->id).i(0).f(1);  // no graphics part
    w.i(124).i(bitmap->id).f(1).f(1).f(2).f(2);
    w.i(168).i(bitmap->id).i(0);
    w.i(169).i(bitmap->id).i(0);  // mesh-only
    w.run();
    EXPECT_EQ(text->ids, (std::vector<std::int32_t>{137, 149}));
    EXPECT_EQ(graphics->ids, (std::vector<std::int32_t>{152, 156}));
    EXPECT_EQ(bitmap->ids, (std::vector<std::int32_t>{124, 168}));
}

TEST_F(DisplayListCommandsTest, MalformedBuffersStopWhereTheyGoWrong) {
    testsupport::LogCapture log;
    DisplayNode* n = make(1);

    // Word 1 of 2: nothing runs.
    CommandWriter empty;
    EXPECT_EQ(empty.run(), 0u);

    // An unknown id stops the buffer; what came before stays applied.
    CommandWriter unknown;
    unknown.i(101).i(n->id).f(1).i(109).i(n->id).f(2).i(102).i(n->id).f(3);
    // Only the first command is counted; the 102 after the unknown id never runs, so y stays 0.
    EXPECT_EQ(unknown.run(), 1u);
    EXPECT_FLOAT_EQ(n->x, 1);
    EXPECT_FLOAT_EQ(n->y, 0);
    EXPECT_TRUE(log.contains("ERROR", "undefined cmd id: 109 \n"));

    // An absent node is skipped; 901 on a node that is not a particle system logs and goes on.
    CommandWriter absent;
    absent.i(101).i(12345).f(9).i(901).i(n->id).i(0).i(102).i(n->id).f(4);
    // The command on the absent node counts as run, so three commands are reported and the final
    // setY still applies.
    EXPECT_EQ(absent.run(), 3u);
    EXPECT_FLOAT_EQ(n->y, 4);
    EXPECT_TRUE(log.contains("ERROR", "error: cmdbuffer mdIndex = 901 error \n"));

    struct Bad {
        const char* name;
        std::function<void(CommandWriter&)> write;
        // words[1] is the header's end index; +1 points past the buffer, -5 into the header.
        std::int32_t endDelta;  // added to the true end index
    };
    const Bad bad[] = {
        {"end index past the buffer", [&](CommandWriter& w) { w.i(101).i(n->id).f(1); }, 1},
        {"end index inside the header", [&](CommandWriter& w) { w.i(101).i(n->id).f(1); }, -5},
        {"count past the end", [&](CommandWriter& w) { w.i(144).i(n->id).i(1000).f(1); }, 0},
        {"negative count", [&](CommandWriter& w) { w.i(175).i(1).i(-1); }, 0},
        {"huge count", [&](CommandWriter& w) { w.i(171).i(n->id).i(0).i(0x7FFFFFFF); }, 0},
        {"fixed command cut short", [&](CommandWriter& w) { w.i(125).i(n->id).f(1).f(0); }, 0},
        {"string without its end", [&](CommandWriter& w) { w.i(174).i(1).i(4).s("vs").s("fs").i(0x41414141); }, 0},
    };
    // Each bad buffer must run nothing at all, so x is reset and must stay 0 even when its only
    // command is a valid setX.
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        n->x = 0;
        CommandWriter w;
        c.write(w);
        auto& words = w.done();
        words[1] += c.endDelta;
        // The byte length is passed explicitly so the checks can compare it with the end index in
        // the header.
        EXPECT_EQ(runCommands(*NativeRenderer::displayList(), words.data(), words.size() * 4), 0u);
        EXPECT_FLOAT_EQ(n->x, 0);
    }

    // A buffer shorter than its header, and an odd byte length that cuts the last word.
    std::int32_t tiny[1] = {0};
    // Four bytes cannot hold the header, so the buffer is refused before anything is read as a
    // command.
    EXPECT_EQ(runCommands(*NativeRenderer::displayList(), tiny, 4), 0u);
    CommandWriter cut;
    cut.i(101).i(n->id).f(6);
    auto& words = cut.done();
    // One byte short leaves the last float incomplete; the whole buffer is refused rather than
    // running the setX.
    EXPECT_EQ(runCommands(*NativeRenderer::displayList(), words.data(), words.size() * 4 - 1), 0u);
}
