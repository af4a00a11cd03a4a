#pragma once
// The user centre's paged tab containers: a rounded bar of segments over a horizontally
// paged area holding one page per segment. A page is built, and asks for its data, the
// first time it is shown; the bar and the area follow each other. The back button closes
// the user centre. Subclasses name the title, the segments with their pages' scenes and
// the bar's width.
#include <memory>
#include <span>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace channel {

class SuSegmentedVC : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    UI_CONTROLLER_CLASS(SuSegmentedVC, ui::ViewController)

    static constexpr long kFirstSegmentTag = 10;
    static constexpr double kBarHeight = 36;
    static constexpr const char* kBarColor = "#6137E7";

    struct Segment {
        const char* title;
        const char* scene;  // the page's scene in the user centre's storyboard
    };

    // The segment bar, the page area and the back button, made on first use.
    const std::shared_ptr<ui::View>& topView();
    const std::shared_ptr<ui::ScrollView>& scrollView();
    const std::shared_ptr<ui::Button>& backBtn();
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }

    void viewDidLoad() override;

    // Adds the pages as child controllers, in segment order.
    void addVcs();
    // The action of the segment buttons.
    void doBtnClick(ui::Control& sender);
    void goBack();

    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

protected:
    virtual const char* navigationTitle() const = 0;
    virtual std::span<const Segment> segments() const = 0;
    // The bar's width on a view of the given width.
    virtual double barWidth(double viewWidth) const = 0;

private:
    void _initUI();

    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> backBtn_;
    std::weak_ptr<ui::Button> nowBtn_;
};

}  // namespace channel
