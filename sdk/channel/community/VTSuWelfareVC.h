#pragma once
// The user centre's welfare tab (scene "VTSuWelfareVC"): a rounded bar of four segments
// ("福利", "活动", "礼包", "开服") over a horizontally paged area holding the four community
// pages. A page is built, and asks for its data, the first time it is shown; the bar and
// the area follow each other. The back button closes the user centre.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace channel {

class VTSuWelfareVC : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTSuWelfareVC, ui::ViewController)

    static constexpr long kFirstSegmentTag = 10;
    static constexpr int kPages = 4;
    static constexpr double kBarHeight = 36;
    static constexpr const char* kBarColor = "#6137E7";

    // The segment bar, the page area and the back button, made on first use.
    const std::shared_ptr<ui::View>& topView();
    const std::shared_ptr<ui::ScrollView>& scrollView();
    const std::shared_ptr<ui::Button>& backBtn();
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }

    void viewDidLoad() override;

    // Adds the four pages as child controllers, in segment order.
    void addVcs();
    // The action of the segment buttons.
    void doBtnClick(ui::Control& sender);
    void goBack();

    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    void _initUI();

    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> backBtn_;
    std::weak_ptr<ui::Button> nowBtn_;
};

}  // namespace channel
