// The mini-game keyboard bar: its options, the text it shows and the "wxnotify" codes it
// sends for changes, confirms and the end of editing, and its place over the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/core/foundation/PlatformUtils.h"
#include "runtime/ios/NimboWXKeyboard.h"
#include "tests/runtime/context/runtime/RuntimeFixture.h"

namespace {

using runtimetest::calls;
using Calls = std::vector<std::string>;

TEST(KeyboardOptionsTest, OptionsTable) {
    struct Case {
        const char* json;
        bool parsed;
        std::string text;
        bool multiple, confirmHold;
        int maxLength, confirmType;
    };
    // Each row is the options JSON, whether the parse reports success, and the fields expected
    // after it. Only the empty string fails; non-JSON and a JSON array succeed and leave the
    // defaults: no text, single line, no hold, maxLength -1, confirmType 0. The confirmType words
    // map case-insensitively to done 0, next 1, search 2, go 3 and send 4. Any number but 0, and
    // even {} or [], counts as true. A fractional limit is cut toward zero (3.7 becomes 3), a
    // numeric string is read ("-5" becomes -5), and a boolean limit keeps -1.
    const Case cases[] = {
        {"", false, "", false, false, -1, 0},
        {"not json", true, "", false, false, -1, 0},
        {"[1]", true, "", false, false, -1, 0},
        // Strings count as true only as "yes" or "true" in any case; "1" is false.
        {R"({"defaultValue":"abc","multiple":"yes","confirmHold":"1","maxLength":"2","confirmType":"SEND"})", true, "abc",
         true, false, 2, 4},
        {R"({"multiple":1,"confirmHold":{},"maxLength":3.7,"confirmType":"done"})", true, "", true, true, 3, 0},
        {R"({"multiple":null,"confirmHold":[],"maxLength":true,"defaultValue":5})", true, "", false, true, -1, 0},
        {R"({"multiple":"TRUE","confirmHold":0,"maxLength":"-5","confirmType":"next"})", true, "", true, false, -5, 1},
        {R"({"multiple":false,"confirmHold":"True","confirmType":"Go"})", true, "", false, true, -1, 3},
        {R"({"confirmType":"search","maxLength":0})", true, "", false, false, 0, 2},
        // Limits past an int's range are the nearest int, not a wrapped one.
        {R"({"maxLength":"4294967297"})", true, "", false, false, 2147483647, 0},
        {R"({"maxLength":1e20})", true, "", false, false, 2147483647, 0},
        {R"({"maxLength":-1e20})", true, "", false, false, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        nimbo::KeyboardOptions options;
        options.text = "stale";
        // Every row starts with text "stale", so an expected empty text shows that the parse
        // replaced it even when it returned false or the JSON gave no string defaultValue; a
        // numeric defaultValue such as 5 also leaves "".
        EXPECT_EQ(nimbo::parseKeyboardOptions(c.json, options), c.parsed);
        EXPECT_EQ(options.text, c.text);
        EXPECT_EQ(options.multiple, c.multiple);
        EXPECT_EQ(options.confirmHold, c.confirmHold);
        EXPECT_EQ(options.maxLength, c.maxLength);
        EXPECT_EQ(options.confirmType, c.confirmType);
    }
    // The confirmType codes from the table drive the return key and the send button's title, and
    // an unknown code such as 9 falls back to the "Done" title.
    EXPECT_EQ(nimbo::returnKeyTypeFor(4), ui::ReturnKeyType::Send);
    EXPECT_EQ(nimbo::returnKeyTypeFor(0), ui::ReturnKeyType::Done);
    EXPECT_STREQ(nimbo::sendButtonTitleFor(2), "Search");
    EXPECT_STREQ(nimbo::sendButtonTitleFor(9), "Done");
}

// Each test runs with a fresh keyboard, a window holding the player's native view and a script
// hook that records every wxnotify call as "wxnotify <code> <value>".
class KeyboardBarTest : public runtimetest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ui::Keyboard::reset();
        // The profile is set before startPlayer, so a subclass overriding profile() shapes the
        // screen the player starts on.
        ui::Screen::main().setProfile(profile());
        player = startPlayer();
        runtime = player->getContext();
        window = ui::make<ui::Window>();
        window->addSubview(player->createNativeView(false));
        window->makeKeyAndVisible();
        run(runtime,
            "var textInput = nimbo_native.textInput;"
            "textInput.wxnotify = function (code, value) { record('wxnotify ' + code + ' ' + value); };");
        // Setup's own records are cleared, so a test's calls list holds only what its own steps
        // cause.
        calls().clear();
    }
    void TearDown() override {
        window.reset();
        RuntimeTest::TearDown();
        // The keyboard is reset and the profile reloaded after the runtime tears down, so the next
        // test starts on the default screen.
        ui::Keyboard::reset();
        ui::Screen::main().reloadProfile();
    }
    // A 375 by 667 point screen at scale 2; 667 is the bottom edge the tests compare keyboard and
    // bar positions against.
    virtual ui::DeviceProfile profile() const {
        ui::DeviceProfile profile;
        profile.screenWidth = 375;
        profile.screenHeight = 667;
        profile.scale = 2;
        return profile;
    }
    nimbo::TextInput& input() { return *runtime->textInputObject; }
    std::shared_ptr<nimbo::NimboWXKeyboard> bar() { return input().keyboardBar(); }
    // Shows the bar in KeyboardBarMode with -1 as the second argument; an empty json removes the
    // bar.
    void show(const std::string& json) { input().show(nimbo::TextInput::KeyboardBarMode, -1, json); }
    // The calls after the first "wxnotify 1", which must come once.
    Calls afterShowEvent() {
        Calls rest;
        int shown = 0;
        for (const std::string& call : calls()) {
            // rfind at position 0 is a prefix test, so "wxnotify 1 612" counts as a show event
            // while "wxnotify 10 x" would not, because the prefix includes the trailing space.
            if (call.rfind("wxnotify 1 ", 0) == 0) ++shown;
            else rest.push_back(call);
        }
        // EXPECT rather than ASSERT, so the remaining calls are still returned and compared when
        // the count is wrong.
        EXPECT_EQ(shown, 1);
        return rest;
    }

