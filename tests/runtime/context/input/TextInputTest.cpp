// Text input: the game's `textInput` opens native editors over its text fields, with frames
// scaled from canvas coordinates, maxLength cuts by whole composed characters, the "notify"
// codes in their order, and the game shifted above the keyboard.
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "runtime/context/input/TextInput.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/ios/NimboInputBoxIOS.h"
#include "runtime/ios/NimboMultiLineEdit.h"
#include "runtime/ios/NimboRTRootView.h"
#include "runtime/ios/NimboSingleLineEdit.h"
#include "runtime/ios/NimboWXKeyboard.h"
#include "support/LogCapture.h"

namespace {

using runtimetest::calls;

class TextInputTest : public runtimetest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ui::Keyboard::reset();
        ui::Screen::main().setProfile(profile());
        player = startPlayer();
        runtime = player->getContext();
        window = ui::make<ui::Window>();
        window->addSubview(player->createNativeView(false));
        window->makeKeyAndVisible();
        run(runtime,
            "var textInput = nimbo_native.textInput;"
            "textInput.notify = function(code, value) { record('notify ' + code + ' ' + value); };");
        calls().clear();
    }
    void TearDown() override {
        window.reset();
        RuntimeTest::TearDown();
        ui::Keyboard::reset();
        ui::Screen::main().reloadProfile();
    }

    // A phone without insets; the game's container covers the screen.
    virtual ui::DeviceProfile profile() const {
        ui::DeviceProfile profile;
        profile.screenWidth = 375;
        profile.screenHeight = 667;
        profile.scale = 2;
        return profile;
    }
    nimbo::TextInput& input() { return *runtime->textInputObject; }
    nimbo::NimboInputBoxIOS& box() { return *input().inputBox(); }
    std::shared_ptr<nimbo::NimboSingleLineEdit> field() { return box().singleLineEdit(); }
    std::shared_ptr<nimbo::NimboMultiLineEdit> area() { return box().multiLineEdit(); }

    nimbo::NimboNativePlayer_ios* player = nullptr;
    nimbo::iOSNativeContext* runtime = nullptr;
    std::shared_ptr<ui::Window> window;
};

