#pragma once
// The comment pages' input bar: a grey field that grows from one to four lines while the
// player types, an emoji button that switches between the text keyboard and the emoji
// keyboard, and a send button. The bar keeps itself above the keyboard and hands the text
// to its delegate on send (the send button, the emoji keyboard's send key or the return
// key, which never inserts a line break).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/EmojiKeyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace channel {

class VTInputView;

class VTInputViewDelegate {
public:
    virtual ~VTInputViewDelegate() = default;
    virtual bool inputViewShouldBeginEditing(VTInputView&) { return true; }
    virtual void inputViewDidEndEditing(VTInputView&) {}
    virtual void inputViewDidChange(VTInputView&) {}
    virtual void inputViewDidClickSendButton(VTInputView&) {}
};

class VTInputView : public ui::View, public ui::TextViewDelegate, public ui::EmojiKeyboardDelegate {
public:
    UI_VIEW_CLASS(VTInputView, ui::View)
    VTInputView() = default;
    ~VTInputView() override;

    static constexpr double kCompactHeight = 44;
    static constexpr double kFontSize = 16;
    static constexpr double kLineSpacing = 5;
    static constexpr int kMaxLines = 4;
    static constexpr const char* kPlaceholder = "请输入评论内容";
    static constexpr const char* kSendTitle = "发送";
    // How far beyond its frame the emoji button takes touches, above and below / left and right.
    static constexpr double kEmojiTouchVertical = 12;
    static constexpr double kEmojiTouchHorizontal = 20;

    std::shared_ptr<VTInputViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VTInputViewDelegate> d) { delegate_ = std::move(d); }

    // 0 none chosen, 1 the text keyboard, 2 the emoji keyboard.
    std::uint32_t keyboardType() const { return keyboardType_; }
    bool keepsPreModeTextViewWillEdited() const { return keeps_; }

    const std::shared_ptr<ui::TextView>& textView();
    const std::shared_ptr<ui::View>& bgView();
    const std::shared_ptr<ui::Button>& emojiBtn();
    const std::shared_ptr<ui::Button>& sendBtn();
    const std::shared_ptr<ui::EmojiKeyboard>& stickerKeyboard();
    const std::shared_ptr<ui::View>& bottomBGView();

    // 44 while not editing; else the text's height, one to four lines, plus 25.
    double heightThatFits();
    double heightWithLine(int lines);
    std::string plainText();
    void clearText();
    bool isFirstResponder();
    bool resignFirstResponder() override;

    void changeKeyboardTo(std::uint32_t type);
    void toggleKeyboardDidClick();
    void doSendBtnClick();
    // The emoji keyboard's keys.
    void insertEmoji(const std::string& emoji);
    void deleteFromEmojiKeyboard();
    void refreshTextUI();
    void setFrame(const ui::Rect& frame) override;
    void setFrame(const ui::Rect& frame, bool animated);

    void layoutSubviews() override;
    bool pointInside(ui::Point point, const ui::Event* event) const override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- text view
    bool textViewShouldBeginEditing(ui::TextView& tv) override;
    void textViewDidEndEditing(ui::TextView& tv) override;
    void textViewDidChange(ui::TextView& tv) override;
    bool textViewShouldChangeTextInRange(ui::TextView& tv, foundation::TextRange range,
                                         const std::string& text) override;

    // ---- emoji keyboard
    void emojiKeyboardDidSelectEmoji(ui::EmojiKeyboard& keyboard, const std::string& emoji) override;
    void emojiKeyboardDidTapDelete(ui::EmojiKeyboard& keyboard) override;
    void emojiKeyboardDidTapSend(ui::EmojiKeyboard& keyboard) override;

private:
    void didInit();
    void keyboardWillShow(const foundation::Notification& n);
    void keyboardWillHide(const foundation::Notification& n);
    double bottomInset() const;
    void sendToDelegate();
    static ui::AttributedString styledText(const std::string& plain);
    void replaceFromEmojiKeyboard(const std::string& text, std::size_t caret);

    std::weak_ptr<VTInputViewDelegate> delegate_;
    std::uint32_t keyboardType_ = 1;
    bool keeps_ = true;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::View> bgView_, bottomBGView_;
    std::shared_ptr<ui::EmojiKeyboard> stickerKeyboard_;
    std::shared_ptr<ui::Button> emojiBtn_, sendBtn_;
};

}  // namespace channel