    nimbo::NimboNativePlayer_ios* player = nullptr;
    nimbo::iOSNativeContext* runtime = nullptr;
    std::shared_ptr<ui::Window> window;
};

// Trace: "abc" is cut to "ab" by maxLength 2, deleteBackward sends change code 2 with "a", typing
// "xy" keeps only "x" and sends one change with "ax", and return sends confirm 3 and then end 4
// before the bar leaves the view tree.
TEST_F(KeyboardBarTest, TextFieldCutsToMaxLengthAndConfirmEndsEditing) {
    show(R"({"defaultValue":"abc","maxLength":2,"confirmType":"go"})");
    ASSERT_EQ(bar()->superview(), player->rootView().get());
    EXPECT_EQ(bar()->textField()->text(), "ab");
    EXPECT_EQ(bar()->textField()->returnKeyType(), ui::ReturnKeyType::Go);
    // A single-line bar keeps its text view out of the view tree and edits through the text field.
    EXPECT_EQ(bar()->textView()->superview(), nullptr);
    EXPECT_TRUE(bar()->textField()->isFirstResponder());

    ui::Keyboard::shared().deleteBackward();
    ui::Keyboard::shared().type("xy");
    ui::Keyboard::shared().pressReturn();
    EXPECT_EQ(afterShowEvent(), (Calls{"wxnotify 2 a", "wxnotify 2 ax", "wxnotify 3 ax", "wxnotify 4 ax"}));
    EXPECT_EQ(bar()->superview(), nullptr);
}

// With confirmHold the return key sends only confirm 3 and no end event 4, and the bar stays
// attached with the field still first responder.
TEST_F(KeyboardBarTest, ConfirmHoldKeepsTheKeyboardUp) {
    show(R"({"defaultValue":"hi","confirmHold":true})");
    ui::Keyboard::shared().pressReturn();
    EXPECT_EQ(afterShowEvent(), (Calls{"wxnotify 3 hi"}));
    EXPECT_TRUE(bar()->textField()->isFirstResponder());
    EXPECT_EQ(bar()->superview(), player->rootView().get());
}

TEST_F(KeyboardBarTest, TextViewSendButtonConfirmsThenEnds) {
    // The multiple option swaps in the text view and detaches the text field, and the send button,
    // titled through the localized string, confirms and then ends just as return does.
    show(R"({"defaultValue":"line","multiple":true,"confirmType":"send"})");
    EXPECT_EQ(bar()->textField()->superview(), nullptr);
    EXPECT_EQ(bar()->textView()->text(), "line");
    EXPECT_EQ(bar()->sendBtn()->currentTitle(), nimbo::localizedSystemString("Send"));
    bar()->sendBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(afterShowEvent(), (Calls{"wxnotify 3 line", "wxnotify 4 line"}));
    EXPECT_EQ(bar()->superview(), nullptr);
}

