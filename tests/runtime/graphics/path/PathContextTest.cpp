// The path core's geometry, on a backend that records every callback.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "PathRecorder.h"
#include "support/LogCapture.h"
#include "runtime/graphics/path/PathContext.h"

namespace {

using nimbo::PathContext;
using pathtest::Recorder;

constexpr float kPi = 3.14159265358979323846f;

class PathContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = PathContext::create(rec_.params());
        ASSERT_TRUE(ctx_);
        ctx_->beginFrame(100, 100, 1.0f);
    }

    float pointsArea(int pathIndex = 0) const {
        const nimbo::PathCache& cache = ctx_->cache();
        const nimbo::FlatPath& p = cache.paths.at(pathIndex);
        float area = 0;
        for (int i = 0; i < p.count; ++i) {
            const auto& a = cache.points[p.first + i];
            const auto& b = cache.points[p.first + (i + 1) % p.count];
            area += a.x * b.y - b.x * a.y;
        }
        return area * 0.5f;
    }

    Recorder rec_;
    std::unique_ptr<PathContext> ctx_;
};

int bezierCount(const std::vector<float>& cmds) {
    int n = 0;
    for (std::size_t i = 0; i < cmds.size();) {
        int c = static_cast<int>(cmds[i]);
        if (c == nimbo::kCmdBezier) ++n;
        i += c == nimbo::kCmdBezier ? 7 : (c == nimbo::kCmdClose ? 1 : (c == nimbo::kCmdWinding ? 2 : 3));
    }
    return n;
}

TEST_F(PathContextTest, ArcSegmentsFollowTheClampedSweep) {
    struct Row {
        int dir;
        float a0, a1;
        int segments;
    } rows[] = {
        {nimbo::kArcClockwise, 0, 3 * kPi, 4},         // clamped to a full circle
        {nimbo::kArcClockwise, 0, kPi / 2, 1},
        {nimbo::kArcCounterClockwise, 0, kPi / 2, 3},  // the long way round
        {nimbo::kArcClockwise, 0, 0.1f, 1},
        {nimbo::kArcCounterClockwise, 0, -5 * kPi, 4},
    };
    for (const Row& r : rows) {
        ctx_->beginPath();
        ctx_->arc(r.dir, 50, 50, 10, r.a0, r.a1);
        EXPECT_EQ(bezierCount(ctx_->commands()), r.segments) << r.a1;
        EXPECT_EQ(ctx_->commands()[0], nimbo::kCmdMove);
    }
    // An arc after other commands joins them with a line.
    ctx_->beginPath();
    ctx_->moveTo(0, 0);
    ctx_->arc(nimbo::kArcClockwise, 50, 50, 10, 0, kPi);
    EXPECT_EQ(ctx_->commands()[3], nimbo::kCmdLine);
}

TEST_F(PathContextTest, FlatteningFollowsTheTolerance) {
    // A straight bezier needs no subdivision.
    ctx_->moveTo(0, 0);
    ctx_->bezierTo(10, 0, 20, 0, 30, 0);
    ctx_->flattenPaths();
    EXPECT_EQ(ctx_->cache().paths.at(0).count, 2);

    // A circle: every chord stays within the tolerance of the arc, and a finer ratio
    // gives more points.
    int previous = 0;
    for (float ratio : {1.0f, 4.0f}) {
        ctx_->beginFrame(100, 100, ratio);
        ctx_->beginPath();
        ctx_->arc(nimbo::kArcClockwise, 0, 0, 100, 0, 2 * kPi);
        ctx_->flattenPaths();
        const nimbo::PathCache& cache = ctx_->cache();
        ASSERT_EQ(cache.paths.size(), 1u);
        int count = cache.paths[0].count;
        EXPECT_GT(count, previous);
        previous = count;
        float worst = 0;
        for (int i = 0; i < count; ++i) {
            const auto& a = cache.points[i];
            const auto& b = cache.points[(i + 1) % count];
            EXPECT_NEAR(std::hypot(a.x, a.y), 100.0f, 0.05f);  // the cubic circle
            float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            worst = std::max(worst, 100.0f - std::hypot(mx, my));
        }
        EXPECT_LT(worst, 0.4f / ratio);
        EXPECT_TRUE(cache.paths[0].closed);  // the end point met the start and was dropped
    }

    // Points within the distance tolerance merge.
    ctx_->beginPath();
    ctx_->moveTo(0, 0);
    ctx_->lineTo(10, 0);
    ctx_->lineTo(10.001f, 0);
    ctx_->lineTo(10, 10);
    ctx_->flattenPaths();
    EXPECT_EQ(ctx_->cache().paths.at(0).count, 3);
}

TEST_F(PathContextTest, WindingOrdersThePoints) {
    for (bool clockwiseInput : {false, true}) {
        for (int winding : {nimbo::kWindingSolid, nimbo::kWindingHole}) {
            ctx_->beginPath();
            if (clockwiseInput)
                ctx_->rect(0, 0, 10, 10);
            else
                ctx_->fillRect(0, 0, 0, 0), ctx_->moveTo(0, 0), ctx_->lineTo(10, 0), ctx_->lineTo(10, 10),
                    ctx_->lineTo(0, 10), ctx_->closePath();
            ctx_->pathWinding(winding);
            ctx_->flattenPaths();
            float area = pointsArea();
            EXPECT_FLOAT_EQ(std::fabs(area), 100.0f);
            // Solid paths run counter-clockwise on screen (negative area with y down).
            if (winding == nimbo::kWindingSolid)
                EXPECT_LT(area, 0) << clockwiseInput;
            else
                EXPECT_GT(area, 0) << clockwiseInput;
        }
    }
}

