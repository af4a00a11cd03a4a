// The particle system: emission cadence, completion, stopping, degenerate settings and
// drawing, with a seeded random source and fixed steps.
#include "tests/runtime/graphics/native-render/WalkFixture.h"

#include <cmath>

#include "platform/foundation/Settings.h"
#include "runtime/graphics/native/ParticleNode.h"
#include "runtime/graphics/native/RendererLimits.h"

using namespace nimbo;
using nrrender::Texts;

namespace {

// Owner that ignores destruction and counts completion notices, so tests can check that a finite
// emission completes exactly once.
class CountingOwner : public NodeOwner {
public:
    void nodeDestroyed(DisplayNode*) override {}
    void notifyComplete() override { ++completions; }
    int completions = 0;
};

class ParticleNodeTest : public nrrender::WalkTest {
protected:
    // Creates a particle node owned by the counting owner, adds it under root and configures it
    // from (index, value) pairs.
    ParticleNode* particles(std::vector<float> pairs, std::uint32_t seed = 1) {
        auto* p = static_cast<ParticleNode*>(NativeRenderer::createNode(10, &owner));
        root->addChildAt(p, 100);
        // A linear congruential source holding its own copy of the seed, so two nodes with the
        // same seed draw the same sequence; the 0x7FFFFFFF mask keeps results non-negative.
        p->random = [state = seed]() mutable {
            state = state * 1103515245u + 12345u;
            return static_cast<std::int32_t>(state & 0x7FFFFFFF);
        };
        p->values = region(8, 8);
        p->configure(pairs.data(), static_cast<std::int32_t>(pairs.size()));
        return p;
    }
    CountingOwner owner;
};

TEST_F(ParticleNodeTest, EmitsOneParticlePerIntervalUpToTheMaximum) {
    // At most 10 particles (index 3) over a 1000 ms life (index 10): one particle every 1000 / 10
    // = 100 ms.
    ParticleNode* p = particles({3, 10, 10, 1000});
    EXPECT_FLOAT_EQ(p->emissionInterval, 100);
    p->start();
    ASSERT_TRUE(p->running);
    std::vector<int> counts;
    for (int k = 0; k < 4; ++k) {
        NativeRenderer::updateCallbackList(50);
        counts.push_back(p->numParticles);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2}));
    // A huge step fills up to the maximum and still ends.
    NativeRenderer::updateCallbackList(1e9f);
    EXPECT_EQ(p->numParticles, 10);
    // The leftover time is not kept as a positive backlog after the huge step.
    EXPECT_LE(p->emitAccumulator, 0);
}

TEST_F(ParticleNodeTest, ParticleCountsAreBoundedByTheSettings) {
    // Settings are process-wide: the limit takes effect only after a reload, and is restored at
    // the end so later tests see the default of 10000.
    foundation::Settings::shared().set("graphics.maxParticles", foundation::Value(50));
    RendererLimits::reload();
    // 2^31 particles, all made at once: the settings' 50.
    ParticleNode* p = particles({3, 2147483648.0f, 10, 1000, 35, 2147483648.0f});
    EXPECT_EQ(p->maxParticles, 50);
    EXPECT_EQ(p->numParticles, 50);
    p->start();
    NativeRenderer::updateCallbackList(1e9f);
    EXPECT_EQ(p->numParticles, 50);
    foundation::Settings::shared().set("graphics.maxParticles", foundation::Value());
    RendererLimits::reload();
    EXPECT_EQ(RendererLimits::current().maxParticles, 10000);
}

TEST_F(ParticleNodeTest, MovesByTheConfiguredSpeedAngleAndGravity) {
    // Emitter (10, 20), speed 50 at 90 degrees, gravity y 100.
    ParticleNode* p = particles({0, 10, 1, 20, 3, 10, 10, 1000, 8, 50, 12, 90, 7, 100, 14, 8, 16, 8, 26, 1, 28, 0});
    p->start();
    NativeRenderer::updateCallbackList(100);
    ASSERT_EQ(p->particles.size(), 1u);
    const Particle& q = *p->particles[0];
    EXPECT_NEAR(q.x, 10, 1e-4);
    EXPECT_NEAR(q.vy, 60, 1e-4);
    EXPECT_NEAR(q.y, 26, 1e-4);
    EXPECT_NEAR(q.scale, 1, 1e-6);
    EXPECT_NEAR(q.alpha, 0.9, 1e-4);

    // The same seed and steps give the same particles.
    std::vector<float> spread = {3, 20, 10, 500, 11, 100, 4, 30, 5, 30, 8, 40, 9, 20, 13, 180};
    // Both nodes get seed 7, each with its own generator state.
    ParticleNode* a = particles(spread, 7);
    ParticleNode* b = particles(spread, 7);
    a->start();
    b->start();
    for (int k = 0; k < 20; ++k) NativeRenderer::updateCallbackList(16);
    ASSERT_EQ(a->particles.size(), b->particles.size());
    for (size_t k = 0; k < a->particles.size(); ++k) {
        EXPECT_EQ(a->particles[k]->x, b->particles[k]->x);
        EXPECT_EQ(a->particles[k]->y, b->particles[k]->y);
    }
}

