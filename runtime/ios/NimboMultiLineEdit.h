#pragma once
// NimboMultiLineEdit: the multi-line editor laid over a game's text area. It reports its whole
// text on every change ("notify" (1, text), no length limit) and keeps the last line in view.
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextView.h"
#include "runtime/ios/NimboInputEditDelegate.h"

namespace nimbo {

class TextInput;

class NimboMultiLineEdit : public ui::TextView, public ui::TextViewDelegate, public NimboInputEditDelegate {
public:
    UI_VIEW_CLASS(NimboMultiLineEdit, ui::TextView)
    // Delegate of itself, left aligned; the width is the root view's.
    static std::shared_ptr<NimboMultiLineEdit> create(double width, nimbo::TextInput* textInput);
    NimboMultiLineEdit(double width, nimbo::TextInput* textInput);

    float textSize() const { return textSize_; }
    ui::Color textColor1() const { return textColor1_; }

    // NimboInputEditDelegate
    ui::View& editorView() override { return *this; }
    void setInputType(const std::string& inputType) override;
    void startEdit(double x, double y, double width, double height, float textSize, ui::Color textColor, int maxLength,
                   int returnType) override;
    void updateBound(float y, float height) override;
    void updateTextColor(ui::Color color) override;
    void updateConfig() override;
    void setEditText(const std::string& text) override { setText(text); }
    void setEditTextAlignment(ui::TextAlignment alignment) override { setTextAlignment(alignment); }

    // ui::TextViewDelegate
    void textViewDidChange(ui::TextView& view) override;

private:
    void scrollToLastLine();
    void updateAttributes();

    nimbo::TextInput* textInput_;
    ui::TextAttributes attributes_;
    bool attributesSet_ = false;
    float textSize_ = 0;
    ui::Color textColor1_ = ui::Color::black();
};

}  // namespace nimbo
