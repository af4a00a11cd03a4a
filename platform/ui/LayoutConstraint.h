#pragma once
// A layout constraint as scenes built in code hand it out: one adjustable constant (a
// leading distance, a height) whose change the scene applies to its views through the
// callback it gave, then asks the affected view for a layout pass.
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class LayoutConstraint {
public:
    using Apply = std::function<void(double constant)>;
    // `apply` places the views for a constant; `view` is laid out again after a change.
    LayoutConstraint(double constant, Apply apply, std::weak_ptr<View> view = {})
        : constant_(constant), apply_(std::move(apply)), view_(std::move(view)) {
        if (apply_) apply_(constant_);
    }

    double constant() const { return constant_; }
    void setConstant(double c) {
        if (c == constant_) return;
        constant_ = c;
        if (apply_) apply_(c);
        if (auto v = view_.lock()) v->setNeedsLayout();
    }

private:
    double constant_;
    Apply apply_;
    std::weak_ptr<View> view_;
};

}  // namespace ui
