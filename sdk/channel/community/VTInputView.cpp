/*
 * A comment input bar with a rounded grey field, a text view, an emoji/keyboard toggle and a send
 * button; each subview is made lazily by its accessor. keyboardType_ records the input in use: 0
 * none, 1 the system keyboard, 2 the emoji keyboard set as the text view's input view. keeps_ is
 * true while not editing and pins the bar to kCompactHeight. While editing, the bar grows with the
 * text up to kMaxLines. Keyboard notifications move the bar above the keyboard, with a white
 * bottomBGView filling the screen below it. The send button, the return key and the emoji
 * keyboard's send all reach the delegate's inputViewDidClickSendButton.
 */
#include "sdk/channel/community/VTInputView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "sdk/channel/community/EmojiText.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"

namespace channel {
namespace {

// The space above and below the text inside the bar.
constexpr double kPad = 12.5;
constexpr double kAnimation = 0.25;

}  // namespace

// The grey background goes in before the text view so it lies beneath it; the destructor removes
// the keyboard observers registered here.
void VTInputView::didInit() {
    setBackgroundColor(ui::Color::whiteColor());
    addSubview(bgView());
    addSubview(textView());
    addSubview(emojiBtn());
    addSubview(sendBtn());
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, &VTInputView::keyboardWillShow, ui::KeyboardWillShowNotification);
    center.addObserver(this, &VTInputView::keyboardWillHide, ui::KeyboardWillHideNotification);
}

VTInputView::~VTInputView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

const std::shared_ptr<ui::View>& VTInputView::bgView() {
    if (!bgView_) {
        bgView_ = ui::make<ui::View>();
        bgView_->setBackgroundColor(hex("#f0f0f0"));
        bgView_->layer().setCornerRadius(3);
        bgView_->setClipsToBounds(true);
    }
    return bgView_;
}

const std::shared_ptr<ui::TextView>& VTInputView::textView() {
    if (!textView_) {
        textView_ = ui::make<ui::TextView>(bounds());
        textView_->setTextViewDelegate(weakSelf<VTInputView>());
        textView_->setBackgroundColor(ui::Color::clear());
        textView_->setFont(ui::Font::systemFont(kFontSize));
        textView_->setPlaceholder(kPlaceholder);
        textView_->setPlaceholderColor(hex("#B4B4B4"));
        textView_->setTextContainerInset({0, 0, 0, 0});
        // Return reads "Send" and stays disabled while the text is empty; the return key's newline
        // is turned into a send in textViewShouldChangeTextInRange.
        textView_->setReturnKeyType(ui::ReturnKeyType::Send);
        textView_->textInputTraits().enablesReturnKeyAutomatically = true;
    }
    return textView_;
}

const std::shared_ptr<ui::Button>& VTInputView::emojiBtn() {
    if (!emojiBtn_) {
        emojiBtn_ = ui::make<ui::Button>();
        emojiBtn_->setImage(VTColor::sdkImageNamed("vt_tab_emoji0.png"));
        // The insets widen the 24-point button's touch area.
        emojiBtn_->setTouchAreaInsets(
            {kEmojiTouchVertical, kEmojiTouchHorizontal, kEmojiTouchVertical, kEmojiTouchHorizontal});
        nibkit::onTap(emojiBtn_, weakSelf<VTInputView>(), &VTInputView::toggleKeyboardDidClick);
    }
    return emojiBtn_;
}

const std::shared_ptr<ui::Button>& VTInputView::sendBtn() {
    if (!sendBtn_) {
        sendBtn_ = ui::make<ui::Button>();
        sendBtn_->setTitle(kSendTitle);
        sendBtn_->setTitleColor(hex("#6137E7"));
        sendBtn_->titleLabel()->setFont(ui::Font::systemFont(17, ui::FontWeight::Medium));
        nibkit::onTap(sendBtn_, weakSelf<VTInputView>(), &VTInputView::doSendBtnClick);
    }
    return sendBtn_;
}

