/*
 * A display node that emits particles. Its commands write index/value pairs into config, from
 * which it derives the emitter position, emission interval, particle cap and optional mask bounds,
 * and they start or stop emission. While running, the node is registered as an update callback:
 * each update emits particles as the accumulated time allows, moves the living ones, moves dead
 * ones into a pool for reuse, and unregisters and notifies the owner once nothing is left and time
 * is out. drawContent draws every particle as a quad of bitmapData through the renderer with its
 * own matrix and alpha, and measureContent reports the emitter bounds or the particles' union.
 * Newly allocated particles are reported through tookMemory.
 */
#include "runtime/graphics/native/ParticleNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/native/RendererLimits.h"

namespace nimbo {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// trunc of a float into the int32 range (out-of-range and NaN values would be undefined).
std::int32_t truncClamped(float v) {
    // A NaN gives 0; 3e9 gives 2147483647, and -2.7 gives -2.
    if (!(v == v)) return 0;
    double t = std::trunc(static_cast<double>(v));
    if (t > 2147483647.0) return 2147483647;
    if (t < -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(t);
}

}  // namespace

ParticleNode::ParticleNode() : DisplayNode(kParticleNode), random([] { return std::rand(); }) {}

ParticleNode::~ParticleNode() {
    if (running) NativeRenderer::removeUpdateCallback(this);
    running = false;
}

// A random result of 0 maps to -1 and 2147483647 maps to 1.
float ParticleNode::spread() { return static_cast<float>(random()) / 2147483647.0f * 2 - 1; }

void ParticleNode::applyCommand(std::int32_t commandId, const CommandArgs& a) {
    switch (commandId) {
    case 901:
    case 904: {
        // Commands 901 and 904 carry a float count, then that many floats read as index/value
        // pairs. The vector shrinks to what copyFloats actually copied, and 904 also starts the
        // emitter.
        std::int32_t n = std::max(a.i(0), 0);
        std::vector<float> pairs(static_cast<size_t>(n));
        pairs.resize(a.copyFloats(1, pairs.size(), pairs.data()));
        configure(pairs.data(), static_cast<std::int32_t>(pairs.size()));
        if (commandId == 904) start();
        break;
    }
    case 903:
        stop(a.b(0));
        break;
    case 167:
        values.read(a);
        markDirty(true);
        break;
    case 170:
        bitmapData.reset(NativeRenderer::bitmapData(a.i(0)));
        markDirty(true);
        break;
    default:
        break;
    }
}

void ParticleNode::configure(const float* pairs, std::int32_t count) {
    // A trailing unpaired float is ignored. Index 2 sets the duration: a value of -1 (within 1e-7)
    // means no time limit. Index 30 sets the blend mode.
    for (std::int32_t k = 0; k + 1 < count; k += 2) {
        float index = pairs[k], value = pairs[k + 1];
        // Indices outside the configuration are ignored.
        if (!(index >= 0) || !(index < kConfigSize)) continue;
        auto i = static_cast<int>(index);
        config[i] = value;
        if (i == 2) {
            timeLeft = value;
            hasDuration = std::fabs(value + 1) > 1e-7f;
        } else if (i == 30) {
            particleBlendMode = truncClamped(value);
        }
    }
    emitterX = config[0];
    emitterY = config[1];
    // This is the time per particle. With config[10] 2 and config[3] 100, one particle is owed
    // every 0.02.
    emissionInterval = config[10] / config[3];
    // The settings bound the count a buffer may ask for.
    maxParticles = std::clamp(truncClamped(config[3]), 0, RendererLimits::current().maxParticles);
    // The bounds change only when both width and height are positive; otherwise the earlier bounds
    // stay.
    if (config[33] > 0 && config[34] > 0) {
        emitterBounds = RectF{config[31], config[32], config[33], config[34]};
        setMaskRect(emitterBounds);
    }
    if (config[35] > 0) {
        // Prefilling stops at maxParticles even when config[35] asks for more.
        std::int32_t target = std::min(truncClamped(config[35]), maxParticles);
        while (numParticles < target) makeParticle();
    }
    reportNewParticles();
}

void ParticleNode::reportNewParticles() {
    // The counter is zeroed before reporting, so each allocation is reported once.
    const std::size_t bytes = unreportedBytes_;
    unreportedBytes_ = 0;
    tookMemory(bytes);
}

void ParticleNode::start() {
    // Without a positive interval the emission would never advance.
    if (running || !(emissionInterval > 0)) return;
    running = true;
    NativeRenderer::addUpdateCallback(this);
}

void ParticleNode::stop(bool clear) {
    // Without clear, the particles stay in place but no longer move, since the callback is
    // removed.
    timeLeft = 0;
    if (clear) {
        particles.clear();
        pool.clear();
        numParticles = 0;
        setMaskRect(RectF{0, 0, 0, 0});
    }
    NativeRenderer::removeUpdateCallback(this);
    running = false;
}

void ParticleNode::makeParticle() {
    std::unique_ptr<Particle> p;
    // A pooled particle is reset and reused and is not counted again. Only new allocations add to
    // the memory to report.
    if (!pool.empty()) {
        p = std::move(pool.back());
        pool.pop_back();
        *p = Particle{};
    } else {
        p = std::make_unique<Particle>();
        unreportedBytes_ += sizeof(Particle) + sizeof(p);
    }
    initParticle(*p);
    particles.push_back(std::move(p));
    ++numParticles;
}

void ParticleNode::initParticle(Particle& p) {
    const float* c = config;
    p.currentTime = 0;
    // When life is not positive, the particle keeps only totalTime 0, and the next update pools
    // it. The divisions by life below therefore run only with a positive life.
    float life = c[10] + spread() * c[11];
    p.totalTime = std::max(life, 0.0f);
    if (!(life > 0)) return;
    p.x = emitterX + spread() * c[4];
    p.y = emitterY + spread() * c[5];
    p.startX = emitterX;
    p.startY = emitterY;
    float angle = (c[12] + spread() * c[13]) * kPi / 180;
    float speed = c[8] + spread() * c[9];
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.radialAcceleration = c[22] + spread() * c[23];
    p.tangentialAcceleration = c[24] + spread() * c[25];
    float startSize = std::max(c[14] + spread() * c[15], 0.1f);
    float endSize = std::max(c[16] + spread() * c[17], 0.1f);
    float tw = values.textureWidth;
    if (tw != 0) {
        // Size is relative to the texture width: a start size of 32 on a 64-wide texture gives
        // scale 0.5.
        p.scale = startSize / tw;
        p.scaleDelta = (endSize - startSize) / life / tw;
    } else {
        p.scale = 0;
        p.scaleDelta = 0;
    }
    p.rotation = c[18] + spread() * c[19];
    p.rotationDelta = (c[20] + spread() * c[21] - p.rotation) / life;
    p.alpha = c[26] + spread() * c[27];
    p.alphaDelta = (c[28] + spread() * c[29] - p.alpha) / life;
    p.blendMode = particleBlendMode;
    // The node's own blend mode follows the last particle initialised.
    blendMode = particleBlendMode;
}

void ParticleNode::move(Particle& p, float dt) {
    // The step is capped at the time the particle has left, so its final move does not overshoot.
    // The radial direction is measured from the emit point, with the distance floored at 0.01 so a
    // particle at the start does not divide by zero. The tangential direction is perpendicular to
    // it, and config[6] and config[7] add a constant acceleration.
    float t = dt / 1000;
    p.currentTime += t;
    float step = std::min(t, p.totalTime - p.currentTime);
    float dx = p.x - p.startX, dy = p.y - p.startY;
    float d = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
    float nx = dx / d, ny = dy / d;
    p.vx += step * (config[6] + p.radialAcceleration * nx - p.tangentialAcceleration * ny);
    p.vy += step * (config[7] + p.radialAcceleration * ny + p.tangentialAcceleration * nx);
    p.x += step * p.vx;
    p.y += step * p.vy;
    p.scale = std::max(p.scale + step * p.scaleDelta * 1000, 0.0f);
    p.rotation += step * p.rotationDelta * 1000;
    p.alpha += step * p.alphaDelta * 1000;
}

void ParticleNode::update(float dt) {
    if (!running) return;
    // Time is owed only when there is no duration or some remains, and each emissionInterval of
    // owed time emits one particle.
    if (!hasDuration || timeLeft > 0) {
        emitAccumulator += dt;
        if (!(emissionInterval > 0)) {
            // The interval changed to nothing while running: nothing to emit.
            emitAccumulator = 0;
        }
        while (emitAccumulator > 0) {
            if (numParticles >= maxParticles) {
                // Full: the rest of the owed time emits nothing; settle it at once.
                emitAccumulator -= std::ceil(emitAccumulator / emissionInterval) * emissionInterval;
                emitAccumulator = std::min(emitAccumulator, 0.0f);
                break;
            }
            makeParticle();
            emitAccumulator -= emissionInterval;
        }
        if (timeLeft > 0) timeLeft = std::max(timeLeft - dt, 0.0f);
    }
    // The living ones close up in their order, in one pass (erasing each dead one from the
    // list moved the rest every time: a burst of 10,000 dying together took 56 ms).
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& p = *particles[i];
        if (p.currentTime < p.totalTime) {
            move(p, dt);
            p.currentTime += dt;
            if (kept != i) particles[kept] = std::move(particles[i]);
            ++kept;
        } else {
            // Dead particles go to the pool for makeParticle to reuse.
            pool.push_back(std::move(particles[i]));
            --numParticles;
        }
    }
    particles.resize(kept);
    markDirty(true);
    reportNewParticles();
    // With no duration, timeLeft stays -1, so the emitter never completes on its own.
    if (particles.empty() && std::fabs(timeLeft) <= 1e-7f) {
        NativeRenderer::removeUpdateCallback(this);
        running = false;
        if (owner) owner->notifyComplete();
    }
}