// A fill keeps each sub-path's drawn direction for counting windings and turns its points
// only so that its fringe grows away from the side the rule fills; an edge with the fill on
// both sides gets no fringe.
TEST_F(PathContextTest, FillsTurnEachPathToTheSideTheRuleFills) {
    // A square drawn clockwise on screen, or the other way round.
    auto square = [&](float at, float size, bool clockwise) {
        const float x0 = at, x1 = at + size;
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {x0, x0, x1, x1};
        for (int k = 0; k < 4; ++k) {
            int i = clockwise ? k : (4 - k) % 4;
            if (k == 0) ctx_->moveTo(xs[i], ys[i]);
            else ctx_->lineTo(xs[i], ys[i]);
        }
        ctx_->closePath();
    };
    // Solid: the inside on the fringe's inner side (negative area here, y down).
    auto solid = [&](int path) { return pointsArea(path) < 0; };
    struct Case {
        const char* name;
        bool innerClockwise;
        int rule;
        bool innerFringe, innerSolid;
    } cases[] = {
        {"opposite ring, non-zero", false, nimbo::kFillNonZero, true, false},
        {"same-direction ring, non-zero", true, nimbo::kFillNonZero, false, false},
        {"same-direction ring, even-odd", true, nimbo::kFillEvenOdd, true, false},
        {"opposite ring, even-odd", false, nimbo::kFillEvenOdd, true, false},
    };
    for (const Case& c : cases) {
        rec_.calls.clear();
        ctx_->beginPath();
        square(0, 40, true);
        square(10, 20, c.innerClockwise);
        ctx_->fill(c.rule);
        ASSERT_EQ(rec_.kinds(), std::vector<std::string>{"fill"}) << c.name;
        EXPECT_EQ(rec_.calls[0].fillRule, c.rule) << c.name;
        const auto& paths = rec_.calls[0].paths;
        ASSERT_EQ(paths.size(), 2u) << c.name;
        EXPECT_TRUE(solid(0)) << c.name;
        EXPECT_TRUE(paths[0].reversed) << c.name;  // drawn clockwise: turned
        EXPECT_FALSE(paths[0].noFringe) << c.name;
        EXPECT_EQ(paths[1].noFringe, !c.innerFringe) << c.name;
        EXPECT_EQ(paths[1].stroke.empty(), !c.innerFringe) << c.name;
        if (c.innerFringe) EXPECT_EQ(solid(1), c.innerSolid) << c.name;
        // The reversed mark tells the stored direction from the drawn one.
        EXPECT_EQ(paths[1].reversed, solid(1) == c.innerClockwise) << c.name;
    }
}

// A path of many small shapes (a field of dots filled at once, as games batch them) costs its
// shapes and their neighbours: each shape's filled side is asked of the shapes around it, not
// of every shape in the path. 20,000 dots took 4 s of processor time a fill, and take some
// 30 ms (the thread's processor time, which a busy machine does not stretch).
TEST_F(PathContextTest, AFillOfManySmallShapesAsksOnlyTheirNeighbours) {
    const auto fillDots = [&](int dots) {
        rec_.calls.clear();
        ctx_->beginPath();
        for (int i = 0; i < dots; ++i)
            ctx_->rect(static_cast<float>(i % 199) * 0.5f, static_cast<float>(i % 197) * 0.5f, 1, 1);
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        ctx_->fill();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        EXPECT_EQ(rec_.kinds(), std::vector<std::string>{"fill"});
        EXPECT_EQ(rec_.calls.empty() ? 0 : rec_.calls[0].paths.size(), static_cast<std::size_t>(dots));
        return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
    };
    fillDots(20000);  // the buffers grown once, as a game's second frame finds them
    EXPECT_LT(fillDots(20000), 1.0);
}

// Convex fills skip the stencil: a star, whose corners all turn one way, is not convex.
TEST_F(PathContextTest, OnlyOutlinesGoingRoundOnceAreConvex) {
    for (int step : {1, 2}) {  // a pentagon, then the star through every second corner
        rec_.calls.clear();
        ctx_->beginPath();
        for (int k = 0; k < 5; ++k) {
            const float a = -kPi / 2 + 2 * kPi * static_cast<float>((k * step) % 5) / 5;
            const float x = 50 + 40 * std::cos(a), y = 50 + 40 * std::sin(a);
            if (k == 0) ctx_->moveTo(x, y);
            else ctx_->lineTo(x, y);
        }
        ctx_->closePath();
        ctx_->fill();
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_EQ(rec_.calls[0].paths.at(0).convex, step == 1) << step;
    }
}

