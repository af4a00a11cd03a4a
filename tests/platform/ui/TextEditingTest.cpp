#include <algorithm>
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gl/WindowEvent.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WindowEvents.h"

using namespace ui;
using foundation::NotificationCenter;

namespace {

class TextEditingTest : public uitest::UiTest {
protected:
    std::shared_ptr<TextField> addField(const std::shared_ptr<Window>& w, double y = 100) {
        auto f = make<TextField>(Rect{20, y, 200, 30});
        w->addSubview(f);
        return f;
    }
};

// Ends editing on a line feed and never lets one in (the SDK's base screens do this).
class NoLineFeed : public TextFieldDelegate {
public:
    int returns = 0;
    std::vector<std::string> offered;
    bool textFieldShouldChangeCharactersInRange(TextField& f, TextRange, const std::string& s) override {
        offered.push_back(s);
        if (s == "\n") {
            f.endEditing(true);
            return false;
        }
        return true;
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

TEST_F(TextEditingTest, TypingGoesThroughTheDelegateAndAnnouncesChanges) {
    auto window = makeWindow();
    auto field = addField(window);
    auto d = std::make_shared<NoLineFeed>();
    field->setDelegate(d);
    int changes = 0, edited = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(TextFieldTextDidChangeNotification, field.get(),
                                                                 [&](const foundation::Notification&) { ++changes; });
    field->addTarget([&](Control&) { ++edited; }, ControlEventEditingChanged);

    Keyboard::shared().type("x");  // nobody is first responder: nothing happens
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(driver.typeInto(field, "ab"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    Keyboard::shared().type("😀");
    EXPECT_EQ(field->text(), "ab😀");
    Keyboard::shared().deleteBackward();  // the emoji goes whole
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(edited, 3);

    // Setting the text in code announces nothing.
    field->setText("abc");
    EXPECT_EQ(changes, 3);

    driver.pressReturn();
    EXPECT_EQ(d->returns, 1);
    Keyboard::shared().type("\n");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(d->offered.back(), "\n");
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TextEditingTest, MarkedTextStaysInItsRangeUntilCommitted) {
    auto window = makeWindow();
    auto field = addField(window);
    field->setText("ab");
    ASSERT_TRUE(field->becomeFirstResponder());
    auto& kb = Keyboard::shared();
    kb.setMarkedText("n");
    kb.setMarkedText("ni");
    EXPECT_EQ(field->text(), "abni");
    ASSERT_TRUE(field->markedTextRange());
    EXPECT_EQ(*field->markedTextRange(), (TextRange{2, 2}));
    // Picking a candidate replaces only the composition.
    kb.type("你");
    EXPECT_EQ(field->text(), "ab你");
    EXPECT_FALSE(field->markedTextRange());

    // Committing keeps the marked text as it stands; resigning commits too.
    kb.setMarkedText("hao");
    kb.commitMarkedText();
    EXPECT_EQ(field->text(), "ab你hao");
    EXPECT_FALSE(field->markedTextRange());
    kb.setMarkedText("x");
    field->resignFirstResponder();
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_EQ(field->text(), "ab你haox");
}

TEST_F(TextEditingTest, KeyboardNotificationsCarryEndFrameAndDuration) {
    auto window = makeWindow();
    auto a = addField(window, 100);
    auto b = addField(window, 200);
    a->setSecureTextEntry(true);
    a->setKeyboardType(KeyboardType::DecimalPad);
    a->setReturnKeyType(ReturnKeyType::Done);
    struct Seen {
        std::string name;
        Rect end;
        double duration;
    };
    std::vector<Seen> seen;
    std::vector<foundation::ObserverToken> tokens;
    for (const char* n : {KeyboardWillShowNotification, KeyboardDidShowNotification, KeyboardWillHideNotification,
                          KeyboardDidHideNotification, KeyboardWillChangeFrameNotification,
                          KeyboardDidChangeFrameNotification})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(n, nullptr, [&](const foundation::Notification& x) {
            seen.push_back({x.name, keyboardFrame(x, KeyboardFrameEndUserInfoKey),
                            x.userInfo[KeyboardAnimationDurationUserInfoKey].doubleValue()});
        }));

    Rect screen = Screen::main().bounds();
    double h = 216 + Screen::main().safeAreaInsets().bottom;
    Rect docked{0, screen.size.height - h, screen.size.width, h};

    a->becomeFirstResponder();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, KeyboardWillChangeFrameNotification);
    EXPECT_EQ(seen[1].name, KeyboardWillShowNotification);
    EXPECT_EQ(seen[1].end, docked);
    EXPECT_DOUBLE_EQ(seen[1].duration, 0.25);
    EXPECT_EQ(a->displayedText(), "");
    ASSERT_TRUE(Keyboard::shared().currentTraits());
    EXPECT_TRUE(Keyboard::shared().currentTraits()->secureTextEntry);
    EXPECT_EQ(Keyboard::shared().currentTraits()->keyboardType, KeyboardType::DecimalPad);
    advance(0.25);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].name, KeyboardDidShowNotification);

