/*
 * Base screen for the SDK's navigation screens. viewDidLoad installs the back button;
 * viewWillAppear replaces the title label, and setTitle then fills it and places it in the bar.
 * popAction is the back path: it clears the bar items, then either pops or dismisses the whole
 * stack. The text-field and touch handlers end editing on a return or on a touch outside.
 */
#include "sdk/channel/core/controllers/VTBaseVC.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/controllers/BackButton.h"

namespace channel {
namespace {

std::shared_ptr<ui::Label> boldTitleLabel(const ui::Rect& frame, const std::string& text) {
    auto label = ui::make<ui::Label>(frame);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::boldSystemFont(20));
    label->setTextColor(ui::Color::black());
    label->setText(text);
    return label;
}

}  // namespace

void VTBaseVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    createLeftItem();
}

void VTBaseVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Replacing the label on every appearance drops any text set earlier, so titles must be set
    // after this runs.
    titlelable_ = boldTitleLabel({0, 0, 95, 30}, "");
    setAutomaticallyAdjustsScrollViewInsets(false);
}

void VTBaseVC::createLeftItem() {
    auto container = ui::make<ui::View>(ui::Rect{15, 0, 70, 30});
    container->setBackgroundColor(ui::Color::clear());
    auto weak = weakSelf<VTBaseVC>();
    // The handler holds the screen only weakly, so the bar item does not keep a closed screen
    // alive; once it is gone, a tap does nothing.
    container->addSubview(makeBackButton({0, 2, 30, 25}, "VT_nav_back", [weak] {
        if (auto self = weak.lock()) self->popAction();
    }));
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(container));
}

// An empty custom view, rather than no item at all, also keeps the default back button from
// appearing.
void VTBaseVC::hiddenLeftBtn() { navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(ui::make<ui::View>())); }

void VTBaseVC::hiddenNavBar(bool hidden) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(hidden);
}

void VTBaseVC::setTitle(const std::string& title) {
    if (titlelable_) titlelable_->setText(title);
    // Before viewWillAppear the label is null, so the bar shows no title view.
    navigationItem().setTitleView(titlelable_);
}

void VTBaseVC::SetBarTitleViewWithTitle(const std::string& title, const ui::ImagePtr& image) {
    auto titleView = ui::make<ui::View>(ui::Rect{0, 0, 120, 30});
    titleView->setBackgroundColor(ui::Color::clear());
    titleView->setTag(kBarTitleViewTag);
    if (auto nav = navigationController()) {
        ui::Rect bar = nav->navigationBar()->frame();
        // The view is centred on the navigation bar's own size. Without a navigation controller it
        // stays at its origin.
        titleView->setCenter({bar.size.width / 2, bar.size.height / 2});
    }
    auto label = boldTitleLabel({25, 0, 95, 30}, title);
    auto icon = ui::make<ui::ImageView>(ui::Rect{0, 0, 20, 20});
    icon->setImage(image);
    // Only the vertical centre moves: the icon stays at x 0 and is centred on the label's line at
    // y 15, to the left of the label, which starts at x 25.
    icon->setCenter({icon->center().x, label->center().y});
    titleView->addSubview(label);
    titleView->addSubview(icon);
    navigationItem().setTitleView(titleView);
}

void VTBaseVC::popAction() {
    hiddenLeftBtn();
    auto nav = navigationController();
    if (!nav) return;
    // The icon title view is found by its tag, kBarTitleViewTag, and removed before leaving, so it
    // does not linger on the shared bar for the next screen.
    if (auto titleView = nav->navigationBar()->viewWithTag(kBarTitleViewTag)) titleView->removeFromSuperview();
    // A lone screen cannot be popped, so the whole navigation controller is dismissed instead.
    if (nav->viewControllers().size() == 1) nav->dismissViewControllerAnimated(true);
    else nav->popViewControllerAnimated(true);
}

bool VTBaseVC::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange, const std::string& replacement) {
    if (replacement == "\n") {
        field.endEditing(true);
        return false;
    }
    return true;
}

void VTBaseVC::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    // The isViewLoaded check keeps a stray touch from forcing the view to load.
    if (isViewLoaded()) view()->endEditing(true);
}

}  // namespace channel