TEST_F(PathContextTest, GrowingPathIsFlattenedInCommandOrder) {
    ctx_->moveTo(0, 0);
    ctx_->lineTo(0, 10);
    ctx_->lineTo(10, 10);
    ctx_->fill();  // the triangle is reversed to its solid winding
    ctx_->lineTo(10, 0);
    ctx_->fill();
    ASSERT_EQ(ctx_->cache().paths.size(), 1u);
    EXPECT_EQ(ctx_->cache().paths[0].count, 4);
    EXPECT_FLOAT_EQ(std::fabs(pointsArea()), 100.0f);  // a square, not a bow tie
    ASSERT_EQ(rec_.calls.size(), 2u);
    EXPECT_FLOAT_EQ(rec_.calls[1].bounds[2], 10.0f);
}

TEST_F(PathContextTest, FillRectLeavesThePathBeingBuilt) {
    ctx_->moveTo(0, 0);
    ctx_->fillRect(20, 20, 5, 5);
    ctx_->lineTo(10, 0);
    ctx_->lineTo(10, 10);
    ctx_->fill();
    ASSERT_EQ(rec_.kinds(), (std::vector<std::string>{"fill", "fill"}));
    EXPECT_EQ(rec_.calls[0].paths.at(0).fill.size(), 4u);
    EXPECT_FLOAT_EQ(rec_.calls[0].bounds[0], 20.0f);
    ASSERT_EQ(rec_.calls[1].paths.size(), 1u);
    EXPECT_EQ(rec_.calls[1].paths[0].fill.size(), 3u);
    EXPECT_FLOAT_EQ(rec_.calls[1].bounds[0], 0.0f);
}

TEST_F(PathContextTest, ExpansionVertexCounts) {
    // A convex rect with antialiasing: 4 inset vertices and a half fringe of 4 pairs plus
    // the repeated first pair.
    ctx_->fillRect(0, 0, 10, 10);
    const auto& rect = rec_.calls.at(0).paths.at(0);
    EXPECT_EQ(rect.fill.size(), 4u);
    EXPECT_EQ(rect.stroke.size(), 10u);
    EXPECT_TRUE(rect.convex);
    EXPECT_FLOAT_EQ(rect.stroke[0].s, 0.5f);

    struct Row {
        int cap;
        bool closed;
        std::size_t vertices;
    } rows[] = {
        {nimbo::kCapButt, false, 8},
        {nimbo::kCapSquare, false, 8},
        {nimbo::kCapRound, false, 16},  // 3 divisions per half circle at half width 1
        {nimbo::kCapButt, true, 10},
    };
    for (const Row& r : rows) {
        rec_.calls.clear();
        ctx_->beginPath();
        ctx_->setLineCap(r.cap);
        if (r.closed) {
            ctx_->rect(0, 0, 10, 10);
        } else {
            ctx_->moveTo(0, 0);
            ctx_->lineTo(10, 0);
        }
        ctx_->stroke();
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_EQ(rec_.calls[0].paths.at(0).stroke.size(), r.vertices) << r.cap << r.closed;
        EXPECT_TRUE(rec_.calls[0].paths[0].fill.empty());
    }
    // Butt caps: the end is covered to the point, then the fringe fades outwards.
    rec_.calls.clear();
    ctx_->beginPath();
    ctx_->setLineCap(nimbo::kCapButt);
    ctx_->setStrokeWidth(2);
    ctx_->moveTo(0, 0);
    ctx_->lineTo(10, 0);
    ctx_->stroke();
    const auto& v = rec_.calls.at(0).paths.at(0).stroke;
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[0].t, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v[2].y), 1.5f);
}

// A stroke thinner than a pixel is drawn a pixel wide, as faint as the part of the pixel it
// covers (half for half a pixel, as a browser's coverage gives it).
TEST_F(PathContextTest, ThinStrokesFadeInsteadOfThinning) {
    struct Row {
        float scale, width, alpha, drawnWidth;
    } rows[] = {
        {0.5f, 1.0f, 0.5f, 1.0f},
        {1.0f, 0.25f, 0.25f, 1.0f},
        {1.0f, 0.0f, 0.0f, 1.0f},
        {0.5f, 4.0f, 1.0f, 2.0f},
        // Wide strokes are as wide as asked, up to a band far past any canvas.
        {1.0f, 500.0f, 1.0f, 500.0f},
        {1.0f, 1e9f, 1.0f, 100000.0f},
    };
    for (const Row& r : rows) {
        rec_.calls.clear();
        ctx_->beginFrame(100, 100, 1.0f);
        ctx_->beginPath();
        ctx_->scale(r.scale, r.scale);
        ctx_->setStrokeWidth(r.width);
        ctx_->moveTo(0, 0);
        ctx_->lineTo(40, 0);
        ctx_->stroke();
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_FLOAT_EQ(rec_.calls[0].paint.innerColour[3], r.alpha) << r.scale << " " << r.width;
        EXPECT_FLOAT_EQ(rec_.calls[0].paint.outerColour[3], r.alpha);
        EXPECT_FLOAT_EQ(rec_.calls[0].strokeWidth, r.drawnWidth);
    }
}

