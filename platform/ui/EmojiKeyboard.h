#pragma once
// An emoji keyboard, shown in place of the system keyboard as a text input's input view:
// pages of emoji keys that scroll sideways, over a strip with a dot per page, the delete
// key and the send key. It edits nothing itself: its delegate hears which key was tapped.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {

class Button;
class EmojiKeyboard;

class EmojiKeyboardDelegate {
public:
    virtual ~EmojiKeyboardDelegate() = default;
    virtual void emojiKeyboardDidSelectEmoji(EmojiKeyboard& keyboard, const std::string& emoji) {}
    virtual void emojiKeyboardDidTapDelete(EmojiKeyboard& keyboard) {}
    virtual void emojiKeyboardDidTapSend(EmojiKeyboard& keyboard) {}
};

class EmojiKeyboard : public View, public ScrollViewDelegate {
public:
    UI_VIEW_CLASS(EmojiKeyboard, View)
    explicit EmojiKeyboard(const Rect& frame = {});

    // The height the keyboard asks for: four rows of keys over the strip.
    static constexpr double kPreferredHeight = 216;
    static constexpr double kStripHeight = 40;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 4;
    static constexpr std::size_t kKeysPerPage = kColumns * kRows;

    void setDelegate(std::weak_ptr<EmojiKeyboardDelegate> d) { delegate_ = std::move(d); }

    // The emoji of the keys in order, each the characters a key types.
    const std::vector<std::string>& emoji() const { return emoji_; }
    void setEmoji(std::vector<std::string> emoji);
    std::size_t numberOfPages() const;
    // The page most of which shows.
    std::size_t currentPage() const;

    const std::shared_ptr<ScrollView>& pagesView() const { return pagesView_; }
    // The key of the emoji at the index; null past the end.
    std::shared_ptr<Button> keyAtIndex(std::size_t index) const;
    const std::shared_ptr<Button>& deleteButton() const { return deleteBtn_; }
    const std::shared_ptr<Button>& sendButton() const { return sendBtn_; }
    // The page dots, the current one highlighted.
    const std::vector<std::shared_ptr<View>>& pageDots() const { return dots_; }
    static Color dotColor(bool current);

    void layoutSubviews() override;
    void scrollViewDidScroll(ScrollView& scrollView) override;

private:
    void didInit();
    void emojiKeyTapped(std::size_t index);
    void updateDots();

    std::weak_ptr<EmojiKeyboardDelegate> delegate_;
    std::vector<std::string> emoji_;
    std::shared_ptr<ScrollView> pagesView_;
    std::vector<std::shared_ptr<Button>> keys_;
    std::vector<std::shared_ptr<View>> dots_;
    std::shared_ptr<Button> deleteBtn_, sendBtn_;
};

}  // namespace ui
