#pragma once
// The layer properties of a view (corners, border, shadow, a mask of chosen corners) and
// its key-path animations on the platform clock.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Geometry.h"

namespace ui {

class View;

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, AffineTransform, Color>;

// The corners a rounded mask rounds (bit set).
enum RectCorner : unsigned { CornerTopLeft = 1, CornerTopRight = 2, CornerBottomLeft = 4, CornerBottomRight = 8, AllCorners = 15 };

// A rounded-rectangle mask of chosen corners, in the layer's coordinates.
struct CornerMask {
    Rect frame;
    unsigned corners = AllCorners;
    double radius = 0;
    bool operator==(const CornerMask&) const = default;
};

// One animation of a layer key path ("position", "opacity", "bounds", "transform",
// "transform.rotation.z", "transform.scale", ...). The kind is recorded for springs and
// transitions; the value moves linearly between the ends.
struct Animation {
    enum class Kind { Basic, Spring, Keyframe, Transition };
    Kind kind = Kind::Basic;
    std::string keyPath;
    AnimationValue fromValue;
    AnimationValue toValue;
    double duration = 0.25;
    double beginDelay = 0;       // seconds after adding
    double repeatCount = 0;      // 0 and 1 play once; HUGE_VAL forever
    bool autoreverses = false;
    bool removedOnCompletion = true;
    bool additive = false;
    std::string timingFunction;  // "linear", "easeIn", "easeOut", "easeInEaseOut", "default"
    double damping = 0;          // springs
    double initialVelocity = 0;
    std::string transitionType;     // transitions: "fade", "push", "oglFlip", ...
    std::string transitionSubtype;  // transitions: the side it comes from ("fromRight", "fromBottom", ...)
    // Called once: true when the animation ran to its end, false when it was removed or replaced.
    std::function<void(bool finished)> onStop;

    // Set when added to a layer.
    double startTime = 0;

    static std::shared_ptr<Animation> basic(std::string keyPath);
    // Seconds from start to end, repeats and reversals included; infinite for endless animations.
    double activeDuration() const;
    bool isEndless() const;
};

class Layer {
public:
    explicit Layer(View* view) : view_(view) {}
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View* view() const { return view_; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    bool masksToBounds() const;
    void setMasksToBounds(bool m);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color c) { borderColor_ = c; }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(Color c) { shadowColor_ = c; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    const std::optional<CornerMask>& mask() const { return mask_; }
    void setMask(std::optional<CornerMask> m) { mask_ = std::move(m); }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z) { zPosition_ = z; }

    // Animations by key. Adding under a key that runs replaces that animation (its onStop
    // gets false). An empty key makes a fresh unique key.
    void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // Keys in the order they were added.
    std::vector<std::string> animationKeys() const;

    // The value shown now for a key path: the running animation's value at the clock's
    // time, else `model`.
    AnimationValue presentationValue(const std::string& keyPath, const AnimationValue& model) const;

private:
    struct Running {
        std::string key;
        std::shared_ptr<Animation> animation;
        foundation::TimerId timer = 0;
    };
    void finish(const std::string& key, const std::shared_ptr<Animation>& animation);
    void stop(Running running, bool finished);

    View* view_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    Size shadowOffset_{0, -3};
    std::optional<CornerMask> mask_;
    double zPosition_ = 0;
    std::vector<Running> animations_;
    unsigned long nextKey_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);

}  // namespace ui
