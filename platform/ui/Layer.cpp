/*
 * Runs layer animations on the clock's time. addAnimation stamps a start time, keeps the animation
 * under a key in animations_ and, for a finite animation, schedules a main run loop timer at its
 * end that calls finish. presentationValue reads animations_ newest first and interpolates the
 * value a key path shows now, falling back to the model value. stop and finish clear onStop before
 * calling it, so one animation object reports completion at most once. The alive_ flag, cleared by
 * the destructor, makes a timer that fires after the layer is gone do nothing.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<Animation> Animation::basic(std::string keyPath) {
    auto a = std::make_shared<Animation>();
    a->keyPath = std::move(keyPath);
    return a;
}

// Only positive infinity is endless; a zero or negative repeatCount counts as one pass.
bool Animation::isEndless() const { return std::isinf(repeatCount) && repeatCount > 0; }

double Animation::activeDuration() const {
    if (isEndless()) return INFINITY;
    double repeats = repeatCount > 0 ? repeatCount : 1;
    // For example, a duration of 0.5, a repeatCount of 3 and autoreverses give 0.5 × 3 × 2 = 3
    // seconds.
    return duration * repeats * (autoreverses ? 2 : 1);
}

// The layer is marked dead before its timers are cancelled, so any callback that still runs sees
// the flag and returns.
Layer::~Layer() {
    *alive_ = false;
    for (auto& r : animations_)
        if (r.timer) foundation::RunLoop::main().cancelTimer(r.timer);
}

// Masking lives on the view: a layer without a view reports false and ignores the setter.
bool Layer::masksToBounds() const { return view_ && view_->clipsToBounds(); }

void Layer::setMasksToBounds(bool m) {
    if (view_) view_->setClipsToBounds(m);
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, const std::string& keyIn) {
    if (!animation) return;
    // An empty key gets a generated key unique to this layer: animation-0, animation-1 and so on.
    std::string key = keyIn.empty() ? "animation-" + std::to_string(nextKey_++) : keyIn;
    // Replace a running animation of the same key.
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
    if (it != animations_.end()) {
        // The replaced animation is erased before stop, so its onStop(false) runs when it is
        // already gone from the list.
        Running old = *it;
        animations_.erase(it);
        stop(old, false);
    }
    // The begin delay pushes the start back; until then presentationValue shows the from value.
    animation->startTime = foundation::Clock::current().now() + animation->beginDelay;
    Running r{key, animation, 0};
    // An endless animation gets no timer and runs until it is removed.
    if (!animation->isEndless()) {
        double end = animation->startTime + animation->activeDuration();
        std::weak_ptr<bool> alive = alive_;
        std::weak_ptr<Animation> weakAnim = animation;
        // The callback also needs the same animation object under the key, so a timer left from a
        // replaced animation does nothing in finish.
        r.timer = foundation::RunLoop::main().addTimer(end, 0, [this, alive, key, weakAnim] {
            auto a = alive.lock();
            auto anim = weakAnim.lock();
            if (!a || !*a || !anim) return;
            finish(key, anim);
        });
    }
    animations_.push_back(std::move(r));
}

void Layer::finish(const std::string& key, const std::shared_ptr<Animation>& animation) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const Running& r) { return r.key == key && r.animation == animation; });
    if (it == animations_.end()) return;
    // The timer has fired, so its id is cleared and the destructor will not cancel it for an
    // animation that is kept.
    it->timer = 0;
    Running r = *it;
    // With removedOnCompletion false the animation stays, and presentationValue keeps returning
    // its end value.
    if (animation->removedOnCompletion) animations_.erase(it);
    if (r.animation->onStop) {
        auto cb = r.animation->onStop;
        r.animation->onStop = nullptr;
        cb(true);
    }
}

void Layer::stop(Running r, bool finished) {
    if (r.timer) foundation::RunLoop::main().cancelTimer(r.timer);
    if (r.animation->onStop) {
        auto cb = r.animation->onStop;
        r.animation->onStop = nullptr;
        cb(finished);
    }
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (auto& r : animations_)
        if (r.key == key) return r.animation;
    return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
    if (it == animations_.end()) return;
    Running r = *it;
    animations_.erase(it);
    stop(r, false);
}

void Layer::removeAllAnimations() {
    // Moved out first so that callbacks run against an emptied list; clear() leaves the moved-from
    // vector in a known empty state.
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& r : all) stop(r, false);
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& r : animations_) keys.push_back(r.key);
    return keys;
}

static double lerp(double a, double b, double t) { return a + (b - a) * t; }

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    // Values of different kinds do not blend: the from value shows until t reaches 1, then the to
    // value.
    if (from.index() != to.index()) return t < 1 ? from : to;
    if (auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), t);
    if (auto* a = std::get_if<Point>(&from)) {
        const Point& b = std::get<Point>(to);
        return Point{lerp(a->x, b.x, t), lerp(a->y, b.y, t)};
    }
    if (auto* a = std::get_if<Size>(&from)) {
        const Size& b = std::get<Size>(to);
        return Size{lerp(a->width, b.width, t), lerp(a->height, b.height, t)};
    }
    if (auto* a = std::get_if<Rect>(&from)) {
        const Rect& b = std::get<Rect>(to);
        return Rect{lerp(a->origin.x, b.origin.x, t), lerp(a->origin.y, b.origin.y, t),
                    lerp(a->size.width, b.size.width, t), lerp(a->size.height, b.size.height, t)};
    }
    if (auto* a = std::get_if<AffineTransform>(&from)) {
        const AffineTransform& b = std::get<AffineTransform>(to);
        return AffineTransform{lerp(a->a, b.a, t), lerp(a->b, b.b, t), lerp(a->c, b.c, t),
                               lerp(a->d, b.d, t), lerp(a->tx, b.tx, t), lerp(a->ty, b.ty, t)};
    }
    if (auto* a = std::get_if<Color>(&from)) {
        const Color& b = std::get<Color>(to);
        return Color{lerp(a->red, b.red, t), lerp(a->green, b.green, t), lerp(a->blue, b.blue, t),
                     lerp(a->alpha, b.alpha, t)};
    }
    // Kinds with no blending rule jump straight to the to value.
    return to;
}

AnimationValue Layer::presentationValue(const std::string& keyPath, const AnimationValue& model) const {
    double now = foundation::Clock::current().now();
    // Newest first: the animation added last on a key path decides the value.
    for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
        const Animation& a = *it->animation;
        if (a.keyPath != keyPath) continue;
        if (now < a.startTime) {
            // Waiting for its delay: the value it starts from.
            return std::holds_alternative<std::monostate>(a.fromValue) ? model : a.fromValue;
        }
        double elapsed = now - a.startTime;
        if (!a.isEndless() && elapsed >= a.activeDuration()) {
            // Finished but kept (not removed on completion): its end value.
            return std::holds_alternative<std::monostate>(a.toValue) ? model : a.toValue;
        }
        // cycle runs from 0 to 1 forward and, when autoreversing, from 1 to 2 on the way back,
        // which 2 - cycle folds. With a duration of 1, autoreverses and 1.5 s elapsed, cycle is
        // 1.5 and t is 0.5. A zero duration gives t = 1.
        double cycle = a.duration > 0 ? std::fmod(elapsed, a.duration * (a.autoreverses ? 2 : 1)) / a.duration : 1;
        double t = cycle > 1 ? 2 - cycle : cycle;
        // An unset from or to value (monostate) stands for the model value.
        AnimationValue from = std::holds_alternative<std::monostate>(a.fromValue) ? model : a.fromValue;
        AnimationValue to = std::holds_alternative<std::monostate>(a.toValue) ? model : a.toValue;
        return interpolate(from, to, t);
    }
    return model;
}

}  // namespace ui