    // Moving to another field keeps the keyboard up: no notifications.
    b->becomeFirstResponder();
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(Keyboard::shared().isVisible());

    // Floating: a frame change with the floating frame.
    Keyboard::shared().setFloating(true, {40, 300, 300, 200});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4].name, KeyboardWillChangeFrameNotification);
    EXPECT_EQ(seen[4].end, (Rect{40, 300, 300, 200}));

    // Turning the interface moves a docked keyboard to the new bottom edge.
    Keyboard::shared().setFloating(false);
    std::size_t before = seen.size();
    Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    ASSERT_EQ(seen.size(), before + 1);
    Rect landscape = Screen::main().bounds();
    EXPECT_EQ(seen.back().end.size.width, landscape.size.width);
    EXPECT_EQ(seen.back().end.maxY(), landscape.size.height);
    EXPECT_EQ(seen.back().end.size.height, 162 + Screen::main().safeAreaInsets().bottom);
    Application::shared().setStatusBarOrientation(InterfaceOrientation::Portrait);

    window->endEditing(true);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(seen.back().name, KeyboardWillHideNotification);
    EXPECT_GE(seen.back().end.minY(), screen.size.height);
    advance(0.25);
    EXPECT_EQ(seen.back().name, KeyboardDidHideNotification);
    for (auto t : tokens) NotificationCenter::defaultCenter().removeObserver(t);

    // Secure text shows bullets.
    a->setText("pw1");
    EXPECT_EQ(a->displayedText(), "\u2022\u2022\u2022");
}

TEST_F(TextEditingTest, AnEditorThatGoesAwayLetsTheKeyboardGo) {
    {
        auto window = makeWindow();
        auto field = addField(window);
        field->becomeFirstResponder();
        EXPECT_EQ(Keyboard::shared().input(), field.get());
    }  // the app drops the window with the field in it
    EXPECT_EQ(Keyboard::shared().input(), nullptr);
    Keyboard::shared().type("x");  // nothing to type into, nothing breaks
}

TEST_F(TextEditingTest, WindowKeyEventsTypeIntoTheFirstResponder) {
    auto window = makeWindow();
    auto field = addField(window);
    gl::WindowEvent text;
    text.type = gl::WindowEvent::Type::Text;
    text.text = "hi";
    EXPECT_FALSE(handleWindowEvent(text));  // no editor
    field->becomeFirstResponder();
    EXPECT_TRUE(handleWindowEvent(text));
    gl::WindowEvent key;
    key.type = gl::WindowEvent::Type::KeyDown;
    key.key = gl::Key::Backspace;
    EXPECT_TRUE(handleWindowEvent(key));
    EXPECT_EQ(field->text(), "h");
}

