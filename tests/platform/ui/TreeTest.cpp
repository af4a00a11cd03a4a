#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewDump.h"

using namespace ui;

namespace {

class TreeTest : public uitest::UiTest {};

class LayoutCounter : public View {
public:
    using View::View;
    int layouts = 0;
    std::vector<std::string> windowMoves;
    void layoutSubviews() override { layouts++; }
    void didMoveToWindow() override { windowMoves.push_back(window() ? "in" : "out"); }
};

TEST_F(TreeTest, SubviewOrderInsertRemoveAndTags) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    auto a = make<View>(), b = make<View>(), c = make<View>();
    a->setTag(1);
    b->setTag(2);
    c->setTag(3);
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 0);
    auto order = [&] {
        std::string s;
        for (auto& v : root->subviews()) s += std::to_string(v->tag());
        return s;
    };
    EXPECT_EQ(order(), "312");
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(order(), "123");
    root->insertSubviewBelow(c, a.get());
    EXPECT_EQ(order(), "312");
    root->addSubview(a);  // adding again moves it to the front
    EXPECT_EQ(order(), "321");
    auto inner = make<View>();
    inner->setTag(9);
    b->addSubview(inner);
    EXPECT_EQ(root->viewWithTag(9), inner);
    EXPECT_TRUE(inner->isDescendantOfView(root.get()));
    // Moving a view to another parent takes it out of the first.
    a->addSubview(inner);
    EXPECT_TRUE(b->subviews().empty());
    b->removeFromSuperview();
    EXPECT_EQ(order(), "31");
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(TreeTest, LayoutRunsOnSizeChangeAndSetNeedsLayoutOnce) {
    auto window = makeWindow();
    auto v = make<LayoutCounter>(Rect{0, 0, 100, 100});
    window->addSubview(v);
    EXPECT_EQ(v->windowMoves, std::vector<std::string>{"in"});
    advance(0.01);
    EXPECT_EQ(v->layouts, 1);
    v->setFrame({10, 10, 100, 100});  // a move alone lays nothing out
    advance(0.01);
    EXPECT_EQ(v->layouts, 1);
    v->setFrame({10, 10, 120, 100});
    v->setNeedsLayout();
    v->setNeedsLayout();
    EXPECT_EQ(v->layouts, 1);  // not before the next turn...
    v->layoutIfNeeded();       // ...unless asked
    EXPECT_EQ(v->layouts, 2);
    advance(0.01);
    EXPECT_EQ(v->layouts, 2);
    v->removeFromSuperview();
    EXPECT_EQ(v->windowMoves, (std::vector<std::string>{"in", "out"}));
}

TEST_F(TreeTest, DumpOfASmallTreeIsStable) {
    auto window = makeWindow();
    auto panel = make<View>(Rect{10, 20, 300, 200});
    panel->setTag(5);
    panel->setBackgroundColor(Color::rgb255(250, 235, 211));
    auto title = make<Label>(Rect{0, 0, 300, 20.5});
    title->setText("恭喜获得");
    title->setTextAlignment(TextAlignment::Center);
    auto button = Button::create();
    button->setFrame({100, 150, 75, 26});
    button->setTitle("确 定");
    button->setAccessibilityIdentifier("sure");
    button->setSelected(true);
    auto hidden = make<ImageView>(Rect{0, 0, 1, 1});
    hidden->setHidden(true);
    hidden->setAlpha(0.5);
    window->addSubview(panel);
    panel->addSubview(title);
    panel->addSubview(button);
    panel->addSubview(hidden);

    const char* expected =
        "Window frame=(0,0,375,812)\n"
        "  View frame=(10,20,300,200) tag=5\n"
        "    Label frame=(0,0,300,20.5) text=\"恭喜获得\" font=\"system 17\" color=#000000 align=center\n"
        "    Button frame=(100,150,75,26) id=\"sure\" title=\"确 定\" selected=true\n"
        "    ImageView frame=(0,0,1,1) hidden alpha=0.5\n";
    EXPECT_EQ(driver.dump(), expected);
    EXPECT_EQ(driver.dump(), expected);
    EXPECT_EQ(dumpJson(*button),
              "{\"class\":\"Button\",\"frame\":[100.0,150.0,75.0,26.0],\"id\":\"sure\","
              "\"props\":{\"title\":\"确 定\",\"selected\":\"true\"}}");
    DumpOptions visibleOnly;
    visibleOnly.includeHidden = false;
    EXPECT_EQ(dumpText(*panel, visibleOnly).find("ImageView"), std::string::npos);
}

