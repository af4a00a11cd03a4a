#pragma once
// A loading view: nine grey dots around the centre that shrink one after another, with an
// optional grey title below them whose trailing dots count down ("...", "..", ".").
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"

namespace channel {

class VTProgressDP : public ui::View {
public:
    UI_VIEW_CLASS(VTProgressDP, ui::View)
    using ui::View::View;
    ~VTProgressDP() override;

    static constexpr int kDotCount = 9;
    static constexpr double kDotSize = 13;
    static constexpr double kCycle = 0.7;        // seconds a dot takes to shrink
    static constexpr double kTitleStep = 0.2;    // seconds between title changes

    // Starts the dots (again, when already showing).
    void show();
    // The dots and the title.
    void showWithTitle(const std::string& title);
    // Stops the dots, removes the title and stops its timer.
    void dismiss();

    const std::vector<ui::ViewPtr>& dots() const { return dots_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

private:
    void stopTitle();

    std::vector<ui::ViewPtr> dots_;
    std::shared_ptr<ui::Label> titleLabel_;
    foundation::TimerId titleTimer_ = 0;
};

}  // namespace channel
