#pragma once
// ParticleNode: a particle system that emits and moves textured particles natively. The
// script configures the emitter with (index, value) pairs, starts and stops it; while it
// runs, the node's update is in the renderer's per-frame update list. A finite emission
// reports its end through the owner once the last particle died.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/TextureValues.h"

namespace nimbo {

struct Particle {
    float x = 0, y = 0, scale = 1, rotation = 0, alpha = 1;
    float currentTime = 0, totalTime = 1000;
    std::int32_t blendMode = 0;
    Matrix2D matrix;
    float startX = 0, startY = 0, vx = 0, vy = 0;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    float rotationDelta = 0, scaleDelta = 0, alphaDelta = 0;
};

class ParticleNode : public DisplayNode, public UpdateCallback {
public:
    static constexpr int kConfigSize = 36;

    ParticleNode();
    // Destroys the particles and leaves the update list.
    ~ParticleNode() override;

    void measureContent(RectF& bounds) override;
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override;
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override;
    // One step of the emitter and the particles (dt in ms).
    void update(float dtMilliseconds) override;

    // Stores (index, value) pairs and applies them.
    void configure(const float* pairs, std::int32_t count);
    void start();
    // Stops the emission; with `clear` every particle goes too.
    void stop(bool clear);

    // The random source: rand()'s range (0 to 2147483647). Tests give a seeded one.
    std::function<std::int32_t()> random;

    TextureValues values;
    std::int32_t maxParticles = 200;
    std::int32_t numParticles = 0;
    float emitAccumulator = 0;
    float emissionInterval = 0;
    float emitterX = 0, emitterY = 0;
    float timeLeft = -1;
    bool hasDuration = false;
    bool running = false;
    RectF emitterBounds;
    RectF cachedBounds;
    BitmapDataHandle bitmapData;
    std::vector<std::unique_ptr<Particle>> pool;
    std::vector<std::unique_ptr<Particle>> particles;
    float config[kConfigSize] = {};
    std::int32_t particleBlendMode = 0;

private:
    float spread();
    void makeParticle();
    void initParticle(Particle& p);
    void move(Particle& p, float dt);
    // The particle's drawing matrix (rotation, scale, position, then the half-size shift).
    Matrix2D particleMatrix(const Particle& p) const;
    // Tells the owner of the particles made since the last time (not those taken from the pool).
    void reportNewParticles();

    std::size_t unreportedBytes_ = 0;
};

}  // namespace nimbo