TEST_F(TreeTest, DriverFindsByTextTagClassAndId) {
    auto window = makeWindow();
    auto label = make<Label>(Rect{0, 0, 100, 20});
    label->setText("hello");
    label->setTag(7);
    auto hiddenLabel = make<Label>(Rect{0, 30, 100, 20});
    hiddenLabel->setText("hello");
    hiddenLabel->setHidden(true);
    auto button = Button::create();
    button->setFrame({0, 60, 100, 40});
    button->setTitle("go");
    button->setAccessibilityIdentifier("goButton");
    window->addSubview(label);
    window->addSubview(hiddenLabel);
    window->addSubview(button);

    EXPECT_EQ(driver.findAllByText("hello").size(), 1u);
    EXPECT_EQ(driver.findAllByText("hello", false).size(), 2u);
    EXPECT_EQ(driver.findByTag(7), label);
    EXPECT_EQ(driver.findAllByClass("Label").size(), 1u);  // the button's own label is part of the button
    EXPECT_EQ(driver.findAllByClass("Control").size(), 1u);
    EXPECT_EQ(driver.findByAccessibilityId("goButton"), button);
    EXPECT_EQ(driver.findByText("go"), button);
    int taps = 0;
    button->addTarget([&](Control&) { taps++; }, ControlEventTouchUpInside);
    EXPECT_TRUE(driver.tapText("go"));
    EXPECT_FALSE(driver.tapText("nothing"));
    EXPECT_EQ(taps, 1);
}

TEST_F(TreeTest, AViewsAncestorCannotBecomeItsSubview) {
    auto window = makeWindow();
    auto outer = make<View>(), inner = make<View>();
    window->addSubview(outer);
    outer->addSubview(inner);
    inner->addSubview(outer);   // refused: the tree stays as it was
    inner->addSubview(window);  // the window too
    EXPECT_EQ(outer->superview(), window.get());
    EXPECT_TRUE(inner->subviews().empty());
    EXPECT_EQ(inner->window(), window.get());  // and the walk up ends
}

TEST_F(TreeTest, DumpEscapesControlCharactersAndInvalidText) {
    auto window = makeWindow();
    auto label = make<Label>(Rect{0, 0, 100, 20});
    std::string text = "a\rb";
    text += '\x01';
    text += "c";
    text += '\x7f';
    text += " \xff\xfe end\n";
    label->setText(text);
    label->setAccessibilityIdentifier(std::string("id") + '\x02');
    window->addSubview(label);
    std::string dump = dumpText(*window);
    EXPECT_NE(dump.find("text=\"a\\rb\\u0001c\\u007f \xEF\xBF\xBD\xEF\xBF\xBD end\\n\""), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"(id="id\u0002")"), std::string::npos) << dump;
    // One line per view: the label's line is whole.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2);
    // JSON: valid UTF-8, control characters escaped by the writer.
    std::string json = dumpJson(*window);
    EXPECT_NE(json.find("\"text\":\"a\\rb\\u0001c\x7f \xEF\xBF\xBD\xEF\xBF\xBD end\\n\""), std::string::npos) << json;
}

TEST_F(TreeTest, SubviewsFollowTheirSuperviewsSizeByTheirAutoresizingMask) {
    struct Case {
        unsigned mask;
        Rect after;  // of a (20, 20, 60, 20) view in a 100 x 40 superview grown to 200 x 80
    };
    const Case cases[] = {
        {AutoresizingNone, {20, 20, 60, 20}},
        {AutoresizingFlexibleWidth, {20, 20, 160, 20}},
        {AutoresizingFlexibleLeftMargin, {120, 20, 60, 20}},
        {AutoresizingFlexibleRightMargin, {20, 20, 60, 20}},
        // Shared by length: margins 20 and 20, width 60; top 20 and height 20.
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin, {40, 20, 120, 20}},
        {AutoresizingFlexibleHeight | AutoresizingFlexibleTopMargin, {20, 40, 60, 40}},
    };
    for (const Case& c : cases) {
        auto parent = make<View>(Rect{0, 0, 100, 40});
        auto child = make<View>(Rect{20, 20, 60, 20});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 80});
        EXPECT_EQ(child->frame(), c.after) << c.mask;
        parent->setBounds({0, 0, 100, 40});  // and back
        EXPECT_EQ(child->frame(), (Rect{20, 20, 60, 20})) << c.mask;
    }
}

}  // namespace
