#pragma once
// NimboInputEditDelegate: what the input box asks of its two editors (the single-line text
// field and the multi-line text view), besides their view.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {
class View;
}

namespace nimbo {

class NimboInputEditDelegate {
public:
    virtual ~NimboInputEditDelegate() = default;
    // The editor as a view of the tree.
    virtual ui::View& editorView() = 0;

    // "password" (secure entry, single-line only), "tel" (decimal keypad), else the default
    // keyboard.
    virtual void setInputType(const std::string& inputType) = 0;
    virtual void startEdit(double x, double y, double width, double height, float textSize, ui::Color textColor,
                           int maxLength, int returnType) = 0;
    virtual void updateBound(float y, float height) = 0;
    virtual void updateTextColor(ui::Color color) = 0;
    virtual void updateConfig() = 0;
    virtual void setEditText(const std::string& text) = 0;
    virtual void setEditTextAlignment(ui::TextAlignment alignment) = 0;
};

}  // namespace nimbo
