#pragma once
// The base of the channel SDK's screens shown in a navigation controller (the login
// window, the pay centre, the WeChat pay page): the SDK's back button on the left of the
// bar, a bold black title or a title with an icon, closing by pop or by dismissing the
// whole stack, and keyboard handling (return ends editing, a touch outside ends it too).
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace channel {

class VTBaseVC : public ui::ViewController, public ui::TextFieldDelegate {
public:
    UI_CONTROLLER_CLASS(VTBaseVC, ui::ViewController)

    // The tag of the title view made by SetBarTitleViewWithTitle.
    static constexpr long kBarTitleViewTag = 10001;

    void viewDidLoad() override;
    // Makes a new title label each time (filled by setTitle afterwards).
    void viewWillAppear(bool animated) override;

    // The back button: a 30 x 25 image button in a clear 70 x 30 item, calling popAction.
    void createLeftItem();
    // An empty view in place of the back button.
    void hiddenLeftBtn();
    void hiddenNavBar(bool hidden);
    // The text in the title label, which becomes the bar's title view. Before the view is
    // about to appear there is no label yet, and the title shows nothing.
    void setTitle(const std::string& title) override;
    // A clear 120 x 30 title view (tag 10001) with a 20 x 20 icon left of the bold title.
    void SetBarTitleViewWithTitle(const std::string& title, const ui::ImagePtr& image);
    // Leaves the screen: hides the back button and the icon title, then dismisses the
    // navigation controller when this is its only screen, else pops it.
    virtual void popAction();

    const std::shared_ptr<ui::Label>& titlelable() const { return titlelable_; }

    // Text fields: a line feed is never typed in, it ends editing instead.
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldBeginEditing(ui::TextField& field) override { return true; }
    // A touch that reaches the screen ends editing in its view.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    std::shared_ptr<ui::Label> titlelable_;
};

}  // namespace channel