// Docked, the bar's bottom edge is the keyboard's top; under a floating keyboard it drops to the
// screen's bottom, 667, and it returns to the keyboard when docked again.
TEST_F(KeyboardBarTest, BarSitsOnADockedKeyboardAndAtTheBottomOfAFloatingOne) {
    show(R"({"defaultValue":"a"})");
    ui::Rect keyboard = ui::Keyboard::shared().frame();
    ASSERT_LT(keyboard.origin.y, 667);
    EXPECT_DOUBLE_EQ(bar()->frame().origin.y + bar()->frame().size.height, keyboard.origin.y);
    // The show event carries the keyboard's top when the keyboard moved before it was sent,
    // else the screen's height.
    ASSERT_FALSE(calls().empty());
    EXPECT_TRUE(calls().front() == "wxnotify 1 " + std::to_string(static_cast<int>(keyboard.origin.y)) ||
                calls().front() == "wxnotify 1 667")
        << calls().front();

    ui::Keyboard::shared().setFloating(true);
    EXPECT_DOUBLE_EQ(bar()->frame().origin.y + bar()->frame().size.height, 667);
    ui::Keyboard::shared().setFloating(false);
    EXPECT_DOUBLE_EQ(bar()->frame().origin.y + bar()->frame().size.height, keyboard.origin.y);
    // Floating and docking move the keyboard but send no further show event, so exactly one show
    // event is recorded.
    EXPECT_EQ(std::count_if(calls().begin(), calls().end(), [](const std::string& c) { return c.rfind("wxnotify 1", 0) == 0; }), 1);
}

TEST_F(KeyboardBarTest, AnotherEditorsKeyboardSendsTheShowEventBeforeAnyBarShow) {
    // Mode 1 uses a positioned editor rather than the bar; its keyboard alone sends the show event
    // with the keyboard's top, and the bar's frame still follows the keyboard.
    input().show(1, 1, R"({"x":10,"y":100,"w":100,"h":30,"maxLength":-1})");
    ui::Rect keyboard = ui::Keyboard::shared().frame();
    ASSERT_LT(keyboard.origin.y, 667);
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().front(), "wxnotify 1 " + std::to_string(static_cast<int>(keyboard.origin.y)));
    EXPECT_DOUBLE_EQ(bar()->frame().origin.y + bar()->frame().size.height, keyboard.origin.y);
}

// The text view grows with its lines until lineHeight times maxLine, rounded up, and then scrolls;
// for instance a line height of 16.7 with 5 lines caps it at ceil(83.5) = 84.
TEST_F(KeyboardBarTest, TextViewGrowsUpToItsMostLinesThenScrolls) {
    show(R"({"defaultValue":"one","multiple":true})");
    double oneLine = bar()->textView()->frame().size.height;
    double lineHeight = bar()->font().lineHeight();
    EXPECT_GT(oneLine, 0);
    EXPECT_LE(oneLine, std::ceil(lineHeight * bar()->maxLine()));

    // Nine lines are more than the cap allows, so the view's height clamps while its content
    // height stays larger.
    input().setText("1\n2\n3\n4\n5\n6\n7\n8\n9", 0);
    double most = std::ceil(lineHeight * bar()->maxLine());
    EXPECT_DOUBLE_EQ(bar()->textView()->frame().size.height, most);
    EXPECT_GT(bar()->textView()->contentSize().height, most);
    // The bar adds one edge above and one below the text view; the send button fills the bar's
    // full height and the divider line is 10 points shorter.
    double barHeight = std::ceil(most) + 2 * bar()->topOrBottomEdge();
    EXPECT_DOUBLE_EQ(bar()->frame().size.height, barHeight);
    EXPECT_DOUBLE_EQ(bar()->sendBtn()->frame().size.height, barHeight);
    EXPECT_DOUBLE_EQ(bar()->line()->frame().size.height, barHeight - 10);
    EXPECT_DOUBLE_EQ(bar()->frame().origin.y + barHeight, bar()->keyboardY());
}

TEST_F(KeyboardBarTest, EmptyOptionsRemoveTheBarAndSetTextIsCut) {
    // setText obeys maxLength too: "wxyz" with a limit of 3 is cut to "wxy".
    show(R"({"defaultValue":"abcdef","maxLength":3})");
    input().setText("wxyz", 0);
    EXPECT_EQ(bar()->textField()->text(), "wxy");
    // An empty string fails to parse, and the bar is removed.
    show("");
    EXPECT_EQ(bar()->superview(), nullptr);
}

