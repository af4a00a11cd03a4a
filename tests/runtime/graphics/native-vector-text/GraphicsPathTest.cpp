// Graphics nodes: the extent their drawing covers, arcs as curves, paths after a clear, the
// commands' colours and gradients, and the quads of graphics, sprites and text in the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/graphics/native-render/WalkFixture.h"
#include "runtime/graphics/native/NrFixture.h"
#include "runtime/graphics/native-vector-text/CommandWords.h"
#include "runtime/graphics/native/GraphicsNode.h"
#include "runtime/graphics/native/TextNode.h"

using namespace nimbo;

namespace {

constexpr float kPi = 3.14159265f;

struct BoundsCase {
    const char* name;
    std::function<void(GraphicsNode&)> draw;
    RectF expected;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class GraphicsBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(GraphicsBoundsTest, ExtentCoversTheDrawing) {
    GraphicsNode g;
    GetParam().draw(g);
    const RectF& e = g.extent;
    const RectF& want = GetParam().expected;
    EXPECT_EQ(e.x, want.x);
    EXPECT_EQ(e.y, want.y);
    EXPECT_EQ(e.width, want.width);
    EXPECT_EQ(e.height, want.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsBoundsTest,
    ::testing::Values(
        // Thickness 3 reaches one unit before and two after each point.
        BoundsCase{"thick line",
                   [](GraphicsNode& g) {
                       g.lineStyle(3, 0xFF);
                       g.moveTo(10, 10);
                       g.lineTo(20, 10);
                   },
                   {9, 9, 13, 3}},
        BoundsCase{"rect",
                   [](GraphicsNode& g) {
                       g.beginFill(0xFF);
                       g.drawRect(0, 0, 10, 10);
                   },
                   {0, 0, 10, 10}},
        BoundsCase{"lone move", [](GraphicsNode& g) { g.moveTo(100, 100); }, {0, 0, 0, 0}},
        BoundsCase{"move then line",
                   [](GraphicsNode& g) {
                       g.moveTo(100, 100);
                       g.lineTo(110, 100);
                   },
                   {100, 100, 10, 0}},
        // A quarter: right and bottom reach the radius; the start's cosine rounds below 0.
        BoundsCase{"arc of a quarter", [](GraphicsNode& g) { g.drawArc(50, 50, 10, 0, kPi / 2, false); },
                   {49, 50, 11, 10}},
        BoundsCase{"arc of a whole turn", [](GraphicsNode& g) { g.drawArc(50, 50, 10, 0, 2 * kPi, false); },
                   {40, 40, 20, 20}},
        BoundsCase{"huge end angle", [](GraphicsNode& g) { g.drawArc(50, 50, 10, 0, 1e30f, false); },
                   {40, 40, 20, 20}},
        BoundsCase{"circle", [](GraphicsNode& g) { g.drawCircle(20, 20, 5); }, {14, 14, 13, 13}},
        BoundsCase{"clear keeps the extent",
                   [](GraphicsNode& g) {
                       g.beginFill(0xFF);
                       g.drawRect(5, 5, 10, 10);
                       g.clear();
                   },
                   {5, 5, 10, 10}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The command codes of a path.
std::vector<int> codes(const GraphicsPath& p) {
    std::vector<int> out;
    static const int sizes[5] = {0, 3, 3, 5, 7};
    for (size_t k = 0; k < p.commands.size();) {
        int code = static_cast<int>(p.commands[k]);
        out.push_back(code);
        k += sizes[code];
    }
    return out;
}

TEST(GraphicsPathTest, ArcsBecomeQuarterCurves) {
    GraphicsNode g;
    g.beginFill(0xFF);
    g.drawArc(0, 0, 10, 0, kPi / 2, false);
    EXPECT_EQ(codes(*g.paths[0]), (std::vector<int>{1, 4}));  // move to the start, one curve

    GraphicsNode whole;
    whole.beginFill(0xFF);
    whole.drawArc(0, 0, 10, 0, 2 * kPi, false);
    EXPECT_EQ(codes(*whole.paths[0]), (std::vector<int>{1, 4, 4, 4, 4}));
    // The last curve ends back at the start.
    const std::vector<float>& c = whole.paths[0]->commands;
    EXPECT_NEAR(c[c.size() - 2], 10, 1e-3);
    EXPECT_NEAR(c[c.size() - 1], 0, 1e-3);

    // Circles, ellipses and round rectangles drawn whole start a shape of their own, also
    // where one starts at the point an arc would continue from (the origin at first).
    GraphicsNode closed;
    closed.beginFill(0xFF);
    closed.drawCircle(10, 0, 10);
    closed.drawCircle(-10, 0, 10);
    closed.drawEllipse(-20, -5, 20, 10);
    closed.drawRoundRect(-20, -5, 20, 10, 20, 10);
    EXPECT_EQ(codes(*closed.paths[0]),
              (std::vector<int>{1, 4, 4, 4, 4, 1, 4, 4, 4, 4, 1, 4, 4, 4, 4, 1, 4, 4, 4, 4}));

    // Angles of any size give at most four curves.
    GraphicsNode huge;
    huge.beginFill(0xFF);
    huge.drawArc(0, 0, 10, 1e30f, -1e30f, true);
    EXPECT_LE(codes(*huge.paths[0]).size(), 5u);

    // A quarter curve's control points stand at 4/3·tan(π/8) of the radius.
    const std::vector<float>& q = g.paths[0]->commands;
    EXPECT_NEAR(q[4], 10, 1e-4);
    EXPECT_NEAR(q[5], 5.5228f, 1e-3);
    EXPECT_NEAR(q[6], 5.5228f, 1e-3);
    EXPECT_NEAR(q[7], 10, 1e-4);
}

TEST(GraphicsPathTest, PathsOrderAndClear) {
    GraphicsNode g;
    g.lineStyle(2, 0x000000FF);
    g.beginFill(0xFF0000FF);  // goes below the stroke
    ASSERT_EQ(g.paths.size(), 2u);
    EXPECT_EQ(g.paths[0]->type, GraphicsPath::kFill);
    EXPECT_EQ(g.paths[1]->type, GraphicsPath::kStroke);
    EXPECT_EQ(codes(*g.paths[0]), (std::vector<int>{1}));  // starts at the current point
    g.drawRect(0, 0, 4, 4);
    EXPECT_EQ(codes(*g.paths[0]).size(), 6u);
    EXPECT_EQ(codes(*g.paths[1]).size(), 6u);

    // Freed paths are never drawn into: without a new fill or style nothing is kept.
    g.clear();
    EXPECT_EQ(g.currentFill, nullptr);
    EXPECT_EQ(g.currentStroke, nullptr);
    g.lineTo(30, 30);
    g.drawCircle(5, 5, 5);
    EXPECT_TRUE(g.paths.empty());
    RectF out{1, 2, 3, 4};
    g.measureContent(out);
    EXPECT_EQ(out.x, 1);  // no paths, no content

    // A thickness below 1 ends the stroke.
    g.lineStyle(0, 0);
    EXPECT_EQ(g.strokeBefore, 0);
    EXPECT_EQ(g.strokeAfter, 0);
}

TEST(GraphicsPathTest, CommandsConvertColoursAndGradients) {
    EXPECT_EQ(GraphicsNode::rgba(0xFF0000, 0.5f), 0xFF00007Fu);
    EXPECT_EQ(GraphicsNode::rgba(0x1FF0000, 1), 0xFF0000FFu);  // above 0xFFFFFF: the top byte forced
    EXPECT_EQ(GraphicsNode::rgba(0x123456, 2), 0x123456FFu);
    EXPECT_EQ(GraphicsNode::rgba(0x123456, NAN), 0x12345600u);

    GraphicsNode g;
    g.applyCommand(153, nrvector::Words()
                            .i(1)
                            .i(2)
                            .f(1).f(0).f(0).f(2).f(5).f(6)
                            .f(0).i(static_cast<std::int32_t>(0xFF0000FFu))
                            .f(1).i(0x0000FF80)
                            .args());
    ASSERT_EQ(g.paths.size(), 1u);
    const GraphicsPath& p = *g.paths[0];
    EXPECT_EQ(p.type, GraphicsPath::kGradientFill);
    EXPECT_EQ(p.gradientType, 1);
    EXPECT_EQ(p.matrix[3], 2);
    EXPECT_EQ(p.matrix[5], 6);
    ASSERT_EQ(p.stops.size(), 2u);
    EXPECT_EQ(p.stops[1].first, 1);
    EXPECT_EQ(p.stops[1].second, 0x0000FF80u);

    // A stop count beyond the words reads only the stops that are there.
    GraphicsNode cut;
    cut.applyCommand(153, nrvector::Words().i(0).i(1000).f(1).f(0).f(0).f(1).f(0).f(0).f(0.5f).i(1).args());
    EXPECT_EQ(cut.paths[0]->stops.size(), 1u);

    g.applyCommand(157, nrvector::Words().f(0).f(0).f(20).f(10).f(8).f(-1).args());
    // A rounded rectangle whose corners are half its sides is an ellipse.
    GraphicsNode pill;
    pill.beginFill(0xFF);
    pill.drawRoundRect(0, 0, 20, 10, 20, 10);
    EXPECT_EQ(codes(*pill.paths[0]), (std::vector<int>{1, 4, 4, 4, 4}));
    EXPECT_EQ(codes(*g.paths[0]).size(), 9u);  // a move, four curves and four lines
}

class VectorCommandTest : public nrtest::NrTest {};

// The display-list buffer reaches a sprite's graphics and a text field's properties.
TEST_F(VectorCommandTest, BufferCommandsReachSpriteGraphicsAndTextProperties) {
    auto* sprite = static_cast<SpriteNode*>(NativeRenderer::createNode(9, nullptr));
    auto* text = static_cast<TextNode*>(NativeRenderer::createNode(7, nullptr));
    auto* plain = NativeRenderer::createNode(0, nullptr);
    nrtest::CommandWriter w;
    w.i(155).i(sprite->id).i(3).i(0x00FF00).f(0.5f);
    w.i(152).i(sprite->id).i(0xFF0000).f(1);
    w.i(164).i(sprite->id).f(10).f(10).f(5).f(0).f(kPi).i(0);
    w.i(156).i(plain->id).f(0).f(0).f(9).f(9);  // a container has no graphics: ignored
    w.i(151).i(text->id).i(1).i(TextNode::kFontSize).f(12);
    w.i(151).i(text->id).i(2).i(TextNode::kText).s("hello");
    w.i(151).i(text->id).i(1).i(TextNode::kTextColor).i(-1);
    w.run();
    auto* g = static_cast<GraphicsNode*>(sprite->graphics());
    ASSERT_EQ(g->paths.size(), 2u);
    EXPECT_EQ(g->paths[0]->colour, 0xFF0000FFu);  // the fill below the stroke
    EXPECT_EQ(g->paths[1]->colour, 0x00FF007Fu);
    EXPECT_EQ(g->ownerId(), sprite->id);
    EXPECT_EQ(g->extent.x, 4);  // 10 - 5, one unit of the thickness-3 stroke before
    EXPECT_TRUE(g->needsRedraw);
    RectF b;
    sprite->measureContent(b);
    EXPECT_EQ(b.x, 4);
    EXPECT_EQ(text->propertyFloat(TextNode::kFontSize), 12);
    EXPECT_EQ(text->text, "hello");
    EXPECT_EQ(text->propertyInt(TextNode::kTextColor), 0);
    EXPECT_EQ(text->needsLayout, 1);
    EXPECT_TRUE(text->dirty);
}

class VectorWalkTest : public nrrender::WalkTest {};

TEST_F(VectorWalkTest, GraphicsSpritesAndTextDrawOneQuadEach) {
    auto* g = add<GraphicsNode>(root, 8);
    g->applyCommand(152, nrvector::Words().i(0xFF0000).f(1).args());
    g->applyCommand(156, nrvector::Words().f(3).f(4).f(10).f(6).args());
    auto* sprite = add<SpriteNode>(root, 9);
    sprite->x = 100;
    auto* empty = add<GraphicsNode>(root, 8);  // no paths: nothing drawn
    (void)empty;
    sprite->graphics()->applyCommand(152, nrvector::Words().i(0xFF).f(1).args());
    sprite->graphics()->applyCommand(156, nrvector::Words().f(0).f(0).f(5).f(5).args());
    auto* text = add<TextNode>(root, 7);
    text->y = 50;
    text->setProperty(TextNode::kBorder, nrvector::Words().i(1).args());
    text->setProperty(TextNode::kWidth, nrvector::Words().f(20).args());
    text->setProperty(TextNode::kHeight, nrvector::Words().f(10).args());

    nrrender::Texts texts = frame();
    EXPECT_EQ(texts, (nrrender::Texts{"22 " + std::to_string(g->id) + " 2", "22 " + std::to_string(sprite->id) + " 2",
                                      "21 " + std::to_string(text->id) + " 2"}));
    ASSERT_EQ(vertexTotal(), 12);
    EXPECT_EQ(vertex(0), (std::vector<float>{3, 4, 0, 0}));
    EXPECT_EQ(vertex(2), (std::vector<float>{13, 10, 1, 1}));
    EXPECT_EQ(vertex(4), (std::vector<float>{100, 0, 0, 0}));
    // The text's texture area: the field plus the border, a margin of 2 before and 4 after.
    EXPECT_EQ(vertex(8), (std::vector<float>{-2, 48, 0, 0}));
    EXPECT_EQ(vertex(10), (std::vector<float>{26, 66, 1, 1}));
    // Without a canvas nothing was rasterised: the executor would draw nothing.
    EXPECT_EQ(g->readyTexture(), nullptr);
}

}  // namespace