Matrix2D ParticleNode::particleMatrix(const Particle& p) const {
    // Whole turns (by the integer part) draw unrotated. fmod keeps huge angles defined.
    double turns = std::fmod(std::trunc(static_cast<double>(p.rotation)), 360.0);
    float rho = (turns == 0 || !(p.rotation == p.rotation)) ? 0 : p.rotation * kPi / 180;
    float cs = std::cos(rho) * p.scale, sn = std::sin(rho) * p.scale;
    // The quad is centred on the particle: a width of 33.2 becomes ceil 34, giving half 17, which
    // the lines below move back through the matrix. A rotation of 720.5 has a whole part of 720, a
    // multiple of 360, and so draws unrotated.
    float hw = std::trunc(std::ceil(values.bitmapWidth) / 2), hh = std::trunc(std::ceil(values.bitmapHeight) / 2);
    Matrix2D m{cs, sn, -sn, cs, p.x, p.y};
    m.tx += m.a * -hw + m.c * -hh;
    m.ty += m.b * -hw + m.d * -hh;
    return m;
}

std::int32_t ParticleNode::drawContent(Renderer& r, float dx, float dy) {
    BitmapData* data = bitmapData.get();
    if (!data) return 0;
    RenderTarget* t = r.currentRenderTarget;
    const TextureValues& v = values;
    std::vector<Particle*> live;
    live.reserve(particles.size());
    for (const auto& p : particles) live.push_back(p.get());
    // The particle matrices carry the positions, so the renderer's offsets are zeroed while
    // drawing and restored afterwards. Each particle's matrix and alpha are set on the target and
    // then put back. It returns 0 without bitmap data, 1 otherwise.
    float ox = r.offsetX, oy = r.offsetY;
    r.offsetX = r.offsetY = 0;
    for (Particle* p : live) {
        Matrix2D saved = t->matrix;
        float alpha = t->alpha;
        Matrix2D m = particleMatrix(*p);
        m.tx += dx;
        m.ty += dy;
        t->matrix = concat(saved, m);
        t->alpha = p->alpha;
        r.drawTexQuad(data->id, data->sourceKind, v.rotated > 0, v.bitmapX, v.bitmapY, v.bitmapWidth, v.bitmapHeight,
                      v.offsetX, v.offsetY, v.bitmapWidth, v.bitmapHeight, v.sourceWidth, v.sourceHeight);
        t->matrix = saved;
        t->alpha = alpha;
    }
    r.offsetX = ox, r.offsetY = oy;
    return 1;
}