const std::shared_ptr<ui::EmojiKeyboard>& VTInputView::stickerKeyboard() {
    if (!stickerKeyboard_) {
        stickerKeyboard_ = ui::make<ui::EmojiKeyboard>(
            ui::Rect{0, 0, bounds().size.width, ui::EmojiKeyboard::kPreferredHeight});
        stickerKeyboard_->setDelegate(weakSelf<VTInputView>());
        stickerKeyboard_->setEmoji(emoji::keyboardEmoji());
        stickerKeyboard_->sendButton()->setTitle(kSendTitle);
        stickerKeyboard_->sendButton()->setBackgroundColor(hex("#6137E7"));
    }
    return stickerKeyboard_;
}

const std::shared_ptr<ui::View>& VTInputView::bottomBGView() {
    if (!bottomBGView_) {
        bottomBGView_ = ui::make<ui::View>();
        bottomBGView_->setBackgroundColor(ui::Color::whiteColor());
    }
    return bottomBGView_;
}

double VTInputView::heightWithLine(int lines) {
    const double line = URLEncode::getHeightWithText("", textView()->bounds().size.width, kFontSize);
    // n lines plus the n − 1 gaps between them: three lines of height L take 3L + 2 ×
    // kLineSpacing.
    return lines * line + (lines - 1) * kLineSpacing;
}

double VTInputView::heightThatFits() {
    if (keeps_) return kCompactHeight;
    const double used = textView()->usedTextHeight();
    // The text's used height is clamped between one line and kMaxLines lines, then padded by 2 ×
    // 12.5. Short text still gets a one-line bar, and longer text scrolls inside a bar of
    // kMaxLines lines.
    return std::clamp(used, heightWithLine(1), heightWithLine(kMaxLines)) + 2 * kPad;
}

std::string VTInputView::plainText() { return textView()->text(); }

void VTInputView::clearText() {
    textView()->setText("");
    // The font is reset along with the text, so text typed next starts at kFontSize.
    textView()->setFont(ui::Font::systemFont(kFontSize));
    if (isFirstResponder()) resignFirstResponder();
}

bool VTInputView::isFirstResponder() { return textView()->isFirstResponder(); }

bool VTInputView::resignFirstResponder() {
    ui::View::resignFirstResponder();
    // Set before the text view resigns, so the heights computed while editing ends come out
    // compact; the toggle icon goes back to the emoji picture.
    keeps_ = true;
    changeKeyboardTo(0);
    setNeedsLayout();
    return textView()->resignFirstResponder();
}

void VTInputView::changeKeyboardTo(std::uint32_t type) {
    if (type == keyboardType_) return;
    // Types 0 and 1 clear the input view, giving the system keyboard, while type 2 installs the
    // emoji keyboard. A live keyboard is swapped only for types 1 and 2, and any higher value is
    // only recorded.
    if (type <= 2) {
        emojiBtn()->setImage(VTColor::sdkImageNamed(type == 2 ? "vt_tab_emoji1.png" : "vt_tab_emoji0.png"));
        textView()->setInputView(type == 2 ? stickerKeyboard() : nullptr);
        if (type != 0) textView()->reloadInputViews();
    }
    keyboardType_ = type;
}

void VTInputView::toggleKeyboardDidClick() {
    if (!textView()->isFirstResponder()) textView()->becomeFirstResponder();
    // Type 1 goes to 2, and every other value goes to 1.
    changeKeyboardTo(keyboardType_ == 1 ? 2 : 1);
}

void VTInputView::sendToDelegate() {
    if (auto d = delegate()) d->inputViewDidClickSendButton(*this);
}

void VTInputView::doSendBtnClick() { sendToDelegate(); }

void VTInputView::insertEmoji(const std::string& emoji) {
    if (emoji.empty()) return;
    auto& tv = textView();
    const std::string text = tv->text();
    const foundation::TextRange sel = tv->selectedRange();
    // Positions are UTF-16 units, as the selection counts them, and selected text is replaced. In
    // "ab" with the caret at 1, an emoji two units long gives a, emoji, b with the caret at 3.
    const std::string next = foundation::utf16::substringTo(text, sel.location) + emoji +
                             foundation::utf16::substringFrom(text, sel.end());
    replaceFromEmojiKeyboard(next, sel.location + foundation::utf16::length(emoji));
}

void VTInputView::deleteFromEmojiKeyboard() {
    auto& tv = textView();
    auto deletion = emoji::deleteBackward(foundation::utf16::toUtf16(tv->text()), tv->selectedRange());
    // deleteBackward yields nothing when there is nothing before the caret to remove.
    if (!deletion) return;
    replaceFromEmojiKeyboard(foundation::utf16::fromUtf16(deletion->text), deletion->caret);
}