TEST_F(TextInputTest, ShowingAnEditorWhileAnotherIsOpenClosesItFirst) {
    run(runtime,
        "textInput.show(1, 6, JSON.stringify({text: 'six', x: 10, y: 20, w: 100, h: 30, maxLength: -1}));"
        "record('showing 7');"
        "textInput.show(1, 7, JSON.stringify({text: 'seven', x: 10, y: 60, w: 100, h: 30, maxLength: -1}));"
        "record('shown 7');");
    EXPECT_EQ(calls(), (std::vector<std::string>{"showing 7", "notify 2 6", "shown 7"}));
    EXPECT_EQ(box().inputId(), 7);
    EXPECT_EQ(field()->text(), "seven");
    EXPECT_EQ(field()->superview(), player->rootView().get());
    EXPECT_TRUE(field()->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    // A text area closes the field; the return key of a field closes it; hide closes the area.
    calls().clear();
    run(runtime, "textInput.show(2, 8, JSON.stringify({text: 'area', x: 0, y: 0, w: 200, h: 90}));");
    EXPECT_EQ(area()->superview(), player->rootView().get());
    EXPECT_EQ(field()->superview(), nullptr);
    run(runtime, "textInput.hide(); textInput.hide();");
    EXPECT_EQ(calls(), (std::vector<std::string>{"notify 2 7", "notify 2 8"}));
    EXPECT_EQ(area()->superview(), nullptr);
    EXPECT_EQ(input().mode(), 2);  // a hide keeps the mode

    calls().clear();
    run(runtime, "textInput.show(1, 9, '{}');");
    ui::Keyboard::shared().pressReturn();
    EXPECT_EQ(calls(), (std::vector<std::string>{"notify 2 9"}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible() && field()->isFirstResponder());
}

TEST_F(TextInputTest, EditorsTakeTheGameFrameScaledAndTheirSettings) {
    // Drawable pixels twice the view's points times the content scale: canvas units are 2 points.
    float ratio = nimbo::CanvasLayout::devicePixelRatio();
    nimbo::CanvasLayout::setDrawableSize(static_cast<int>(nimbo::CanvasLayout::viewWidth() * ratio * 2),
                                         static_cast<int>(nimbo::CanvasLayout::viewHeight() * ratio * 2));
    run(runtime,
        "textInput.show(1, 1, JSON.stringify({inputType: 'password', text: 'pw', x: 10, y: 20, w: 100, h: 30,"
        "  font_size: 12, font_color: 0xff8000, textAlign: 'center', maxLength: 4}));");
    ui::Rect f = field()->frame();
    EXPECT_DOUBLE_EQ(f.origin.x, 20);
    EXPECT_DOUBLE_EQ(f.origin.y, 40);
    EXPECT_DOUBLE_EQ(f.size.width, 200);
    EXPECT_GE(f.size.height, 60);
    EXPECT_DOUBLE_EQ(field()->font().pointSize, 24);
    EXPECT_EQ(field()->textColor(), ui::Color::rgb255(255, 128, 0));
    EXPECT_EQ(field()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_TRUE(field()->isSecureTextEntry());
    EXPECT_EQ(field()->maxLength(), 4);
    EXPECT_FLOAT_EQ(box().scaleY(), 2);

    // Alignment and keyboard kinds.
    struct Case {
        const char* json;
        ui::TextAlignment alignment;
        ui::KeyboardType keyboard;
        bool secure;
    };
    const Case cases[] = {
        {"{\"textAlign\":\"right\",\"inputType\":\"tel\"}", ui::TextAlignment::Right, ui::KeyboardType::DecimalPad, false},
        {"{\"textAlign\":\"justify\",\"inputType\":\"text\"}", ui::TextAlignment::Left, ui::KeyboardType::Default, false},
        {"not json", ui::TextAlignment::Left, ui::KeyboardType::Default, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        input().show(1, 2, c.json);
        EXPECT_EQ(field()->superview(), player->rootView().get());
        EXPECT_EQ(field()->textAlignment(), c.alignment);
        EXPECT_EQ(field()->keyboardType(), c.keyboard);
        EXPECT_EQ(field()->isSecureTextEntry(), c.secure);
    }
    // Without "maxLength" the limit reads as 0.
    EXPECT_EQ(field()->maxLength(), 0);
    // A colour number past the int range is held to it (white), not cast out of range.
    input().show(1, 4, "{\"font_color\":1e308}");
    EXPECT_EQ(field()->textColor(), ui::Color::rgb255(255, 255, 255));
    input().show(1, 5, "{\"font_color\":-1e308}");
    EXPECT_EQ(field()->textColor(), ui::Color::rgb255(0, 0, 0));

    // The text area: setBound scales y and height, setText sets text and colour.
    run(runtime,
        "textInput.show(2, 3, JSON.stringify({text: 'a', x: 5, y: 10, w: 50, h: 20, font_size: 10}));"
        "textInput.setBound(JSON.stringify({y: 30, height: 40}));"
        "textInput.setText('new text', 0x00ff00);");
    EXPECT_EQ(area()->frame(), ui::Rect(10, 60, 100, 80));
    EXPECT_EQ(area()->text(), "new text");
    EXPECT_EQ(area()->textColor(), ui::Color::rgb255(0, 255, 0));
    EXPECT_FLOAT_EQ(area()->textSize(), 20);
}

// A settings text nested a million levels deep reads as no settings, as any text that does
// not parse: the editor opens with none, the bound becomes zero, the keyboard bar shows its
// defaults; the process answers the next call.
TEST_F(TextInputTest, ASettingsTextNestedAMillionDeepReadsAsNone) {
    run(runtime,
        "var deep = new Array(1000001).join('[');"
        "textInput.show(1, 8, '{\"text\":\"lost\",\"deeper\":' + deep);");
    EXPECT_EQ(field()->superview(), player->rootView().get());
    EXPECT_EQ(field()->text(), "");
    run(runtime,
        "textInput.show(2, 9, JSON.stringify({text: 'area', x: 5, y: 10, w: 50, h: 20}));"
        "textInput.setBound(deep);");
    EXPECT_EQ(area()->text(), "area");
    EXPECT_EQ(area()->frame().origin.y, 0);
    EXPECT_EQ(area()->frame().size.height, 0);
    run(runtime, "textInput.show(3, -1, '{\"defaultValue\":\"lost\",\"multiple\":' + deep);");
    EXPECT_EQ(input().keyboardBar()->superview(), player->rootView().get());
    EXPECT_EQ(input().keyboardBar()->text(), "");
    run(runtime, "textInput.show(1, 10, JSON.stringify({text: 'next'}));");
    EXPECT_EQ(field()->text(), "next");
}

TEST_F(TextInputTest, MaxLengthCutsWholeComposedCharacters) {
    struct Case {
        const char* name;
        int type;
        const char* maxLength;  // JSON member text, or empty for none
        std::vector<std::string> typed;
        std::string lastNotify;
        std::string fieldText;
    };
    const Case cases[] = {
        {"a sixth character is cut", 1, "5", {"a", "b", "c", "d", "e", "f"}, "notify 1 abcde", "abcde"},
        {"an emoji over the limit is dropped whole", 1, "5", {"abcd", "\xF0\x9F\x98\x80"}, "notify 1 abcd", "abcd"},
        {"an emoji within the limit stays", 1, "6", {"abcd", "\xF0\x9F\x98\x80"}, "notify 1 abcd\xF0\x9F\x98\x80",
         "abcd\xF0\x9F\x98\x80"},
        {"a flag of two pairs straddling the limit goes whole", 1, "5",
         {"abc", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"}, "notify 1 abc", "abc"},
        {"-1 is no limit", 1, "-1", {"abcdefgh"}, "notify 1 abcdefgh", "abcdefgh"},
        {"no maxLength is a limit of 0", 1, "", {"x"}, "notify 1 ", ""},
        // Numbers past the int range are held to it, as the canvas layout holds its sizes.
        {"a limit past the int range is still a limit", 1, "2147483648", {"abcdefgh"}, "notify 1 abcdefgh",
         "abcdefgh"},
        {"one far below it is none", 1, "-1e300", {"abcdefgh"}, "notify 1 abcdefgh", "abcdefgh"},
        {"a fraction is cut toward zero", 1, "2.9", {"abc"}, "notify 1 ab", "ab"},
        {"the text area reports everything", 2, "2", {"abcdef"}, "notify 1 abcdef", "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string json = std::string("{\"x\":0,\"y\":0,\"w\":200,\"h\":30") +
                           (*c.maxLength ? std::string(",\"maxLength\":") + c.maxLength : "") + "}";
        input().show(c.type, 1, json);
        calls().clear();
        for (const std::string& text : c.typed) ui::Keyboard::shared().type(text);
        ASSERT_FALSE(calls().empty());
        EXPECT_EQ(calls().back(), c.lastNotify);
        EXPECT_EQ(c.type == 1 ? field()->text() : area()->text(), c.fieldText);
        input().hide();
    }
    input().show(1, 1, "{\"maxLength\":2147483648}");
    EXPECT_EQ(field()->maxLength(), INT_MAX);
    input().hide();

    // While a candidate is being composed the field keeps its text; the game gets the cut one.
    input().show(1, 1, "{\"maxLength\":3}");
    ui::Keyboard::shared().type("ab");
    calls().clear();
    ui::Keyboard::shared().setMarkedText("xy");
    EXPECT_EQ(calls(), (std::vector<std::string>{"notify 1 abx"}));
    EXPECT_EQ(field()->text(), "abxy");
}

TEST_F(TextInputTest, TheGameMovesAboveADockedKeyboardButNotAboveAFloatingOne) {
    auto container = player->rootView();
    ui::Rect home = container->frame();
    ASSERT_EQ(home.origin.y, 0);
    // The editor's bottom is 535 + 5; the docked keyboard's top is 667 - 216 = 451.
    input().show(1, 1, "{\"x\":10,\"y\":500,\"w\":100,\"h\":35,\"maxLength\":-1}");
    EXPECT_EQ(container->frame().origin.y, 451 - 540);

    // Floating: the keyboard counts as ending at the screen's bottom, nothing to avoid.
    ui::Keyboard::shared().setFloating(true);
    EXPECT_EQ(container->frame(), home);
    ui::Keyboard::shared().setFloating(false);
    EXPECT_EQ(container->frame().origin.y, 451 - 540);

    // Closing the editor gives the game its place back.
    input().hide();
    advance(1.0);
    EXPECT_EQ(container->frame(), home);
}

// Below a cutout the game's container starts lower; a keyboard with no editor to keep
// above it leaves the container where it is.
class InsetTextInputTest : public TextInputTest {
protected:
    ui::DeviceProfile profile() const override {
        ui::DeviceProfile profile = TextInputTest::profile();
        profile.screenHeight = 812;
        profile.safeAreaInsets = {44, 0, 34, 0};
        return profile;
    }
};

TEST_F(InsetTextInputTest, AKeyboardWithNothingToAvoidLeavesTheContainerInPlace) {
    auto container = player->rootView();
    ui::Rect home = container->frame();
    ASSERT_EQ(home.origin.y, 44);

    input().show(1, 1, "{\"x\":10,\"y\":100,\"w\":100,\"h\":30,\"maxLength\":-1}");
    EXPECT_EQ(container->frame(), home);
    input().hide();
    advance(1.0);
    EXPECT_EQ(container->frame(), home);
}

TEST_F(TextInputTest, KeyboardBarModeAndCallsWithoutAnEditor) {
    // Nothing to act on: no calls, no notify.
    run(runtime, "textInput.hide(); textInput.setBound('{\"y\":1,\"height\":2}'); textInput.setText('x', 0);");
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(input().mode(), 0);

    // The bar goes into the root view and out again; editors opened meanwhile leave it there.
    auto bar = input().keyboardBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maxLine(), 5);
    EXPECT_EQ(bar->topOrBottomEdge(), 10);
    run(runtime, "textInput.show(3, -1, '{\"defaultValue\":\"abc\"}');");
    EXPECT_EQ(input().mode(), nimbo::TextInput::KeyboardBarMode);
    EXPECT_EQ(bar->superview(), player->rootView().get());
    run(runtime, "textInput.setText('typed', 0); textInput.setBound('{\"y\":1,\"height\":2}');");
    EXPECT_EQ(bar->text(), "typed");
    run(runtime, "textInput.show(1, 4, '{}');");
    EXPECT_EQ(bar->superview(), player->rootView().get());
    EXPECT_TRUE(calls().empty());  // no editor was open when the field came
    run(runtime, "textInput.show(3, -1, ''); textInput.hide();");
    EXPECT_EQ(bar->superview(), nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"notify 2 4"}));

    // A second init keeps the box and warns.
    testsupport::LogCapture log;
    nimbo::NimboInputBoxIOS* first = input().inputBox();
    input().init();
    EXPECT_EQ(input().inputBox(), first);
    EXPECT_TRUE(log.contains("WARNING", "repeated creation of InputBoxImp"));
}

}  // namespace