// Paths that are one whole circle reach the backend's circle stroke, in target units with
// the stroke's width; any other path, transform or paint is stroked as a path.
TEST_F(PathContextTest, WholeCirclesGoToTheCircleStroke) {
    rec_.circles = true;
    ctx_ = PathContext::create(rec_.params());
    ASSERT_TRUE(ctx_);
    using Draw = void (*)(PathContext&);
    struct Row {
        const char* name;
        Draw draw;
        const char* kind;
        float cx, cy, r, width;
    } rows[] = {
        {"a whole turn", [](PathContext& c) { c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi); }, "circle", 50,
         40, 10, 3},
        {"more than a whole turn, anticlockwise",
         [](PathContext& c) { c.arc(nimbo::kArcCounterClockwise, 50, 40, 10, 1, 1 - 7); }, "circle", 50, 40, 10, 3},
        {"after a move to its start, closed",
         [](PathContext& c) {
             c.moveTo(60, 40);
             c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi);
             c.closePath();
         },
         "circle", 50, 40, 10, 3},
        {"moved and scaled by two",
         [](PathContext& c) {
             c.translate(5, 5);
             c.scale(2, 2);
             c.arc(nimbo::kArcClockwise, 10, 10, 5, 0, 2 * kPi);
         },
         "circle", 25, 25, 10, 6},
        {"after a new path", [](PathContext& c) {
             c.moveTo(0, 0);
             c.lineTo(9, 9);
             c.beginPath();
             c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi);
         }, "circle", 50, 40, 10, 3},
        {"after a move elsewhere",
         [](PathContext& c) {
             c.moveTo(0, 0);
             c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi);
         },
         "stroke"},
        {"with a line after it",
         [](PathContext& c) {
             c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi);
             c.lineTo(0, 0);
         },
         "stroke"},
        {"two circles", [](PathContext& c) {
             c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi);
             c.moveTo(30, 40);
             c.arc(nimbo::kArcClockwise, 20, 40, 10, 0, 2 * kPi);
         }, "stroke"},
        {"a half turn", [](PathContext& c) { c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, kPi); }, "stroke"},
        {"to an endless angle", [](PathContext& c) { c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, INFINITY); },
         "stroke"},
        {"scaled unevenly",
         [](PathContext& c) {
             c.scale(2, 1);
             c.arc(nimbo::kArcClockwise, 20, 40, 10, 0, 2 * kPi);
         },
         "stroke"},
        {"smaller than a pixel", [](PathContext& c) { c.arc(nimbo::kArcClockwise, 50, 40, 0.5f, 0, 2 * kPi); },
         "stroke"},
        {"in a gradient",
         [](PathContext& c) {
             const float offsets[2] = {0, 1};
             const std::uint32_t colours[2] = {0xff0000ffu, 0x0000ffffu};
             c.setStrokePaint(c.linearGradient(0, 0, 10, 0, offsets, colours, 2));
             c.arc(nimbo::kArcClockwise, 50, 40, 10, 0, 2 * kPi);
         },
         "stroke"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        rec_.calls.clear();
        ctx_->beginFrame(100, 100, 1.0f);
        ctx_->setStrokeWidth(3);
        ctx_->beginPath();
        r.draw(*ctx_);
        ctx_->stroke();
        ASSERT_EQ(rec_.calls.size(), 1u);
        const pathtest::RecordedCall& call = rec_.calls[0];
        EXPECT_EQ(call.kind, r.kind);
        if (call.kind != "circle") continue;
        EXPECT_NEAR(call.circle[0], r.cx, 1e-4f);
        EXPECT_NEAR(call.circle[1], r.cy, 1e-4f);
        EXPECT_NEAR(call.circle[2], r.r, 1e-4f);
        EXPECT_FLOAT_EQ(call.strokeWidth, r.width);
        EXPECT_FLOAT_EQ(call.fringe, 1.0f);
    }
}

// A transform whose scale is no number (infinity times zero) gives the stroke no width at
// all: nothing is drawn, where a scale that overflowed to infinity draws at the widest stroke.
TEST_F(PathContextTest, StrokesUnderATransformThatIsNoNumberDrawNothing) {
    struct Row {
        float a, b;
        std::size_t calls;
    } rows[] = {
        {INFINITY, 0.0f, 0u},
        {NAN, 1.0f, 0u},
        {1e30f, 1e30f, 1u},
    };
    for (const Row& r : rows) {
        rec_.calls.clear();
        ctx_->beginFrame(100, 100, 1.0f);
        ctx_->beginPath();
        ctx_->scale(r.a, r.a);
        ctx_->scale(r.b, r.b);
        ctx_->moveTo(0, 0);
        ctx_->lineTo(40, 0);
        ctx_->stroke();
        EXPECT_EQ(rec_.calls.size(), r.calls) << r.a << " " << r.b;
    }
}