void VTInputView::refreshTextUI() {
    auto& tv = textView();
    // The text is not restyled while an input method is composing marked text, nor when it is
    // empty.
    if (tv->text().empty() || tv->markedTextRange()) return;
    const std::size_t location = tv->selectedRange().location;
    const ui::AttributedString styled = styledText(plainText());
    // Text that carries the style already is not laid out again (a long comment takes
    // milliseconds to shape); the caret is placed as after a restyle either way.
    if (tv->attributedText() == styled) {
        tv->setSelectedRange({location, 0});
        return;
    }
    const std::size_t oldLength = foundation::utf16::length(tv->text());
    tv->setAttributedText(styled);
    const std::size_t newLength = foundation::utf16::length(tv->text());
    // The caret moves by the change in length; when restyling keeps the length, it stays where it
    // was.
    tv->setSelectedRange({location + newLength - oldLength, 0});
}

ui::AttributedString VTInputView::styledText(const std::string& plain) {
    ui::TextAttributes attributes;
    attributes.font = ui::Font::systemFont(kFontSize);
    attributes.foregroundColor = hex("#3B3B3B");
    ui::ParagraphStyle style;
    // The same spacing heightWithLine counts, so the clamp matches the shown lines.
    style.lineSpacing = kLineSpacing;
    attributes.paragraphStyle = style;
    return ui::AttributedString(plain, attributes);
}

// The emoji keyboard's edits put the text in already styled: the restyle of the did-change
// step then finds nothing to do, and the text is laid out once.
void VTInputView::replaceFromEmojiKeyboard(const std::string& text, std::size_t caret) {
    auto& tv = textView();
    if (text.empty()) {
        tv->setText(text);
    } else {
        tv->setAttributedText(styledText(text));
    }
    tv->setSelectedRange({caret, 0});
    // Called directly so the height, layout and delegate follow an emoji-keyboard edit as they
    // follow a typed one.
    textViewDidChange(*tv);
}

void VTInputView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    const double bottom = frame.origin.y + frame.size.height;
    // The white fill runs from the bar's bottom to the screen's bottom: on an 812-point screen
    // with the bar ending at 500, it is 312 tall.
    bottomBGView()->setFrame({0, bottom, frame.size.width, ui::Screen::main().bounds().size.height - bottom});
}

void VTInputView::setFrame(const ui::Rect& frame, bool animated) {
    // An unchanged frame starts no animation and no relayout.
    if (frame == this->frame()) return;
    textView()->scrollRangeToVisible(textView()->selectedRange());
    auto apply = [weak = weakSelf<VTInputView>(), frame] {
        if (auto self = weak.lock()) {
            self->setFrame(frame);
            self->setNeedsLayout();
        }
    };
    if (animated) {
        ui::View::animate(kAnimation, apply);
    } else {
        apply();
    }
}

void VTInputView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Size size = bounds().size;
    // With a bar 375 by 50, send sits at x 320, y 13.5; emoji at x 291; the text at x 10, 271 wide
    // and 25 tall; and the grey field at 10, 5, 271, 40.
    sendBtn()->setFrame({size.width - 5 - 50, size.height - kPad - 24, 50, 24});
    emojiBtn()->setFrame({sendBtn()->frame().origin.x - 5 - 24, sendBtn()->frame().origin.y, 24, 24});
    const double textHeight = size.height - 2 * kPad;
    // When the bar is shorter than the padding, the text view takes the bar's full height.
    textView()->setFrame({10, kPad, emojiBtn()->frame().origin.x - 20, textHeight < 0 ? size.height : textHeight});
    bgView()->setFrame({10, 5, textView()->frame().size.width, size.height - 10});
    refreshTextUI();
}

bool VTInputView::pointInside(ui::Point point, const ui::Event* event) const {
    // While editing, the bar claims every point, so a touch anywhere reaches touchesBegan below
    // and ends editing.
    if (textView_ && textView_->isFirstResponder()) return true;
    return ui::View::pointInside(point, event);
}

void VTInputView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    const bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    if (inside) {
        ui::View::touchesBegan(touches, event);
    } else if (isFirstResponder()) {
        resignFirstResponder();
    }
}

