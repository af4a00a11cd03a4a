#include "platform/ui/RefreshControl.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

const char* refreshStateName(RefreshState s) {
    switch (s) {
        case RefreshState::Idle: return "idle";
        case RefreshState::Pulling: return "pulling";
        case RefreshState::Refreshing: return "refreshing";
        case RefreshState::NoMoreData: return "noMoreData";
    }
    return "?";
}

RefreshComponent::RefreshComponent(Block block) : View(Rect{0, 0, 0, kHeight}), block_(std::move(block)) {}

void RefreshComponent::didInit() {
    stateLabel_ = make<Label>(Rect{0, 0, 0, kHeight});
    stateLabel_->setFont(Font::boldSystemFont(14));
    stateLabel_->setTextColor(Color::white(0.35));
    stateLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(stateLabel_);
    stateLabel_->setText(titleForState(state_));
}

void RefreshComponent::setTitle(const std::string& title, RefreshState s) {
    titles_[static_cast<int>(s)] = title;
    if (s == state_ && stateLabel_) stateLabel_->setText(title);
}

std::string RefreshComponent::titleForState(RefreshState s) const { return titles_[static_cast<int>(s)]; }

void RefreshComponent::setState(RefreshState s) {
    state_ = s;
    if (stateLabel_) stateLabel_->setText(titleForState(s));
}

void RefreshComponent::attach(ScrollView* scrollView) {
    scrollView_ = scrollView;
    place();
}

void RefreshComponent::beginRefreshing() {
    if (state_ == RefreshState::Refreshing) return;
    setState(RefreshState::Refreshing);
    if (block_) block_();
}

void RefreshComponent::endRefreshing() {
    if (state_ == RefreshState::Refreshing || state_ == RefreshState::Pulling) setState(RefreshState::Idle);
}

void RefreshComponent::dumpProperties(DumpProperties& out) const { out.add("state", refreshStateName(state_)); }

// ---- header

RefreshHeader::RefreshHeader(Block block) : RefreshComponent(std::move(block)) {
    setTitle("下拉刷新", RefreshState::Idle);
    setTitle("释放刷新", RefreshState::Pulling);
    setTitle("正在刷新...", RefreshState::Refreshing);
}

void RefreshHeader::place() {
    if (!scrollView_) return;
    double w = scrollView_->bounds().size.width;
    setFrame({0, -kHeight, w, kHeight});
    if (stateLabel()) stateLabel()->setFrame({0, 0, w, kHeight});
}

void RefreshHeader::scrollViewDidScroll() {
    if (!scrollView_ || !scrollView_->isDragging()) return;
    if (state() == RefreshState::Refreshing) return;
    double pulled = scrollView_->minimumContentOffset().y - scrollView_->contentOffset().y;
    setState(pulled > kHeight ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::scrollViewDidEndDragging() {
    if (state() == RefreshState::Pulling) beginRefreshing();
}

void RefreshHeader::beginRefreshing() {
    if (state() == RefreshState::Refreshing) return;
    if (scrollView_ && insetAdded_ == 0) {
        EdgeInsets in = scrollView_->contentInset();
        in.top += kHeight;
        insetAdded_ = kHeight;
        scrollView_->setContentInset(in);
    }
    RefreshComponent::beginRefreshing();
}

void RefreshHeader::endRefreshing() {
    RefreshComponent::endRefreshing();
    if (scrollView_ && insetAdded_ != 0) {
        EdgeInsets in = scrollView_->contentInset();
        in.top -= insetAdded_;
        insetAdded_ = 0;
        scrollView_->setContentInset(in);
        Point o = scrollView_->contentOffset();
        if (o.y < scrollView_->minimumContentOffset().y) {
            o.y = scrollView_->minimumContentOffset().y;
            scrollView_->setContentOffset(o, true);
        }
    }
}

// ---- footer

RefreshFooter::RefreshFooter(Block block) : RefreshComponent(std::move(block)) {
    setTitle("上拉加载更多", RefreshState::Idle);
    setTitle("正在加载...", RefreshState::Refreshing);
    setTitle("没有更多数据了", RefreshState::NoMoreData);
}

void RefreshFooter::place() {
    if (!scrollView_) return;
    double w = scrollView_->bounds().size.width;
    setFrame({0, scrollView_->contentSize().height, w, kHeight});
    if (stateLabel()) stateLabel()->setFrame({0, 0, w, kHeight});
    // The footer needs room below the content.
    EdgeInsets in = scrollView_->contentInset();
    if (in.bottom < kHeight) {
        in.bottom = kHeight;
        scrollView_->setContentInset(in);
    }
}

void RefreshFooter::scrollViewContentSizeDidChange() {
    if (!scrollView_) return;
    Rect f = frame();
    f.origin.y = scrollView_->contentSize().height;
    f.size.width = scrollView_->bounds().size.width;
    setFrame(f);
}

void RefreshFooter::scrollViewDidScroll() { checkAutoLoad(); }

void RefreshFooter::scrollViewWillBeginDragging() { armed_ = true; }

// Loads when the footer is fully in view while the user moves the content, once a drag: a
// load that brought nothing leaves the footer in view, and the rest of the drag, its glide
// or its spring back must not load again and again.
void RefreshFooter::checkAutoLoad() {
    if (!scrollView_ || !armed_ || state() != RefreshState::Idle || isHidden()) return;
    if (!scrollView_->isDragging() && !scrollView_->isDecelerating()) return;
    double contentH = scrollView_->contentSize().height;
    if (contentH <= 0) return;
    double visibleBottom = scrollView_->contentOffset().y + scrollView_->bounds().size.height;
    if (visibleBottom < contentH + kHeight) return;
    armed_ = false;
    beginRefreshing();
}

void RefreshFooter::beginRefreshing() {
    if (state() == RefreshState::NoMoreData) return;
    RefreshComponent::beginRefreshing();
}

void RefreshFooter::endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }

void RefreshFooter::resetNoMoreData() {
    if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

}  // namespace ui
