#pragma once
// Pull-to-refresh for scroll views. The header sits above the content: pulled down past
// its height and let go, it starts refreshing (holding the content below it) and calls
// its block; endRefreshing lets the content back. The footer sits below the content and
// loads by itself once the end of the content comes into view (after the user has
// scrolled), calling its block, at most once a drag (its glide and spring back included);
// it can be put into a "no more data" state, where it shows its no-more-data title and
// loads nothing until reset.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;
class ScrollView;

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };
const char* refreshStateName(RefreshState s);

class RefreshComponent : public View {
public:
    UI_VIEW_CLASS(RefreshComponent, View)
    using Block = std::function<void()>;
    explicit RefreshComponent(Block block);

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    virtual void beginRefreshing();
    virtual void endRefreshing();
    void setRefreshingBlock(Block block) { block_ = std::move(block); }

    // The label that shows the state's title.
    std::shared_ptr<Label> stateLabel() const { return stateLabel_; }
    void setTitle(const std::string& title, RefreshState state);
    std::string titleForState(RefreshState state) const;

    static constexpr double kHeight = 54;

    // Called by the scroll view.
    void attach(ScrollView* scrollView);
    void detach() { scrollView_ = nullptr; }
    virtual void scrollViewDidScroll() {}
    virtual void scrollViewWillBeginDragging() {}
    virtual void scrollViewDidEndDragging() {}
    virtual void scrollViewContentSizeDidChange() {}
    void dumpProperties(DumpProperties& out) const override;

protected:
    void setState(RefreshState s);
    virtual void place() = 0;
    ScrollView* scrollView_ = nullptr;
    Block block_;

private:
    void didInit();
    RefreshState state_ = RefreshState::Idle;
    std::shared_ptr<Label> stateLabel_;
    std::string titles_[4];
};

class RefreshHeader : public RefreshComponent {
public:
    UI_VIEW_CLASS(RefreshHeader, RefreshComponent)
    explicit RefreshHeader(Block block = nullptr);
    static std::shared_ptr<RefreshHeader> create(Block block) { return make<RefreshHeader>(std::move(block)); }

    void beginRefreshing() override;
    void endRefreshing() override;
    void scrollViewDidScroll() override;
    void scrollViewDidEndDragging() override;

protected:
    void place() override;

private:
    double insetAdded_ = 0;
};

class RefreshFooter : public RefreshComponent {
public:
    UI_VIEW_CLASS(RefreshFooter, RefreshComponent)
    explicit RefreshFooter(Block block = nullptr);
    static std::shared_ptr<RefreshFooter> create(Block block) { return make<RefreshFooter>(std::move(block)); }

    void beginRefreshing() override;
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    void scrollViewDidScroll() override;
    void scrollViewWillBeginDragging() override;
    void scrollViewContentSizeDidChange() override;

protected:
    void place() override;

private:
    void checkAutoLoad();
    // A drag began since the last load the footer started by itself.
    bool armed_ = false;
};

}  // namespace ui