TEST_F(ParticleNodeTest, AFiniteEmissionCompletesOnceAfterTheLastParticle) {
    // A 1000 ms emission (index 2) of at most 10 particles living 500 ms: one particle every 50
    // ms, stepped 100 ms at a time.
    ParticleNode* p = particles({2, 1000, 3, 10, 10, 500});
    p->start();
    int completedAt = -1;
    for (int k = 1; k <= 40; ++k) {
        NativeRenderer::updateCallbackList(100);
        // Records the first step at which the completion arrives.
        if (owner.completions == 1 && completedAt < 0) completedAt = k;
    }
    EXPECT_EQ(owner.completions, 1);
    // Emission ends after 10 steps; the last particle moves for 5 and is pooled at the next.
    EXPECT_EQ(completedAt, 15);
    EXPECT_FALSE(p->running);
    EXPECT_EQ(p->numParticles, 0);

    // A duration of -1 keeps emitting forever; the completion count stays at the first node's one.
    ParticleNode* endless = particles({2, -1, 3, 10, 10, 500});
    endless->start();
    for (int k = 0; k < 100; ++k) NativeRenderer::updateCallbackList(100);
    EXPECT_EQ(owner.completions, 1);
    EXPECT_TRUE(endless->running);
}

TEST_F(ParticleNodeTest, NoPositiveIntervalNeverStartsOrEmits) {
    // A maximum of -2 gives a negative interval, a life of 0 a zero one and a life of -5 a
    // negative one; none may start.
    for (std::vector<float> pairs : {std::vector<float>{3, -2, 10, 1000}, std::vector<float>{3, 10, 10, 0},
                                     std::vector<float>{3, 10, 10, -5}}) {
        ParticleNode* p = particles(pairs);
        p->start();
        EXPECT_FALSE(p->running);
    }
    // The interval dropping to nothing while running: the update still ends.
    ParticleNode* p = particles({3, 10, 10, 1000});
    p->start();
    // Setting the life (index 10) to 0 while running makes the interval zero; the 100 ms step must
    // still return, with nothing emitted.
    std::vector<float> zero = {10, 0};
    p->configure(zero.data(), 2);
    NativeRenderer::updateCallbackList(100);
    EXPECT_EQ(p->numParticles, 0);
}

TEST_F(ParticleNodeTest, ParticlesWithoutLifeReturnToThePool) {
    ParticleNode* p = particles({3, 10, 10, 100, 11, 1000});
    p->random = [] { return 0; };  // spread -1: a lifespan of -900
    p->start();
    NativeRenderer::updateCallbackList(10);
    EXPECT_EQ(p->numParticles, 0);
    EXPECT_EQ(p->pool.size(), 1u);
    // The pooled particle is reused.
    p->random = [] { return 2147483647; };
    NativeRenderer::updateCallbackList(10);
    EXPECT_EQ(p->numParticles, 1);
    EXPECT_TRUE(p->pool.empty());
}

TEST_F(ParticleNodeTest, StoppingKeepsOrClearsTheParticles) {
    // Index 35 makes 4 particles at once, and indices 31 to 34 give the mask rectangle, here 50
    // wide.
    std::vector<float> atOnce = {3, 10, 10, 1000, 35, 4, 31, 0, 32, 0, 33, 50, 34, 60};
    ParticleNode* p = particles(atOnce);
    EXPECT_EQ(p->numParticles, 4);
    EXPECT_EQ(p->maskRect.width, 50);
    p->start();
    p->stop(false);
    EXPECT_FALSE(p->running);
    // Stopping without clearing keeps the four particles through an update.
    NativeRenderer::updateCallbackList(100);
    EXPECT_EQ(p->numParticles, 4);
    // Clearing empties both the particles and the mask, and is not reported as a completion.
    p->stop(true);
    EXPECT_EQ(p->numParticles, 0);
    EXPECT_EQ(p->maskRect.width, 0);
    EXPECT_EQ(owner.completions, 0);
    // Indices outside the configuration are ignored.
    std::vector<float> outside = {36, 5, -1, 5, 1e9f, 5};
    // Indices 36, -1 and 1e9 lie outside the configuration; the call must just pass over them.
    p->configure(outside.data(), 6);
}