TEST_F(TextEditingTest, TextViewEditsLinesAndFollowsLinksThroughItsDelegate) {
    struct Links : TextViewDelegate {
        std::vector<std::string> asked;
        int changes = 0;
        bool textViewShouldInteractWithURL(TextView&, const std::string& url, TextRange) override {
            asked.push_back(url);
            return url.rfind("privacy", 0) == 0;
        }
        void textViewDidChange(TextView&) override { ++changes; }
    };
    auto window = makeWindow();
    auto tv = make<TextView>(Rect{10, 100, 300, 100});
    window->addSubview(tv);
    auto d = std::make_shared<Links>();
    tv->setTextViewDelegate(d);
    std::vector<std::string> opened;
    TextView::setURLOpener([&](const std::string& u) { opened.push_back(u); });

    driver.tap(tv);
    ASSERT_TRUE(tv->isFirstResponder());
    Keyboard::shared().type("one");
    double oneLine = tv->contentSize().height;
    Keyboard::shared().pressReturn();
    Keyboard::shared().type("two");
    EXPECT_EQ(tv->text(), "one\ntwo");
    EXPECT_EQ(d->changes, 3);
    EXPECT_GT(tv->contentSize().height, oneLine);

    tv->resignFirstResponder();
    tv->setEditable(false);
    AttributedString s("读《用户隐私政策》和《用户服务协议》");
    auto privacy = s.rangeOfString("《用户隐私政策》");
    auto agreement = s.rangeOfString("《用户服务协议》");
    ASSERT_TRUE(privacy && agreement);
    EXPECT_EQ(privacy->first, 1u);
    EXPECT_EQ(privacy->second, 8u);
    TextAttributes p, a;
    p.link = "privacy://";
    a.link = "delegate://";
    s.addAttributes(privacy->first, privacy->second, p);
    s.addAttributes(agreement->first, agreement->second, a);
    tv->setAttributedText(s);
    EXPECT_TRUE(tv->interactWithLinkAtIndex(3));
    EXPECT_FALSE(tv->interactWithLinkAtIndex(12));  // the delegate refuses this one
    EXPECT_FALSE(tv->interactWithLinkAtIndex(0));   // no link: the delegate is not asked
    EXPECT_EQ(d->asked, (std::vector<std::string>{"privacy://", "delegate://"}));
    EXPECT_EQ(opened, std::vector<std::string>{"privacy://"});
    TextView::setURLOpener(nullptr);
}

// Points over the laid-out text find its characters and positions; a tap on a link of a
// shown (not edited) text follows it, elsewhere nothing.
TEST_F(TextEditingTest, TextHitTestingFindsCharactersAndFollowsTappedLinks) {
    auto window = makeWindow();
    auto tv = make<TextView>(Rect{10, 100, 300, 200});
    window->addSubview(tv);
    tv->setEditable(false);
    AttributedString s("plain words then LINK");
    TextAttributes link;
    link.link = "https://example.com/";
    s.addAttributes(17, 4, link);
    tv->setAttributedText(s);
    std::vector<std::string> opened;
    TextView::setURLOpener([&](const std::string& u) { opened.push_back(u); });

    // Walk one line of points across the first line: indexes rise from 0 to the last
    // character, and positions from 0 to the length.
    EdgeInsets in = tv->textContainerInset();
    double y = in.top + 4;
    std::vector<std::size_t> seen;
    std::optional<Point> overLink, overPlain;
    for (double x = 0; x < 300; x += 1) {
        auto i = tv->characterIndexAtPoint({x, y});
        if (!i) continue;
        if (seen.empty() || seen.back() != *i) seen.push_back(*i);
        if (*i == 18) overLink = Point{x, y};
        if (*i == 2) overPlain = Point{x, y};
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), 20u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(tv->characterIndexAtPoint({1, y}), std::nullopt);      // left of the padding
    EXPECT_EQ(tv->characterIndexAtPoint({150, 150}), std::nullopt);  // below the text
    EXPECT_EQ(tv->closestPositionToPoint({0, y}), 0u);
    EXPECT_EQ(tv->closestPositionToPoint({299, 150}), s.length());
    ASSERT_TRUE(overLink && overPlain);
    EXPECT_EQ(tv->closestPositionToPoint(*overLink) >= 18, true);

    driver.tapAt(tv->convertPointToView(*overPlain, nullptr));
    EXPECT_TRUE(opened.empty());
    driver.tapAt(tv->convertPointToView(*overLink, nullptr));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
    // Not selectable: links are not followed by taps.
    tv->setSelectable(false);
    driver.tapAt(tv->convertPointToView(*overLink, nullptr));
    EXPECT_EQ(opened.size(), 1u);
    TextView::setURLOpener(nullptr);
}