// On the notched phone the game's view is the safe area: lower than the screen in portrait,
// narrower beside the cutout in landscape. The bar spans that view with its bottom on the
// keyboard's top (on the screen's bottom under a floating keyboard), and the player can tap
// its send button: once it ran off the right edge in landscape, and below the screen in
// portrait.
struct NotchedCase {
    // Used only as the suffix of each instantiated test's name.
    const char* name;
    ui::InterfaceOrientation orientation;
    ui::EdgeInsets insets;
};

// Replays the bar tests on an 812-point-high screen whose orientation and safe-area insets come
// from each parameter.
class NotchedKeyboardBarTest : public KeyboardBarTest, public ::testing::WithParamInterface<NotchedCase> {
protected:
    ui::DeviceProfile profile() const override {
        ui::DeviceProfile profile = KeyboardBarTest::profile();
        profile.screenHeight = 812;
        profile.orientation = GetParam().orientation;
        profile.safeAreaInsets = GetParam().insets;
        return profile;
    }
    // A view's rectangle on the screen.
    static ui::Rect onScreen(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }
};

TEST_P(NotchedKeyboardBarTest, BarSpansTheGamesViewAndItsSendButtonIsOnTheScreen) {
    const ui::Rect screen = ui::Screen::main().bounds();
    const ui::Rect game = onScreen(*player->rootView());
    // The smaller area proves the insets took effect, so the game's view differs from the screen.
    ASSERT_LT(game.size.width * game.size.height, screen.size.width * screen.size.height);
    // One single-line round and one multiline round with a Search send button.
    for (const char* options : {R"({"defaultValue":"one line"})",
                                R"({"defaultValue":"find","multiple":true,"confirmType":"search"})"}) {
        SCOPED_TRACE(options);
        // Calls are cleared per round, so afterShowEvent sees only that round's single show event.
        calls().clear();
        show(options);
        const ui::Rect keyboard = ui::Keyboard::shared().frame();
        ASSERT_LT(keyboard.origin.y, screen.size.height);
        ui::Rect shown = onScreen(*bar());
        EXPECT_DOUBLE_EQ(shown.origin.x, game.origin.x);
        EXPECT_DOUBLE_EQ(shown.size.width, game.size.width);
        EXPECT_DOUBLE_EQ(shown.origin.y + shown.size.height, keyboard.origin.y);
        // Every part of the bar lies horizontally inside the bar's span of the game's view.
        for (const auto& part : bar()->subviews()) {
            ui::Rect r = onScreen(*part);
            EXPECT_GE(r.origin.x, shown.origin.x) << part->className();
            EXPECT_LE(r.origin.x + r.size.width, shown.origin.x + shown.size.width) << part->className();
        }
        ui::Keyboard::shared().setFloating(true);
        shown = onScreen(*bar());
        EXPECT_DOUBLE_EQ(shown.origin.y + shown.size.height, screen.size.height);
        ui::Keyboard::shared().setFloating(false);
        // A single-line bar has no send button to tap, so the round ends by hiding the input.
        if (!bar()->multiline()) {
            input().hide();
            continue;
        }
        // The send button, titled in the device's language, ends the bar on the right; a tap
        // on it (through hit testing at its centre on the screen) sends.
        ui::Rect send = onScreen(*bar()->sendBtn());
        EXPECT_DOUBLE_EQ(send.origin.x + send.size.width, shown.origin.x + shown.size.width);
        EXPECT_EQ(bar()->sendBtn()->currentTitle(), nimbo::localizedSystemString("Search"));
        advance(1.0);  // the bar's slide with the keyboard has ended
        // A tap returns the view hit at the button's centre; getting the button back means nothing
        // covers it and it lies on the screen.
        EXPECT_EQ(ui::TestDriver().tap(bar()->sendBtn()), bar()->sendBtn());
        EXPECT_EQ(afterShowEvent(), (Calls{"wxnotify 3 find", "wxnotify 4 find"}));
        EXPECT_EQ(bar()->superview(), nullptr);
    }
}

// Both landscape sides share the same insets and differ only in orientation; the lambda names each
// instance after its case, such as "Portrait".
INSTANTIATE_TEST_SUITE_P(
    Orientations, NotchedKeyboardBarTest,
    ::testing::Values(NotchedCase{"Portrait", ui::InterfaceOrientation::Portrait, {44, 0, 34, 0}},
                      NotchedCase{
                          "LandscapeRight", ui::InterfaceOrientation::LandscapeRight, {0, 44, 21, 44}},
                      NotchedCase{"LandscapeLeft", ui::InterfaceOrientation::LandscapeLeft, {0, 44, 21, 44}}),
    [](const ::testing::TestParamInfo<NotchedCase>& info) { return std::string(info.param.name); });

}  // namespace