TEST_F(PathContextTest, GradientRampTexels) {
    const float offsets[] = {0.25f, 0.75f};
    const std::uint32_t colours[] = {0xff0000ffu, 0x0000ff80u};
    std::vector<unsigned char> ramp = PathContext::gradientRamp(offsets, colours, 2);
    ASSERT_EQ(ramp.size(), 4096u);
    auto texel = [&](int i) {
        return std::vector<int>{ramp[i * 4], ramp[i * 4 + 1], ramp[i * 4 + 2], ramp[i * 4 + 3]};
    };
    EXPECT_EQ(texel(0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(255), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(256), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(texel(512), (std::vector<int>{127, 0, 127, 191}));
    EXPECT_EQ(texel(767), (std::vector<int>{0, 0, 254, 128}));
    EXPECT_EQ(texel(1023), (std::vector<int>{0, 0, 255, 128}));

    // One stop fills the ramp; none leaves it clear.
    const float one[] = {0.5f};
    const std::uint32_t green[] = {0x00ff00ffu};
    EXPECT_EQ(PathContext::gradientRamp(one, green, 1)[1023 * 4 + 1], 255);
    EXPECT_EQ(PathContext::gradientRamp(nullptr, nullptr, 0)[0], 0);
}

// Stops go into the ramp in the order of their offsets, however they were added; stops of
// one offset keep the order they were added in, the first colouring the ramp before the
// offset and the last after it.
TEST_F(PathContextTest, GradientStopsAreTakenInTheOrderOfTheirOffsets) {
    constexpr std::uint32_t kR = 0xff0000ffu, kG = 0x00ff00ffu, kB = 0x0000ffffu;
    const float kNaN = std::nanf("");
    struct Row {
        const char* what;
        std::vector<float> offsets;
        std::vector<std::uint32_t> colours;
        std::vector<std::pair<int, std::uint32_t>> texels;  // texel, its colour
    };
    const Row rows[] = {
        {"added out of order", {0.75f, 0.25f}, {kB, kR}, {{0, kR}, {255, kR}, {768, kB}, {1023, kB}}},
        {"one offset, in the order added", {0.5f, 0.5f, 0.5f}, {kR, kG, kB},
         {{0, kR}, {511, kR}, {512, kB}, {1023, kB}}},
        {"one offset among others, added apart", {0.5f, 0.25f, 0.5f, 0.75f}, {kB, kR, kG, kB},
         {{0, kR}, {256, kR}, {511, 0x0000feffu}, {512, kG}, {1023, kB}}},
        {"an offset that is no number sorts first", {0.5f, kNaN}, {kB, kR}, {{0, kR}, {1023, kB}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<unsigned char> ramp =
            PathContext::gradientRamp(row.offsets.data(), row.colours.data(), static_cast<int>(row.offsets.size()));
        for (const auto& [i, colour] : row.texels) {
            const std::uint32_t got = (std::uint32_t(ramp[i * 4]) << 24) | (std::uint32_t(ramp[i * 4 + 1]) << 16) |
                                      (std::uint32_t(ramp[i * 4 + 2]) << 8) | ramp[i * 4 + 3];
            EXPECT_EQ(got, colour) << "texel " << i << std::hex << ": " << got;
        }
    }
}

TEST_F(PathContextTest, LinearGradientsProjectOntoTheirVector) {
    const float offsets[] = {0, 1};
    const std::uint32_t colours[] = {0x000000ffu, 0xffffffffu};
    struct Row {
        float x0, y0, x1, y1;
    } rows[] = {{0, 0, 0, 100}, {0, 0, 100, 0}, {10, 10, 110, 110}, {100, 50, 0, 50}};
    for (const Row& r : rows) {
        rec_.calls.clear();
        ctx_->beginFrame(200, 200, 1.0f);
        ctx_->translate(5, 7);
        ctx_->setFillPaint(ctx_->linearGradient(r.x0, r.y0, r.x1, r.y1, offsets, colours, 2));
        ctx_->fillRect(0, 0, 200, 200);
        ASSERT_EQ(rec_.calls.size(), 1u);
        const nimbo::Paint& paint = rec_.calls[0].paint;
        float inv[6];
        ASSERT_TRUE(nimbo::transformInverse(inv, paint.transform));
        // A point a quarter along the vector, moved sideways, in screen space.
        float dx = r.x1 - r.x0, dy = r.y1 - r.y0;
        float px = 5 + r.x0 + 0.25f * dx - 0.3f * dy, py = 7 + r.y0 + 0.25f * dy + 0.3f * dx;
        float u, v;
        nimbo::transformPoint(&u, &v, inv, px, py);
        EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));
        EXPECT_NEAR(u / paint.extent[0], 0.25f, 1e-4f) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
        EXPECT_EQ(paint.image, ctx_->gradientTexture());
    }
}

// A ramp texture lives while a state fills with it, the current one or a saved one, through
// any flush, and goes with the flush after its last state let it go (the calls drawn before
// may sample it until then); the stops of the last ramp made give that ramp again.
TEST_F(PathContextTest, RampTexturesLiveWhileAStateFillsWithThem) {
    const float offsets[] = {0, 1};
    const std::uint32_t redToBlue[] = {0xff0000ffu, 0x0000ffffu}, blueToRed[] = {0x0000ffffu, 0xff0000ffu};
    ctx_->setFillPaint(ctx_->linearGradient(0, 0, 10, 0, offsets, redToBlue, 2));
    const int first = ctx_->gradientTexture();
    ctx_->fillRect(0, 0, 10, 10);
    ctx_->save();
    ctx_->setFillPaint(ctx_->radialGradient(5, 5, 0, 5, 5, 5, offsets, blueToRed, 2));
    const int second = ctx_->gradientTexture();
    EXPECT_NE(first, second);
    ctx_->setFillPaint(ctx_->linearGradient(0, 0, 20, 0, offsets, blueToRed, 2));
    EXPECT_EQ(ctx_->gradientTexture(), second);  // the same stops
    EXPECT_EQ(rec_.created.size(), 2u);
    ctx_->fillRect(0, 0, 10, 10);
    ctx_->endFrame(false);
    EXPECT_TRUE(rec_.deleted.empty());  // the saved state fills with the first, this one with the second

    ctx_->restore();
    EXPECT_EQ(ctx_->state().fill.image, first);
    ctx_->fillRect(0, 0, 10, 10);
    EXPECT_TRUE(rec_.deleted.empty());
    ctx_->endFrame(false);
    EXPECT_EQ(rec_.deleted, std::vector<int>{second});
    ctx_->setFillColour(std::array<float, 4>{1, 0, 0, 1}.data());
    ctx_->endFrame(false);
    EXPECT_EQ(rec_.deleted, (std::vector<int>{second, first}));
    ctx_.reset();
    EXPECT_EQ(rec_.deleted, (std::vector<int>{second, first}));
}

// A fill, clip or stroke whose triangles would cover the view more than 64 times over, and
// more than 4096 x 4096 (a path of many points zigzagging across it), is refused with one
// log line a frame; a clip so refused takes everything away. Shapes that cover the view a
// few times are drawn.
TEST_F(PathContextTest, CallsThatWouldCoverTheViewManyTimesOverAreRefused) {
    testsupport::LogCapture log;
    struct Case {
        const char* what;
        int points;  // zigzag points across the 100 x 100 view
        bool drawn;
    } cases[] = {
        {"a zigzag of 20 points", 20, true},
        {"a zigzag of 50000 points", 50000, false},
    };
    for (const Case& c : cases) {
        for (const char* call : {"fill", "stroke", "clip"}) {
            rec_.calls.clear();
            ctx_->save();
            ctx_->setStrokeWidth(10);
            ctx_->beginPath();
            for (int i = 0; i < c.points; ++i)
                ctx_->lineTo(static_cast<float>((i * 37) % 100), static_cast<float>((i * 61) % 100));
            if (std::string(call) == "fill") ctx_->fill();
            if (std::string(call) == "stroke") ctx_->stroke();
            if (std::string(call) == "clip") ctx_->clip();
            ctx_->restore();
            // What reached the backend: the call with its paths, or none (a refused clip
            // comes with none, which clips everything).
            bool drawn = false;
            for (const auto& recorded : rec_.calls)
                if (recorded.kind == call && !recorded.paths.empty()) drawn = true;
            EXPECT_EQ(drawn, c.drawn) << c.what << " " << call;
            if (std::string(call) == "clip") EXPECT_EQ(rec_.kinds().front(), "clip") << c.what;
        }
    }
    EXPECT_EQ(log.count("WARNING"), 1) << log.dump();
    // A convex shape as large as the view, and a concave one, stay far below the bound.
    for (int sides : {4, 200}) {
        rec_.calls.clear();
        ctx_->beginPath();
        for (int i = 0; i < sides; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            const float r = sides == 4 ? 70.0f : (i % 2 ? 20.0f : 50.0f);
            ctx_->lineTo(50 + r * std::cos(a), 50 + r * std::sin(a));
        }
        ctx_->fill();
        EXPECT_FALSE(rec_.calls.at(0).paths.empty()) << sides;
    }
}

TEST_F(PathContextTest, ClipsAreRestoredWithTheirState) {
    ctx_->save();
    ctx_->rect(0, 0, 10, 10);
    ctx_->clip();
    ctx_->save();     // inherits the clip
    ctx_->restore();  // which stays
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"clip"}));
    ctx_->save();
    ctx_->rect(2, 2, 4, 4);
    ctx_->clip();     // two more clips in the inner state
    ctx_->beginPath();
    ctx_->clip();     // an empty path clips everything
    ctx_->restore();  // ends both
    ctx_->restore();  // and the first
    ctx_->restore();  // the last state without a clip: nothing
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"clip", "clip", "clip", "restoreClip", "restoreClip",
                                                      "restoreClip"}));
    EXPECT_EQ(ctx_->stateCount(), 1);
    const auto& clip = rec_.calls[0].paths.at(0);
    EXPECT_EQ(clip.clip.size(), 4u);
    EXPECT_TRUE(clip.fill.empty() && clip.stroke.empty());
    EXPECT_TRUE(rec_.calls[2].paths.empty());

    // A clip of the last state ends with its restore, once.
    rec_.calls.clear();
    ctx_->rect(0, 0, 10, 10);
    ctx_->clip();
    ctx_->restore();
    ctx_->restore();
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"clip", "restoreClip"}));
}

