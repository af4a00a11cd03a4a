/*
 * Builds a ring of round dots as subviews, each with a scale animation that repeats and starts a
 * fixed delay after the one before, so the shrinking runs round the ring. showWithTitle adds a
 * label under the ring and a main run-loop timer that rewrites the label's trailing dots. The dot
 * list, the label and the timer id are the state that show, dismiss and the destructor tear down,
 * so a second show or showWithTitle replaces the first instead of adding to it.
 */
#include "sdk/channel/core/ui/VTProgressDP.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace channel {
namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kTitleDots[] = {"...", "..", "."};

}  // namespace

// Cancels the title timer so no timer of this view stays scheduled.
VTProgressDP::~VTProgressDP() { stopTitle(); }

void VTProgressDP::show() {
    for (auto& dot : dots_) dot->removeFromSuperview();
    dots_.clear();
    const ui::Rect b = bounds();
    const ui::Point centre{b.size.width / 2, b.size.height / 2};
    // The first dot at the top (10 points down), each next one turned 40 degrees further.
    const double radius = centre.y - 10;
    for (int i = 0; i < kDotCount; ++i) {
        double angle = 2 * kPi * i / kDotCount;
        auto dot = ui::make<ui::View>(ui::Rect{0, 0, kDotSize, kDotSize});
        dot->setBackgroundColor(ui::Color::white(0.5));
        dot->layer().setCornerRadius(kDotSize / 2);
        dot->setCenter({centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)});
        auto shrink = ui::Animation::basic("transform.scale");
        shrink->fromValue = 1.0;
        shrink->toValue = 0.0;
        shrink->duration = kCycle;
        shrink->repeatCount = HUGE_VAL;
        shrink->timingFunction = "easeInEaseOut";
        // Staggers the dots by a ninth of a cycle, about 0.078 s apart, so the last one starts at
        // about 0.62 s.
        shrink->beginDelay = kCycle / kDotCount * i;
        dot->layer().addAnimation(shrink, "scale");
        addSubview(dot);
        dots_.push_back(dot);
    }
}

void VTProgressDP::showWithTitle(const std::string& title) {
    show();
    stopTitle();
    double lowest = 0;
    // The bottom edge of the lowest dot, so the label goes 8 points below the ring.
    for (auto& dot : dots_) lowest = std::max(lowest, dot->center().y + kDotSize / 2);
    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setTextColor(ui::Color::white(0.5));
    titleLabel_->setFont(ui::Font::systemFont(15));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setText(title + kTitleDots[0]);
    titleLabel_->sizeToFit();
    titleLabel_->setFrame({0, lowest + 8, bounds().size.width, titleLabel_->frame().size.height});
    addSubview(titleLabel_);
    auto step = std::make_shared<int>(0);
    // Held weakly so the timer's block does not keep a label alive after dismiss drops it.
    std::weak_ptr<ui::Label> label = titleLabel_;
    titleTimer_ = foundation::RunLoop::main().addTimer(foundation::now() + kTitleStep, kTitleStep, [label, title, step] {
        *step = (*step + 1) % 3;
        if (auto l = label.lock()) l->setText(title + kTitleDots[*step]);
    });
}

void VTProgressDP::dismiss() {
    for (auto& dot : dots_) {
        dot->layer().removeAllAnimations();
        dot->removeFromSuperview();
    }
    dots_.clear();
    if (titleLabel_) titleLabel_->removeFromSuperview();
    titleLabel_.reset();
    stopTitle();
}

void VTProgressDP::stopTitle() {
    if (titleTimer_) foundation::RunLoop::main().cancelTimer(titleTimer_);
    titleTimer_ = 0;
}

}  // namespace channel
