/*
 * Builds a segment bar and a paging scroll view from the subclass's segments and keeps them in
 * step. Tapping a segment scrolls the area to its page, and a swipe that comes to rest selects the
 * matching segment. The views are made lazily by their getters. _initUI fixes the order: the bar
 * comes before the area, whose top depends on it, and the child controllers come before the area
 * shows its first page. The pages are child controllers in segment order, and each page's view is
 * inserted only when that page first comes to rest on screen.
 */
#include "sdk/channel/community/SuSegmentedVC.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuLayout.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"

namespace channel {
namespace {

// The page the area's offset shows, truncated.
long pageIndex(const ui::ScrollView& area) {
    const double width = area.bounds().size.width;
    // A zero width, as before layout, maps to page 0. For example, offset 750 on a 375-wide area
    // gives page 2.
    return width > 0 ? static_cast<long>(area.contentOffset().x / width) : 0;
}

// A page of the storyboard; a page that is not part of this build shows an empty page.
ui::ViewControllerPtr pageFor(const char* scene) {
    // hasScene is checked first so the storyboard is only asked for scenes it has.
    if (ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, scene))
        if (auto page = VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, scene)) return page;
    // The placeholder keeps the child list aligned with the segments, so page indexes still match
    // segment tags.
    return ui::makeController<ui::ViewController>();
}

}  // namespace

void SuSegmentedVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    _initUI();
}

const std::shared_ptr<ui::Button>& SuSegmentedVC::backBtn() {
    if (!backBtn_) {
        backBtn_ = ui::make<ui::Button>(ui::Rect{0, 0, 25, 25});
        backBtn_->setImage(VTColor::sdkImageNamed("VT_nav_back.png"));
        // The tap target is taken through weakSelf rather than by holding the controller.
        nibkit::onTap(backBtn_, weakSelf<SuSegmentedVC>(), &SuSegmentedVC::goBack);
    }
    return backBtn_;
}

const std::shared_ptr<ui::View>& SuSegmentedVC::topView() {
    if (topView_) return topView_;
    const double width = view()->bounds().size.width;
    const double top = SuLayout::hasBottomInset() ? 109 : 85;
    const double bar = barWidth(width);
    const auto titles = segments();
    const long count = static_cast<long>(titles.size());
    // The x of 32 is replaced straight after by centring the bar in the view.
    topView_ = ui::make<ui::View>(ui::Rect{32, top, bar, kBarHeight});
    Extension::setCenterX(*topView_, width * 0.5);
    topView_->setBackgroundColor(ui::Color::whiteColor());
    Extension::setLayerBorderWidth(*topView_, 1, hex(kBarColor));
    // A corner radius of half the height rounds the bar's ends.
    topView_->layer().setCornerRadius(kBarHeight / 2);
    topView_->setClipsToBounds(true);
    // The segments share the bar evenly. With no segments, the whole width is kept to avoid a
    // division by zero.
    const double segment = count > 0 ? bar / count : bar;
    auto weak = weakSelf<SuSegmentedVC>();
    for (long i = 0; i < count; ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{segment * i, 0, segment, kBarHeight});
        // Tags start at kFirstSegmentTag, so the button of page i has tag i + 10, and the default
        // tag 0 never names a segment.
        button->setTag(kFirstSegmentTag + i);
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->setTitle(titles[static_cast<std::size_t>(i)].title);
        button->setTitleColor(hex("#333333"));
        button->setTitleColor(ui::Color::whiteColor(), ui::ControlStateSelected);
        button->setBackgroundImage(VTColor::imageWithColor(ui::Color::whiteColor()));
        button->setBackgroundImage(VTColor::imageWithColor(hex(kBarColor)), ui::ControlStateSelected);
        nibkit::onTap(button, weak, &SuSegmentedVC::doBtnClick);
        topView_->addSubview(button);
        // The first segment starts selected, to match the area's initial offset of page 0.
        if (i == 0) {
            button->setSelected(true);
            nowBtn_ = button;
        }
    }
    return topView_;
}

