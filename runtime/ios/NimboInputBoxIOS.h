#pragma once
// NimboInputBoxIOS: owns the two editors of the text input, lays the one being edited over the
// game (in the root view's container, frames scaled from the game's canvas coordinates), and
// follows the keyboard: while an editor shows, the player shifts the game up so that the
// editor's bottom stays above the keyboard's top. Main thread only.
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"

namespace ui {
class View;
}

namespace nimbo {

class NimboInputEditDelegate;
class NimboMultiLineEdit;
class NimboSingleLineEdit;
class TextInput;

class NimboInputBoxIOS {
public:
    // Keeps the root view and the text input (not owned), observes the keyboard and makes
    // both editors.
    NimboInputBoxIOS(std::shared_ptr<ui::View> rootView, TextInput* textInput);
    ~NimboInputBoxIOS();
    NimboInputBoxIOS(const NimboInputBoxIOS&) = delete;
    NimboInputBoxIOS& operator=(const NimboInputBoxIOS&) = delete;

    // Closes the shown editor, then opens the single- or multi-line one with the JSON's
    // settings under the id.
    void enterEditing(const std::string& json, int inputId, bool multiLine);
    // Closes the shown editor and tells the game: "notify" (2, id).
    void exitEditing();
    void setTextWithColor(const std::string& text, int color);
    // The JSON's "y" and "height", scaled, for the shown editor.
    void updateBound(const std::string& json);
    // The shown editor's bottom plus 5, 0 when none shows.
    double getInputBoxBottomY() const;
    static ui::TextAlignment TextAlignFromString(const std::string* align);

    void keyboardHandleNotify(const foundation::Notification& notification);

    NimboInputEditDelegate* editing() const { return editing_; }
    int inputId() const { return inputId_; }
    float scaleY() const { return scaleY_; }
    const std::shared_ptr<NimboSingleLineEdit>& singleLineEdit() const { return singleLineEdit_; }
    const std::shared_ptr<NimboMultiLineEdit>& multiLineEdit() const { return multiLineEdit_; }

private:
    std::shared_ptr<NimboSingleLineEdit> singleLineEdit_;
    std::shared_ptr<NimboMultiLineEdit> multiLineEdit_;
    TextInput* textInput_;
    NimboInputEditDelegate* editing_ = nullptr;
    std::shared_ptr<ui::View> rootView_;
    int inputId_ = 0;
    float scaleY_ = 1;
};

}  // namespace nimbo