TEST_F(TextEditingTest, AttributedStringsMeasureRunsAttachmentsAndSpacing) {
    Font f = Font::systemFont(15);
    AttributedString plain("agreement text", TextAttributes{f});
    Size base = plain.boundingSize(0, f);
    EXPECT_GT(base.width, 0);
    EXPECT_GT(base.height, 0);

    // A larger font on a run makes the line wider and taller.
    AttributedString big = plain;
    TextAttributes large;
    large.font = Font::systemFont(30);
    big.addAttributes(0, 9, large);
    Size bs = big.boundingSize(0, f);
    EXPECT_GT(bs.width, base.width);
    EXPECT_GT(bs.height, base.height);

    // An attachment 46 high reaching 20 below the baseline makes the line at least as tall.
    AttributedString notice = AttributedString::withAttachment({Image::withColor(Color::black(), {46, 46}), {0, -20, 46, 46}});
    notice.append(plain);
    EXPECT_GE(notice.boundingSize(0, f).height, 46);
    EXPECT_GE(notice.boundingSize(0, f).width, base.width + 40);
    EXPECT_TRUE(notice.attributesAt(0).attachment);
    EXPECT_FALSE(notice.attributesAt(1).attachment);

    // A label with an attachment sizes to the image and the text (fixed-width measure:
    // 46 for the image, 7.5 for each ASCII character of the 15-point text).
    auto label = make<Label>();
    label->setAttributedText(notice);
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, (Size{46 + 14 * 7.5, 46}));

    // Line spacing is added between the lines of a paragraph.
    AttributedString wrapped("one two three four five six seven eight nine ten", TextAttributes{f});
    Size narrow = wrapped.boundingSize(80, f);
    ParagraphStyle ps;
    ps.lineSpacing = 5;
    TextAttributes spaced;
    spaced.paragraphStyle = ps;
    wrapped.addAttributes(0, wrapped.length(), spaced);
    Size withSpacing = wrapped.boundingSize(80, f);
    double lines = std::round(narrow.height / Font::systemFont(15).lineHeight());
    EXPECT_GT(lines, 1);
    EXPECT_NEAR(withSpacing.height - narrow.height, 5 * (lines - 1), 1.0);

    // Attribute merging keeps every kind.
    TextAttributes styled;
    styled.strokeWidth = -3;
    styled.strokeColor = Color::black();
    styled.foregroundPatternImage = Image::withColor(Color::whiteColor());
    styled.strikethrough = true;
    styled.shadow = Shadow{};
    AttributedString s("abc");
    s.addAttributes(1, 5, styled);
    TextAttributes at = s.attributesAt(2);
    EXPECT_EQ(at.strokeWidth, -3);
    EXPECT_TRUE(at.foregroundPatternImage);
    EXPECT_TRUE(at.strikethrough);
    EXPECT_FALSE(s.attributesAt(0).strikethrough);
}

TEST_F(TextEditingTest, AnInputViewSetsTheKeyboardHeightAndEmptyInputKeepsReturnOff) {
    auto window = makeWindow();
    auto tv = make<TextView>(Rect{0, 500, 375, 44});
    tv->setPlaceholder("请输入评论内容");
    tv->textInputTraits().enablesReturnKeyAutomatically = true;
    window->addSubview(tv);
    struct Bar : TextViewDelegate {
        int sends = 0;
        bool textViewShouldChangeTextInRange(TextView&, TextRange, const std::string& s) override {
            if (s == "\n") ++sends;
            return s != "\n";
        }
    };
    auto bar = std::make_shared<Bar>();
    tv->setTextViewDelegate(bar);
    std::vector<Rect> ends;
    auto token = NotificationCenter::defaultCenter().addObserver(
        KeyboardWillChangeFrameNotification, nullptr,
        [&](const foundation::Notification& n) { ends.push_back(keyboardFrame(n, KeyboardFrameEndUserInfoKey)); });
    tv->becomeFirstResponder();
    Keyboard::shared().pressReturn();  // empty: the return key is off
    EXPECT_EQ(bar->sends, 0);
    Keyboard::shared().type("hi");
    Keyboard::shared().pressReturn();  // the bar sends instead of breaking the line
    EXPECT_EQ(bar->sends, 1);
    EXPECT_EQ(tv->text(), "hi");

    // Switching to an emoji keyboard view of 250 points moves the keyboard's top.
    double bottomInset = Screen::main().safeAreaInsets().bottom;
    tv->setInputView(make<View>(Rect{0, 0, 375, 250}));
    tv->reloadInputViews();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].size.height, 250 + bottomInset);
    EXPECT_EQ(ends[1].maxY(), Screen::main().bounds().size.height);
    tv->setInputView(nullptr);
    tv->reloadInputViews();
    EXPECT_EQ(ends.back().size.height, 216 + bottomInset);
    NotificationCenter::defaultCenter().removeObserver(token);
}