// A clip outlives the flushes of its frame: the backend, which forgets it with each flush,
// is given it again before its next drawing (once, with the same outline, and not at all
// when nothing more is drawn). Its restore ends it, and a backend that no longer holds it
// hears nothing. A new frame begins without clips; a state carried into it puts its clips
// back (setClips), and they end with a restore of the frame's bottom state.
TEST_F(PathContextTest, ClipsOutliveFlushesUntilTheirRestore) {
    ctx_->save();
    ctx_->rect(0, 0, 10, 10);
    ctx_->clip();
    ctx_->endFrame(false);
    ctx_->endFrame(false);  // a flush with nothing drawn since: the clip is not given again
    ctx_->fillRect(0, 0, 20, 20);
    ctx_->fillRect(0, 0, 5, 5);
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"clip", "flush", "flush", "clip", "fill", "fill"}));
    const auto& made = rec_.calls[0].paths.at(0).clip;
    const auto& given = rec_.calls[3].paths.at(0).clip;
    ASSERT_EQ(given.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_TRUE(given[i].x == made[i].x && given[i].y == made[i].y) << i;

    ctx_->endFrame(false);
    rec_.calls.clear();
    ctx_->restore();  // the backend holds no clip since the flush
    ctx_->fillRect(0, 0, 5, 5);
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"fill"}));
    EXPECT_TRUE(ctx_->clips().empty());

    ctx_->rect(0, 0, 10, 10);
    ctx_->clip();
    const std::shared_ptr<const nimbo::ClipShape> kept = ctx_->lastClip();
    ASSERT_EQ(ctx_->clips().size(), 1u);
    ctx_->beginFrame(100, 100, 1.0f);
    rec_.calls.clear();
    ctx_->fillRect(0, 0, 5, 5);
    EXPECT_TRUE(ctx_->clips().empty());
    ctx_->setClips(kept);
    ctx_->fillRect(0, 0, 5, 5);
    ctx_->setClips(kept);  // the same clips: nothing changes
    ctx_->restore();
    ctx_->fillRect(0, 0, 5, 5);
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"fill", "clip", "fill", "restoreClip", "fill"}));
}