TEST_F(ParticleNodeTest, DrawsEachParticleTurnedByWholeDegreesOnly) {
    // Emitter (50, 50), an 8 × 8 particle and one made at once: its top-left corner is 50 − 4 =
    // 46.
    ParticleNode* p = particles({0, 50, 1, 50, 3, 10, 10, 1000, 14, 8, 16, 8, 26, 1, 28, 1, 35, 1});
    BitmapData* data = bitmapData();
    p->bitmapData.reset(data);
    ASSERT_EQ(p->particles.size(), 1u);
    struct Case {
        float rotation;
        bool turned;
    };
    // 0.5 and 360.7 degrees come down to the whole degrees 0 and 360, both unturned; 90 moves the
    // first vertex to (54, 46).
    for (Case c : {Case{0.5f, false}, Case{360.7f, false}, Case{90, true}}) {
        SCOPED_TRACE(c.rotation);
        p->particles[0]->rotation = c.rotation;
        EXPECT_EQ(frame(), Texts{"1 " + std::to_string(data->id) + " 2 0"});
        std::vector<float> v0 = vertex(0);
        if (c.turned) {
            EXPECT_NEAR(v0[0], 54, 1e-3);
            EXPECT_NEAR(v0[1], 46, 1e-3);
        } else {
            EXPECT_EQ(v0[0], 46);
            EXPECT_EQ(v0[1], 46);
        }
    }
    // A huge angle is drawn, turned, without undefined conversions.
    p->particles[0]->rotation = 1e30f;
    frame();
    EXPECT_TRUE(std::isfinite(vertex(0)[0]));
    // Bounds: the particle's box widened by one pixel.
    p->particles[0]->rotation = 0;
    // The box from 46 to 54, widened by one pixel on each side: x 45, width 10.
    RectF b = p->measure(false);
    EXPECT_EQ(b.x, 45);
    EXPECT_EQ(b.width, 10);
}

TEST_F(ParticleNodeTest, DestroyingARunningNodeLeavesTheUpdateList) {
    ParticleNode* p = particles({3, 10, 10, 1000});
    p->start();
    // Destroying a running node must take it off the update list; reaching SUCCEED after the next
    // update is the check.
    NativeRenderer::destroyNode(p);
    NativeRenderer::updateCallbackList(100);  // would touch the freed node
    SUCCEED();
}

}  // namespace

namespace {

// Copies a float's bits into a 32-bit word, as the command stream carries floats that way.
std::int32_t floatWord(float v) {
    std::int32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

TEST_F(ParticleNodeTest, CommandsConfigureStartAndStop) {
    ParticleNode* p = particles({});
    BitmapData* data = bitmapData();
    // A leading 0 and the word count, then opcode 904 for the node with 4 floats (the same pairs
    // as above), then opcode 170 giving the node its bitmap data.
    std::vector<std::int32_t> words{0, 0, 904, p->id, 4, floatWord(3), floatWord(10), floatWord(10), floatWord(1000),
                                    170, p->id, data->id};
    // The count is filled in after the list is built, so it covers every word.
    words[1] = static_cast<std::int32_t>(words.size());
    // The size is in bytes: four per word.
    NativeRenderer::update(words.data(), words.size() * 4);
    EXPECT_TRUE(p->running);
    EXPECT_EQ(p->maxParticles, 10);
    EXPECT_EQ(p->bitmapData.get(), data);
    NativeRenderer::updateCallbackList(50);
    EXPECT_EQ(p->numParticles, 1);
    // Opcode 903 with 1: the test expects it to stop the node and clear its particles.
    words = {0, 0, 903, p->id, 1};
    words[1] = static_cast<std::int32_t>(words.size());
    NativeRenderer::update(words.data(), words.size() * 4);
    EXPECT_FALSE(p->running);
    EXPECT_EQ(p->numParticles, 0);
}

}  // namespace