void ParticleNode::measureContent(RectF& bounds) {
    // Emitter bounds take precedence. Otherwise the union of the particle boxes, padded by 1 on
    // each side, is returned and cached: a union from 10 to 42 gives x 9 and width 34. With no
    // particles or no bitmap, the last cached bounds are returned once and then cleared.
    if (emitterBounds.width > 0 && emitterBounds.height > 0) {
        bounds = emitterBounds;
        return;
    }
    if (!particles.empty() && bitmapData.get()) {
        RectF box{0, 0, std::ceil(values.bitmapWidth), std::ceil(values.bitmapHeight)};
        float left = 0, top = 0, right = 0, bottom = 0;
        bool any = false;
        for (const auto& p : particles) {
            RectF b = transformRect(particleMatrix(*p), box);
            if (!any) {
                left = b.x, top = b.y, right = b.x + b.width, bottom = b.y + b.height;
                any = true;
            } else {
                left = std::min(left, b.x), top = std::min(top, b.y);
                right = std::max(right, b.x + b.width), bottom = std::max(bottom, b.y + b.height);
            }
        }
        cachedBounds = RectF{left - 1, top - 1, right - left + 2, bottom - top + 2};
        bounds = cachedBounds;
        return;
    }
    bounds = cachedBounds;
    cachedBounds = RectF{};
}

}  // namespace nimbo