const std::shared_ptr<ui::ScrollView>& SuSegmentedVC::scrollView() {
    if (scrollView_) return scrollView_;
    const ui::Size size = view()->bounds().size;
    // Calling topView() here builds the bar first if needed, since the area sits 21 points below
    // its bottom.
    const double top = Extension::bottom(*topView()) + 21;
    const double tabBar = SuLayout::hasBottomInset() ? 83 : 49;
    scrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, top, size.width, size.height - top - tabBar});
    // The content is one view width per segment, and its zero height leaves only horizontal
    // scrolling.
    scrollView_->setContentSize({static_cast<double>(segments().size()) * size.width, 0});
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setPagingEnabled(true);
    scrollView_->setBounces(false);
    auto self = std::dynamic_pointer_cast<SuSegmentedVC>(shared_from_this());
    // The delegate is passed as a weak_ptr, so the scroll view does not own its controller.
    scrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    // The first page shows at once.
    scrollViewDidEndScrollingAnimation(*scrollView_);
    return scrollView_;
}

void SuSegmentedVC::_initUI() {
    navigationItem().setTitle(navigationTitle());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(backBtn()));
    view()->setBackgroundColor(hex("#F9F9F9"));
    view()->addSubview(topView());
    // addVcs must run before scrollView() builds the area, because building it shows page 0 from
    // the child list.
    addVcs();
    view()->addSubview(scrollView());
}

void SuSegmentedVC::addVcs() {
    for (const Segment& segment : segments()) addChildViewController(pageFor(segment.scene));
}

void SuSegmentedVC::scrollViewDidEndScrollingAnimation(ui::ScrollView& area) {
    const double width = area.bounds().size.width;
    const long index = pageIndex(area);
    const auto& pages = childViewControllers();
    // An offset before the first page or past the last one shows nothing.
    if (index < 0 || index >= static_cast<long>(pages.size())) return;
    const auto& page = pages[static_cast<std::size_t>(index)];
    // Each page is built once, when it is first shown; its view then asks for its data.
    if (page->isViewLoaded()) return;
    // The page is placed at the current offset, which after paging equals index times width.
    page->view()->setFrame({area.contentOffset().x, 0, width, area.bounds().size.height});
    area.addSubview(page->view());
}

void SuSegmentedVC::scrollViewDidEndDecelerating(ui::ScrollView& area) {
    scrollViewDidEndScrollingAnimation(area);
    // A swipe selects the segment of the page it came to rest on, found by tag. If no button has
    // that tag, no segment is selected.
    if (auto button = std::dynamic_pointer_cast<ui::Button>(topView()->viewWithTag(pageIndex(area) + kFirstSegmentTag)))
        doBtnClick(*button);
}

void SuSegmentedVC::doBtnClick(ui::Control& sender) {
    auto previous = nowBtn();
    // Tapping the segment that is already selected does nothing, which also stops the swipe path
    // from scrolling again to the same page.
    if (previous.get() == &sender) return;
    auto tapped = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
    if (!tapped) return;
    tapped->setSelected(true);
    if (previous) previous->setSelected(false);
    nowBtn_ = tapped;
    const ui::ScrollView& area = *scrollView();
    // An animated scroll to the tapped page; when it ends, scrollViewDidEndScrollingAnimation
    // builds the page if needed. For example, tag 12 on a 375-wide area scrolls to x 750.
    scrollView()->setContentOffset({area.bounds().size.width * (sender.tag() - kFirstSegmentTag), area.contentOffset().y},
                                   true);
}

void SuSegmentedVC::goBack() {
    // Closes the whole user centre from this navigation stack. Without a navigation controller it
    // does nothing.
    if (auto nav = navigationController()) VTSuTabBarVC::closeFrom(*nav);
}

}  // namespace channel
