#include "platform/ui/EmojiKeyboard.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"

namespace ui {
namespace {

constexpr double kKeyFontSize = 26;
constexpr double kDotSize = 6;
constexpr double kDotGap = 6;
constexpr double kDeleteWidth = 50;
constexpr double kSendWidth = 64;
// A backspace sign for the delete key.
constexpr const char* kDeleteSign = "\u232B";

}  // namespace

EmojiKeyboard::EmojiKeyboard(const Rect& frame) : View(frame) {}

void EmojiKeyboard::didInit() {
    setBackgroundColor(Color::white(0.96));
    pagesView_ = make<ScrollView>();
    pagesView_->setPagingEnabled(true);
    pagesView_->setShowsHorizontalScrollIndicator(false);
    pagesView_->setShowsVerticalScrollIndicator(false);
    pagesView_->setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior::Never);
    pagesView_->setDelegate(weakSelf<EmojiKeyboard>());
    addSubview(pagesView_);

    auto weak = weakSelf<EmojiKeyboard>();
    deleteBtn_ = make<Button>();
    deleteBtn_->setTitle(kDeleteSign);
    deleteBtn_->setTitleColor(Color::white(0.3));
    deleteBtn_->titleLabel()->setFont(Font::systemFont(22));
    deleteBtn_->addTarget(
        [weak](Control&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate_.lock()) d->emojiKeyboardDidTapDelete(*self);
        },
        ControlEventTouchUpInside);
    addSubview(deleteBtn_);

    sendBtn_ = make<Button>();
    sendBtn_->setTitle("Send");
    sendBtn_->setTitleColor(Color::whiteColor());
    sendBtn_->setBackgroundColor(Color::rgb255(0, 100, 214));
    sendBtn_->titleLabel()->setFont(Font::systemFont(16));
    sendBtn_->addTarget(
        [weak](Control&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate_.lock()) d->emojiKeyboardDidTapSend(*self);
        },
        ControlEventTouchUpInside);
    addSubview(sendBtn_);
}

void EmojiKeyboard::setEmoji(std::vector<std::string> emoji) {
    emoji_ = std::move(emoji);
    for (auto& key : keys_) key->removeFromSuperview();
    keys_.clear();
    for (auto& dot : dots_) dot->removeFromSuperview();
    dots_.clear();
    auto weak = weakSelf<EmojiKeyboard>();
    for (std::size_t i = 0; i < emoji_.size(); ++i) {
        auto key = make<Button>();
        key->setTitle(emoji_[i]);
        // Emoji drawn in one colour take the title's: dark on the light board.
        key->setTitleColor(Color::white(0.2));
        key->titleLabel()->setFont(Font::systemFont(kKeyFontSize));
        key->addTarget(
            [weak, i](Control&) {
                if (auto self = weak.lock()) self->emojiKeyTapped(i);
            },
            ControlEventTouchUpInside);
        pagesView_->addSubview(key);
        keys_.push_back(std::move(key));
    }
    // One page needs no dots.
    const std::size_t pages = numberOfPages();
    for (std::size_t i = 0; pages > 1 && i < pages; ++i) {
        auto dot = make<View>();
        dot->layer().setCornerRadius(kDotSize / 2);
        addSubview(dot);
        dots_.push_back(std::move(dot));
    }
    pagesView_->setContentOffset({0, 0});
    setNeedsLayout();
    updateDots();
}

std::size_t EmojiKeyboard::numberOfPages() const {
    return std::max<std::size_t>(1, (emoji_.size() + kKeysPerPage - 1) / kKeysPerPage);
}

std::size_t EmojiKeyboard::currentPage() const {
    const double width = pagesView_->bounds().size.width;
    if (width <= 0) return 0;
    const double page = std::round(pagesView_->contentOffset().x / width);
    return static_cast<std::size_t>(std::clamp(page, 0.0, static_cast<double>(numberOfPages() - 1)));
}

std::shared_ptr<Button> EmojiKeyboard::keyAtIndex(std::size_t index) const {
    return index < keys_.size() ? keys_[index] : nullptr;
}

Color EmojiKeyboard::dotColor(bool current) { return current ? Color::white(0.45) : Color::white(0.8); }

void EmojiKeyboard::layoutSubviews() {
    View::layoutSubviews();
    const Size size = bounds().size;
    const double gridHeight = std::max(0.0, size.height - kStripHeight);
    // A new width keeps the page that showed; otherwise the offset is the finger's.
    const bool resized = pagesView_->bounds().size.width != size.width;
    const std::size_t page = currentPage();
    pagesView_->setFrame({0, 0, size.width, gridHeight});
    pagesView_->setContentSize({size.width * static_cast<double>(numberOfPages()), gridHeight});
    if (resized) pagesView_->setContentOffset({size.width * static_cast<double>(page), 0});

    const double keyWidth = size.width / kColumns;
    const double keyHeight = gridHeight / kRows;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const std::size_t onPage = i / kKeysPerPage, slot = i % kKeysPerPage;
        const double x = size.width * static_cast<double>(onPage) + keyWidth * static_cast<double>(slot % kColumns);
        keys_[i]->setFrame({x, keyHeight * static_cast<double>(slot / kColumns), keyWidth, keyHeight});
    }

    sendBtn_->setFrame({size.width - kSendWidth, gridHeight, kSendWidth, kStripHeight});
    deleteBtn_->setFrame({size.width - kSendWidth - kDeleteWidth, gridHeight, kDeleteWidth, kStripHeight});
    const double dotsWidth = static_cast<double>(dots_.size()) * (kDotSize + kDotGap) - kDotGap;
    double x = (size.width - dotsWidth) / 2;
    for (auto& dot : dots_) {
        dot->setFrame({x, gridHeight + (kStripHeight - kDotSize) / 2, kDotSize, kDotSize});
        x += kDotSize + kDotGap;
    }
}

void EmojiKeyboard::scrollViewDidScroll(ScrollView&) { updateDots(); }

void EmojiKeyboard::updateDots() {
    const std::size_t page = currentPage();
    for (std::size_t i = 0; i < dots_.size(); ++i) dots_[i]->setBackgroundColor(dotColor(i == page));
}

void EmojiKeyboard::emojiKeyTapped(std::size_t index) {
    if (index >= emoji_.size()) return;
    if (auto d = delegate_.lock()) d->emojiKeyboardDidSelectEmoji(*this, emoji_[index]);
}

}  // namespace ui