// A comment bar switching between the text keyboard and an emoji keyboard: each switch is
// announced as a keyboard coming in, and a bar that follows will-show sits on it.
TEST_F(TextEditingTest, SwitchingTheInputViewAnnouncesTheNewKeyboardAndTheBarFollows) {
    auto window = makeWindow();
    auto bar = make<View>(Rect{0, 0, 375, 44});
    auto tv = make<TextView>(Rect{10, 5, 300, 34});
    bar->addSubview(tv);
    window->addSubview(bar);
    struct Seen {
        std::string name;
        Rect end;
    };
    std::vector<Seen> seen;
    std::vector<foundation::ObserverToken> tokens;
    for (const char* n : {KeyboardWillShowNotification, KeyboardDidShowNotification, KeyboardWillHideNotification,
                          KeyboardDidHideNotification, KeyboardWillChangeFrameNotification,
                          KeyboardDidChangeFrameNotification})
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(n, nullptr, [&](const foundation::Notification& x) {
            seen.push_back({x.name, keyboardFrame(x, KeyboardFrameEndUserInfoKey)});
        }));
    tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        KeyboardWillShowNotification, nullptr, [&](const foundation::Notification& x) {
            Rect f = bar->frame();
            f.origin.y = keyboardFrame(x, KeyboardFrameEndUserInfoKey).minY() - f.size.height;
            bar->setFrame(f);
        }));
    const double inset = Screen::main().safeAreaInsets().bottom;
    const double screenHeight = Screen::main().bounds().size.height;
    const double screenWidth = Screen::main().bounds().size.width;
    auto names = [&](std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < seen.size(); ++i) out.push_back(seen[i].name);
        return out;
    };
    const std::vector<std::string> comesIn{KeyboardWillChangeFrameNotification, KeyboardWillShowNotification};
    const std::vector<std::string> cameIn{KeyboardDidChangeFrameNotification, KeyboardDidShowNotification};

    tv->becomeFirstResponder();
    advance(0.3);
    EXPECT_EQ(bar->frame().maxY(), screenHeight - 216 - inset);
    for (double height : {250.0, 216.0}) {
        std::size_t start = seen.size();
        tv->setInputView(height == 216 ? nullptr : make<View>(Rect{0, 0, 375, height}));
        tv->reloadInputViews();
        EXPECT_EQ(names(start), comesIn) << height;
        advance(0.25);
        EXPECT_EQ(names(start + 2), cameIn) << height;
        for (std::size_t i = start; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].end, (Rect{0, screenHeight - height - inset, screenWidth, height + inset})) << seen[i].name;
        EXPECT_EQ(bar->frame().maxY(), screenHeight - height - inset);
    }
    for (auto& t : tokens) NotificationCenter::defaultCenter().removeObserver(t);
}

// An emoji keyboard given as the input view is shown where the keyboard is, above the
// app's windows, and its keys take taps; it goes when the system keyboard or nothing
// takes its place.
TEST_F(TextEditingTest, AnInputViewShowsOnScreenInTheKeyboardsPlace) {
    auto window = makeWindow();
    auto tv = make<TextView>(Rect{10, 5, 300, 34});
    window->addSubview(tv);
    auto keys = make<View>(Rect{0, 0, 320, 250});
    auto key = make<Button>(Rect{10, 10, 40, 40});
    keys->addSubview(key);
    int taps = 0;
    key->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    tv->setInputView(keys);
    ASSERT_TRUE(tv->becomeFirstResponder());
    ASSERT_TRUE(keys->window());
    EXPECT_NE(keys->window(), window.get());
    EXPECT_EQ(keys->window()->frame(), Keyboard::shared().frame());
    EXPECT_EQ(keys->frame(), (Rect{0, 0, Screen::main().bounds().size.width, 250})) << "full width, its own height";
    EXPECT_EQ(driver.tap(key), key);
    EXPECT_EQ(taps, 1);

    tv->setInputView(nullptr);
    tv->reloadInputViews();
    EXPECT_FALSE(keys->window()) << "the system keyboard took its place";
    tv->setInputView(keys);
    tv->reloadInputViews();
    EXPECT_TRUE(keys->window());
    tv->resignFirstResponder();
    EXPECT_FALSE(keys->window());
}

}  // namespace
