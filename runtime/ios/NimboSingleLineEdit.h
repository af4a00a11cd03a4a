#pragma once
// NimboSingleLineEdit: the one-line editor laid over a game's text field. Each change of its
// text is cut to the field's maxLength (whole composed characters only) and reported to the
// game as "notify" (1, text); the return key closes it through the text input's hide.
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "runtime/ios/NimboInputEditDelegate.h"

namespace nimbo {

class TextInput;

// The text cut to at most maxLength UTF-16 units without splitting a composed character
// sequence: one that straddles the limit is dropped whole. A negative limit cuts nothing.
std::string truncateToComposedCharacters(const std::string& text, long maxLength);

class NimboSingleLineEdit : public ui::TextField, public ui::TextFieldDelegate, public NimboInputEditDelegate {
public:
    UI_VIEW_CLASS(NimboSingleLineEdit, ui::TextField)
    // Delegate of itself, return key "done", white background.
    static std::shared_ptr<NimboSingleLineEdit> create(nimbo::TextInput* textInput);
    explicit NimboSingleLineEdit(nimbo::TextInput* textInput);
    ~NimboSingleLineEdit() override;

    int maxLength() const { return maxLength_; }
    void setMaxLength(int maxLength) { maxLength_ = maxLength; }

    // NimboInputEditDelegate
    ui::View& editorView() override { return *this; }
    void setInputType(const std::string& inputType) override;
    void startEdit(double x, double y, double width, double height, float textSize, ui::Color textColor, int maxLength,
                   int returnType) override;
    void updateBound(float, float) override {}
    void updateTextColor(ui::Color color) override { setTextColor(color); }
    void updateConfig() override {}
    void setEditText(const std::string& text) override { setText(text); }
    void setEditTextAlignment(ui::TextAlignment alignment) override { setTextAlignment(alignment); }

    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

    void textFieldTextDidChange(const foundation::Notification& notification);

protected:
    // Leaving the tree stops the observation of its own text changes.
    void willMoveToSuperview(ui::View* newSuperview) override;

private:
    void stopObserving();

    nimbo::TextInput* textInput_;
    int maxLength_ = 0;
    foundation::ObserverToken observer_ = 0;
};

}  // namespace nimbo
