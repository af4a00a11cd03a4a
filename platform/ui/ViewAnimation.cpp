// View animations: property changes inside an animation block become layer animations
// on the platform clock; the completion runs when the group's time has passed.
#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/View.h"

namespace ui {

// Function-local static, so the log is created on first use and shared by every animation call.
AnimationLog& AnimationLog::shared() {
    static AnimationLog log;
    return log;
}

// Per-call state for one animate, spring or transition block: how many layer animations it
// started, the key paths for the log, views whose touches it blocks, and the completion that must
// run once.
class AnimationGroup : public std::enable_shared_from_this<AnimationGroup> {
public:
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    Animation::Kind kind = Animation::Kind::Basic;
    double damping = 0;
    double velocity = 0;
    View::Completion completion;
    // Held weakly so that a group never keeps a view alive; each entry accounts for exactly one
    // increment of that view's touchBlockers_.
    std::vector<std::weak_ptr<View>> blocked;
    std::vector<std::string> keyPaths;
    int animations = 0;
    bool done = false;
    foundation::TimerId timer = 0;

    // Compares the locked pointers, so a view that changes several properties in one block is
    // counted only once. With AnimationOptionAllowUserInteraction no view is blocked.
    void blockTouches(View* v) {
        if (options & AnimationOptionAllowUserInteraction) return;
        auto shared = v->weak_from_this().lock();
        if (!shared) return;
        for (auto& w : blocked)
            if (w.lock() == shared) return;
        blocked.push_back(shared);
        v->touchBlockers_++;
    }
    // Views already destroyed are skipped; each view still alive gets back the one increment this
    // group made.
    void unblock() {
        for (auto& w : blocked)
            if (auto v = w.lock()) v->touchBlockers_--;
        blocked.clear();
    }
    // Can be reached from the timer, from a posted zero-change completion and from an early
    // onStop. The done flag makes every call after the first do nothing, and moving the completion
    // out releases its captures.
    void complete(bool finished) {
        if (done) return;
        done = true;
        // Cancelling matters when an early stop completes the group first, so the timer cannot
        // fire afterwards.
        if (timer) foundation::RunLoop::main().cancelTimer(timer);
        unblock();
        if (auto c = std::move(completion)) c(finished);
    }
};

namespace {

struct Context {
    std::shared_ptr<AnimationGroup> group;  // null: changes apply without animation
};

// Nested animation blocks push onto this stack, and only the top entry decides whether a property
// change animates.
std::vector<Context>& contextStack() {
    static std::vector<Context> stack;
    return stack;
}

void runGroup(const std::shared_ptr<AnimationGroup>& group, const View::Animations& animations,
              const std::string& kind, const std::string& viewClass) {
    // The push must come before the block runs, so animateProperty finds this group, and the pop
    // must come before scheduling, so later changes outside the block are not captured.
    contextStack().push_back({group});
    if (animations) animations();
    contextStack().pop_back();
    AnimationLog::shared().add({kind, group->duration, group->delay, group->options, group->damping, group->velocity,
                                viewClass, group->keyPaths});
    bool repeats = group->options & AnimationOptionRepeat;
    // A transition's layer animation is added directly and never counted, so a transition is not
    // treated as empty here.
    if (group->animations == 0 && kind != "transition") {
        // Nothing changed: the completion runs on the next turn.
        foundation::RunLoop::main().post([group] { group->complete(true); });
        return;
    }
    if (repeats) return;  // endless: no completion
    // Example: now 10, delay 0.5, duration 0.3 gives a timer at 10.8.
    double end = foundation::Clock::current().now() + group->delay + group->duration;
    // The group keeps itself alive through its timer until it completes.
    group->timer = foundation::RunLoop::main().addTimer(end, 0, [group] {
        group->timer = 0;
        group->complete(true);
    });
}

// Bits 16 to 19 of the options pick the curve; options 0x20000 gives 2, so easeOut, and 0 or any
// value from 4 to 15 gives easeInEaseOut.
std::string timingName(unsigned options) {
    switch ((options >> 16) & 0xF) {
        case 1: return "easeIn";
        case 2: return "easeOut";
        case 3: return "linear";
        default: return "easeInEaseOut";
    }
}

}  // namespace

void View::animateProperty(const std::string& keyPath, const AnimationValue& from, const AnimationValue& to) {
    auto& stack = contextStack();
    // With no open block, or with a performWithoutAnimation entry on top, the change is not
    // animated.
    if (stack.empty() || !stack.back().group) return;
    auto group = stack.back().group;
    if (group->kind == Animation::Kind::Transition) return;  // transitions animate the whole view
    auto a = Animation::basic(keyPath);
    a->kind = group->kind;
    AnimationValue start = from;
    // Starts from what is on screen rather than from the model value, so an interrupted animation
    // does not jump.
    if (group->options & AnimationOptionBeginFromCurrentState) start = layer_.presentationValue(keyPath, from);
    a->fromValue = start;
    a->toValue = to;
    a->duration = group->duration;
    a->beginDelay = group->delay;
    a->timingFunction = timingName(group->options);
    a->damping = group->damping;
    a->initialVelocity = group->velocity;
    if (group->options & AnimationOptionRepeat) a->repeatCount = INFINITY;
    a->autoreverses = group->options & AnimationOptionAutoreverse;
    // The animation keeps its group: an endless group has no timer that would.
    a->onStop = [group](bool finished) {
        if (finished) return;
        // Removed before its end: the group's completion runs at once with false.
        foundation::RunLoop::main().post([group] { group->complete(false); });
    };
    // The count lets runGroup tell an empty block from one that animated something.
    group->animations++;
    if (std::find(group->keyPaths.begin(), group->keyPaths.end(), keyPath) == group->keyPaths.end())
        group->keyPaths.push_back(keyPath);
    // Touches stay blocked until complete() calls unblock.
    group->blockTouches(this);
    layer_.addAnimation(a, keyPath);
}

void View::animate(double duration, Animations animations, Completion completion) {
    animate(duration, 0, AnimationOptionNone, std::move(animations), std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, Animations animations, Completion completion) {
    auto g = std::make_shared<AnimationGroup>();
    g->duration = duration;
    g->delay = delay;
    g->options = options;
    g->completion = std::move(completion);
    runGroup(g, animations, "basic", "");
}

void View::animateWithSpring(double duration, double delay, double damping, double initialVelocity, unsigned options,
                             Animations animations, Completion completion) {
    auto g = std::make_shared<AnimationGroup>();
    g->duration = duration;
    g->delay = delay;
    g->options = options;
    g->kind = Animation::Kind::Spring;
    g->damping = damping;
    g->velocity = initialVelocity;
    g->completion = std::move(completion);
    runGroup(g, animations, "spring", "");
}

void View::transition(const ViewPtr& view, double duration, unsigned options, Animations animations,
                      Completion completion) {
    auto g = std::make_shared<AnimationGroup>();
    g->duration = duration;
    g->options = options;
    g->kind = Animation::Kind::Transition;
    g->completion = std::move(completion);
    if (view) {
        auto a = Animation::basic("transition");
        a->kind = Animation::Kind::Transition;
        a->duration = duration;
        // Bits 20 to 23 become the transition type string, for example options 0x300000 gives "3".
        a->transitionType = std::to_string((options >> 20) & 0xF);
        view->layer().addAnimation(a, "transition");
        g->keyPaths.push_back("transition");
    }
    // The transition block still runs through the context stack, but animateProperty ignores its
    // property changes.
    runGroup(g, animations, "transition", view ? view->className() : "");
}

void View::performWithoutAnimation(const Animations& actions) {
    // A null group on top makes animateProperty return without animating, even inside an enclosing
    // animation block.
    contextStack().push_back({nullptr});
    if (actions) actions();
    contextStack().pop_back();
}

bool View::areAnimationsEnabled() { return true; }

}  // namespace ui