// A clip of the outline that the last clip in force already has narrows nothing and is not
// kept (a game that clips alike every frame and never restores piles up no clips); another
// outline is.
TEST_F(PathContextTest, AClipOfTheOutlineInForceAddsNoClip) {
    for (int frame = 0; frame < 3; ++frame) {
        ctx_->beginPath();
        ctx_->rect(0, 0, 10, 10);
        ctx_->clip();
        ctx_->fillRect(0, 0, 5, 5);
        ctx_->endFrame(false);
    }
    EXPECT_EQ(ctx_->clips().size(), 1u);
    EXPECT_EQ(ctx_->state().clipSet, 1);
    ctx_->beginPath();
    ctx_->moveTo(0, 0);
    ctx_->lineTo(10, 0);
    ctx_->lineTo(0, 12);
    ctx_->clip();
    EXPECT_EQ(ctx_->clips().size(), 2u);
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"clip", "fill", "flush", "clip", "fill", "flush", "clip", "fill",
                                                      "flush", "clip", "clip"}));
}

// A rectangle along the axes that narrows one made in the same state takes its place as
// their intersection (a game that clips a new rectangle every frame and never restores keeps
// one clip, not one a frame); one made in an inner state is cut to it but stays apart, as its
// restore must end it alone; rectangles that do not meet leave a clip of no area.
TEST_F(PathContextTest, RectanglesNarrowedInOneStateAreOneClip) {
    auto clipRect = [&](float x, float y, float w, float h) {
        ctx_->beginPath();
        ctx_->rect(x, y, w, h);
        ctx_->clip();
    };
    auto box = [](const nimbo::ClipShape& shape) {
        std::array<float, 4> b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const nimbo::Vertex& v : shape.vertices)
            b = {std::min(b[0], v.x), std::min(b[1], v.y), std::max(b[2], v.x), std::max(b[3], v.y)};
        return b;
    };
    for (int frame = 0; frame < 50; ++frame) {
        clipRect(static_cast<float>(frame % 7), static_cast<float>(frame % 5), 80, 80);
        ctx_->fillRect(0, 0, 5, 5);
        ctx_->endFrame(false);
    }
    ASSERT_EQ(ctx_->clips().size(), 1u);
    EXPECT_EQ(ctx_->state().clipSet, 1);
    EXPECT_EQ(box(*ctx_->clips()[0]), (std::array<float, 4>{6, 4, 80, 80}));

    rec_.calls.clear();
    ctx_->save();
    clipRect(50, 50, 100, 100);
    ASSERT_EQ(ctx_->clips().size(), 2u);
    EXPECT_EQ(box(*ctx_->clips()[1]), (std::array<float, 4>{50, 50, 80, 80}));
    clipRect(0, 60, 70, 100);  // narrows the inner one
    ASSERT_EQ(ctx_->clips().size(), 2u);
    EXPECT_EQ(box(*ctx_->clips()[1]), (std::array<float, 4>{50, 60, 70, 80}));
    ctx_->restore();
    ASSERT_EQ(ctx_->clips().size(), 1u);
    EXPECT_EQ(box(*ctx_->clips()[0]), (std::array<float, 4>{6, 4, 80, 80}));

    clipRect(90, 90, 5, 5);
    EXPECT_EQ(rec_.kinds(), (std::vector<std::string>{"clip", "clip", "restoreClip", "clip", "restoreClip", "restoreClip",
                                                      "clip"}));
    ASSERT_EQ(ctx_->clips().size(), 1u);
    const std::array<float, 4> none = box(*ctx_->clips()[0]);
    EXPECT_TRUE(none[0] == none[2] || none[1] == none[3]);
}

