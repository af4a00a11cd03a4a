// Every class in a view's or controller's lineage runs its own set-up once, base first,
// whichever way the object is made. (The ways that must not compile are checked by the
// must-not-compile tests next to this file.)
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

using namespace ui;

namespace {

class SetUpTest : public uitest::UiTest {};

// A cell that puts a badge into the content view its base makes in its own set-up.
class BadgeCell : public TableViewCell {
public:
    UI_VIEW_CLASS(BadgeCell, TableViewCell)
    using TableViewCell::TableViewCell;
    std::shared_ptr<Label> badge;
    int setUps = 0;

private:
    void didInit() {
        ++setUps;
        badge = make<Label>(Rect{0, 0, 40, 20});
        contentView()->addSubview(badge);
    }
};

// A table (a scroll view, whose set-up adds the pan) with set-up of its own.
class FeedTable : public TableView {
public:
    UI_VIEW_CLASS(FeedTable, TableView)
    using TableView::TableView;
    int setUps = 0;

private:
    void didInit() {
        ++setUps;
        setRowHeight(50);
    }
};

// Even rows from the registered class, odd rows made by the data source itself.
class Feed : public TableViewDataSource {
public:
    long numberOfRowsInSection(TableView&, long) override { return 40; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, const IndexPath& ip) override {
        std::shared_ptr<TableViewCell> cell = ip.row % 2 ? make<BadgeCell>(TableViewCellStyle::Default, "own")
                                                         : tv.dequeueReusableCell("badge", ip);
        auto badge = std::static_pointer_cast<BadgeCell>(cell);
        badge->badge->setText("badge " + std::to_string(ip.row));
        return cell;
    }
};

TEST_F(SetUpTest, CellAndTableSubclassesWithTheirOwnSetUpScrollInATable) {
    auto window = makeWindow();
    auto feed = std::make_shared<Feed>();
    auto table = make<FeedTable>(Rect{0, 0, 320, 400});
    table->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    table->registerClass<BadgeCell>("badge");
    table->setDataSource(feed);
    window->addSubview(table);
    driver.layout();

    EXPECT_EQ(table->setUps, 1);
    EXPECT_EQ(table->rowHeight(), 50);
    EXPECT_EQ(table->gestureRecognizers().size(), 1u);  // the scroll view's pan, once
    ASSERT_NE(driver.findByText("badge 1"), nullptr);

    driver.drag({160, 380}, {160, 80}, 10, 0.5);
    advance(5);
    EXPECT_GT(table->contentOffset().y, 250);
    EXPECT_NE(driver.findByText("badge 12"), nullptr);
    auto cells = table->visibleCells();
    ASSERT_FALSE(cells.empty());
    for (auto& c : cells) {
        auto cell = std::dynamic_pointer_cast<BadgeCell>(c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->setUps, 1);
        EXPECT_EQ(cell->badge->superview(), cell->contentView().get());
        EXPECT_EQ(cell->contentView()->superview(), cell.get());
    }
}

class Base : public ViewController {
public:
    UI_CONTROLLER_CLASS(Base, ViewController)
    std::vector<std::string> log;

private:
    void didInit() { log.push_back("base"); }
};

// Names itself but has no set-up: the chain goes through it.
class Middle : public Base {
public:
    UI_CONTROLLER_CLASS(Middle, Base)
};

// Neither names itself nor sets itself up.
class Plain : public Middle {};

class Leaf : public Plain {
public:
    UI_CONTROLLER_CLASS(Leaf, Plain)
    explicit Leaf(std::string tag) : tag(std::move(tag)) {}
    std::string tag;

private:
    void didInit() { log.push_back("leaf " + tag); }
};

TEST_F(SetUpTest, ControllersRunEachSetUpOnceBaseFirstAfterTheConstructor) {
    EXPECT_EQ(make<Base>()->log, (std::vector<std::string>{"base"}));
    EXPECT_EQ(make<Plain>()->log, (std::vector<std::string>{"base"}));
    EXPECT_EQ(makeController<Leaf>("x")->log, (std::vector<std::string>{"base", "leaf x"}));
}

class TitledWindow : public Window {
public:
    UI_VIEW_CLASS(TitledWindow, Window)
    using Window::Window;
    std::weak_ptr<TitledWindow> self;

private:
    void didInit() { self = weakSelf<TitledWindow>(); }
};

TEST_F(SetUpTest, AWindowSubclassIsListedAndSeesItselfInItsSetUp) {
    auto w = make<TitledWindow>();
    EXPECT_EQ(w->self.lock(), w);  // owned by its pointer before any set-up runs
    auto windows = Application::shared().windows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), w), windows.end());
}

}  // namespace