// 0 while the bar has no superview.
double VTInputView::bottomInset() const { return superview() ? superview()->safeAreaInsets().bottom : 0; }

bool VTInputView::textViewShouldBeginEditing(ui::TextView&) {
    // Leaving compact mode lets the bar grow with its text; the delegate may veto editing, and
    // without a delegate editing is allowed.
    keeps_ = false;
    changeKeyboardTo(1);
    auto d = delegate();
    return d ? d->inputViewShouldBeginEditing(*this) : true;
}

void VTInputView::textViewDidEndEditing(ui::TextView&) {
    keeps_ = true;
    if (superview()) {
        const double h = heightThatFits();
        // Back at compact height, the bar sits on the superview's bottom, above its safe-area
        // inset.
        setFrame({frame().origin.x, superview()->bounds().size.height - h - bottomInset(), frame().size.width, h});
    }
    if (auto d = delegate()) d->inputViewDidEndEditing(*this);
}

void VTInputView::textViewDidChange(ui::TextView&) {
    refreshTextUI();
    const double h = heightThatFits();
    const ui::Rect f = frame();
    // The new height is anchored at the bar's bottom edge, so it grows upward: y 400 and height 50
    // becoming 70 moves y to 380.
    setFrame({f.origin.x, f.origin.y + f.size.height - h, f.size.width, h}, true);
    if (!keeps_) layoutSubviews();
    if (auto d = delegate()) d->inputViewDidChange(*this);
}

bool VTInputView::textViewShouldChangeTextInRange(ui::TextView&, foundation::TextRange, const std::string& text) {
    // Only an input of exactly "\n" (the return key) sends; it is never inserted, and pasted text
    // containing newlines goes through.
    if (text != "\n") return true;
    sendToDelegate();
    return false;
}

void VTInputView::emojiKeyboardDidSelectEmoji(ui::EmojiKeyboard&, const std::string& emoji) { insertEmoji(emoji); }

void VTInputView::emojiKeyboardDidTapDelete(ui::EmojiKeyboard&) { deleteFromEmojiKeyboard(); }

void VTInputView::emojiKeyboardDidTapSend(ui::EmojiKeyboard&) { doSendBtnClick(); }

void VTInputView::keyboardWillShow(const foundation::Notification& n) {
    View* parent = superview();
    if (!parent) return;
    // The fill is inserted once, just below the bar.
    if (!bottomBGView()->superview()) parent->insertSubviewBelow(bottomBGView(), this);
    const ui::Rect keyboard = ui::keyboardFrame(n, ui::KeyboardFrameEndUserInfoKey);
    const double duration = n.userInfo[ui::KeyboardAnimationDurationUserInfoKey].doubleValue();
    const double screenHeight = ui::Screen::main().bounds().size.height;
    double allowance = 0;
    // The allowance applies only when the parent is shorter than the screen, and its size depends
    // on whether the key window has a bottom safe-area inset.
    if (parent->bounds().size.height != screenHeight) {
        auto window = ui::Application::shared().keyWindow();
        allowance = window && window->safeAreaInsets().bottom > 0 ? 83 : 49;
    }
    const double h = heightThatFits();
    // The bar sits just above the keyboard. A 729-tall parent, a 336 keyboard, a 50 bar and
    // allowance 83 give y 426.
    const ui::Rect target{frame().origin.x, parent->bounds().size.height - keyboard.size.height - h + allowance,
                          frame().size.width, h};
    ui::View::animate(duration, [weak = weakSelf<VTInputView>(), target] {
        if (auto self = weak.lock()) self->setFrame(target);
    });
}

void VTInputView::keyboardWillHide(const foundation::Notification& n) {
    View* parent = superview();
    if (!parent) return;
    if (bottomBGView()->superview()) bottomBGView()->removeFromSuperview();
    const double duration = n.userInfo[ui::KeyboardAnimationDurationUserInfoKey].doubleValue();
    const double h = heightThatFits();
    // The move back uses the keyboard's own animation duration.
    const ui::Rect target{frame().origin.x, parent->bounds().size.height - h - bottomInset(), frame().size.width, h};
    ui::View::animate(duration, [weak = weakSelf<VTInputView>(), target] {
        if (auto self = weak.lock()) self->setFrame(target);
    });
}

}  // namespace channel