// Rectangles along the axes nested in saves are each cut to the one below and so stand alone
// for all the clips in force: the backend is told, and needs to draw only the last. Another
// outline in between ends that: it and the rectangles over it need the clips under them.
// Each clip holds the one below it, and its depth, so that a state keeps them all in one.
TEST_F(PathContextTest, NestedRectanglesStandAloneForTheClipsUnderThem) {
    auto clipRect = [&](float x, float y, float w, float h) {
        ctx_->save();
        ctx_->beginPath();
        ctx_->rect(x, y, w, h);
        ctx_->clip();
    };
    clipRect(0, 0, 90, 90);
    clipRect(10, 10, 90, 90);
    clipRect(5, 20, 40, 40);
    ctx_->save();
    ctx_->beginPath();
    ctx_->arc(nimbo::kArcClockwise, 30, 30, 20, 0, 2 * kPi);
    ctx_->clip();
    clipRect(20, 20, 20, 20);
    std::vector<bool> alone;
    for (const auto& call : rec_.calls) alone.push_back(call.clipAlone);
    EXPECT_EQ(alone, (std::vector<bool>{true, true, true, false, false}));
    const nimbo::ClipList& clips = ctx_->clips();
    ASSERT_EQ(clips.size(), 5u);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(clips[i]->depth, i + 1);
        EXPECT_EQ(clips[i]->below, i ? clips[i - 1] : nullptr);
    }
    EXPECT_EQ(ctx_->lastClip(), clips.back());
}

// Clips that never end, each a new outline, make a chain as long as they are many: it goes
// one clip after another, not in a recursion as deep as the chain.
TEST(ClipChain, ALongChainGoesWithoutARecursionAsDeepAsItIs) {
    std::shared_ptr<const nimbo::ClipShape> last;
    for (int i = 0; i < 1000000; ++i) {
        auto clip = std::make_shared<nimbo::ClipShape>();
        clip->depth = last ? last->depth + 1 : 1;
        clip->below = std::move(last);
        last = std::move(clip);
    }
    std::shared_ptr<const nimbo::ClipShape> kept = last->below->below;  // held elsewhere too
    last.reset();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->depth, 999998u);
    EXPECT_TRUE(kept->below);  // what another holds keeps what it holds
    kept.reset();
}

TEST_F(PathContextTest, StateStackAndPaints) {
    // Saves past the limit are ignored; the frame's own state is below them.
    for (int i = 0; i < PathContext::kMaxSaves + 10; ++i) {
        ctx_->save();
        ctx_->translate(1, 0);
    }
    EXPECT_EQ(ctx_->stateCount(), PathContext::kMaxSaves + 1);
    for (int i = 0; i < PathContext::kMaxSaves - 1; ++i) ctx_->restore();
    EXPECT_EQ(ctx_->stateCount(), 2);
    EXPECT_FLOAT_EQ(ctx_->state().transform[4], 1.0f);  // as the first save left it, translated once
    ctx_->restore();
    ctx_->restore();
    EXPECT_EQ(ctx_->stateCount(), 1);
    EXPECT_FLOAT_EQ(ctx_->state().transform[4], 0.0f);
    ctx_->beginFrame(10, 10, 1.0f);
    EXPECT_EQ(ctx_->stateCount(), 1);

    const float translucentRed[4] = {1, 0, 0, 0.4f};
    ctx_->setFillColour(translucentRed);
    ctx_->setGlobalAlpha(0.5f);
    ctx_->clearRect(0, 0, 5, 5);
    ctx_->fillRect(0, 0, 5, 5);
    ctx_->text(nullptr);
    struct Text : nimbo::TextCommand {
        bool prepare(nimbo::TexturedQuad&) override { return false; }
    };
    auto* text = new Text;
    text->alpha = 0.6f;
    ctx_->text(text);
    ctx_->image(new nimbo::ImageCommand);
    auto* put = new nimbo::ImageCommand;
    put->replace = true;
    ctx_->image(put);
    ASSERT_EQ(rec_.kinds(), (std::vector<std::string>{"fill", "fill", "text", "image", "image"}));
    // clearRect erases by coverage, whatever the global alpha: an opaque paint that keeps
    // the target only where it does not cover.
    EXPECT_FLOAT_EQ(rec_.calls[0].paint.innerColour[3], 1.0f);
    EXPECT_EQ(rec_.calls[0].composite.srcRGB, nimbo::kBlendZero);
    EXPECT_EQ(rec_.calls[0].composite.dstRGB, nimbo::kBlendOneMinusSrcAlpha);
    EXPECT_FLOAT_EQ(rec_.calls[1].paint.innerColour[3], 0.2f);
    EXPECT_EQ(rec_.calls[1].composite.dstRGB, nimbo::kBlendOneMinusSrcAlpha);
    // Texts and images take no alpha from the fill colour: texts their own colour's alpha
    // times the global alpha, images the global alpha, replacing pixels none.
    EXPECT_FLOAT_EQ(rec_.calls[2].paint.innerColour[0], 1.0f);
    EXPECT_FLOAT_EQ(rec_.calls[2].paint.innerColour[3], 0.3f);
    EXPECT_FLOAT_EQ(rec_.calls[3].paint.innerColour[3], 0.5f);
    EXPECT_FLOAT_EQ(rec_.calls[4].paint.innerColour[3], 1.0f);
}

}  // namespace
