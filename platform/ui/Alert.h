#pragma once
// Alerts: the alert view (title, message, buttons reported to a delegate by index; with
// no buttons it stays for good) and the alert controller (actions with handlers, optional
// text fields). Alerts show in an overlay window above the app's windows; the recorder
// keeps what was shown for tests. An alert is never taller than the screen: a long title
// and message scroll in their text area above the fields and buttons, which always show.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, long index) {}
};

class AlertView : public View {
public:
    UI_VIEW_CLASS(AlertView, View)
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::string cancelButtonTitle = {}, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is no cancel button.
    long cancelButtonIndex() const { return cancelIndex_; }
    bool isVisible() const { return visible_; }

    void show();
    // Removes the alert and tells the delegate about the button.
    void dismissWithClickedButtonIndex(long index);

    void layoutSubviews() override;
    void dumpProperties(DumpProperties& out) const override;

private:
    void rebuild();
    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelIndex_ = -1;
    bool visible_ = false;
    std::shared_ptr<ScrollView> textArea_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

struct AlertAction {
    enum class Style { Default, Cancel, Destructive };
    std::string title;
    Style style = Style::Default;
    std::function<void(const AlertAction&)> handler;
    bool enabled = true;
};

// A text field of an alert: a real text field (taps edit it through the keyboard) with
// the alert's size and look.
class AlertTextField : public TextField {
public:
    UI_VIEW_CLASS(AlertTextField, TextField)
    AlertTextField() : TextField(Rect{0, 0, 238, 28}) {
        setBackgroundColor(Color::whiteColor());
        setBorderStyle(TextBorderStyle::RoundedRect);
        setFont(Font::systemFont(13));
    }
};

class AlertController : public View {
public:
    UI_VIEW_CLASS(AlertController, View)
    enum class Style { Alert, ActionSheet };
    AlertController(std::string title, std::string message, Style style = Style::Alert);
    static std::shared_ptr<AlertController> create(std::string title, std::string message, Style style = Style::Alert);

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const std::string& message() const { return message_; }
    void setMessage(std::string m);
    Style preferredStyle() const { return style_; }
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    void addTextField(const std::function<void(AlertTextField&)>& configure = nullptr);
    const std::vector<std::shared_ptr<AlertTextField>>& textFields() const { return textFields_; }

    void show();
    void dismiss();
    bool isVisible() const { return visible_; }
    // Runs the action as a tap on its button would: the alert goes, then the handler runs.
    // By title: the first action with it; by index: that very action.
    bool triggerAction(const std::string& title);
    bool triggerActionAtIndex(std::size_t index);

    void layoutSubviews() override;
    void dumpProperties(DumpProperties& out) const override;

private:
    void rebuild();
    std::string title_, message_;
    Style style_;
    std::vector<AlertAction> actions_;
    std::vector<std::shared_ptr<AlertTextField>> textFields_;
    std::shared_ptr<ScrollView> textArea_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool visible_ = false;
};

// What alerts were shown, in order, and which are up now.
class AlertRecorder {
public:
    struct Entry {
        std::string kind;  // "alertView" or "alertController"
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    static AlertRecorder& shared();
    const std::vector<Entry>& shown() const { return shown_; }
    // Alerts on screen now, oldest first.
    std::vector<std::shared_ptr<View>> visibleAlerts() const;
    void clear();

    // Only while a test has turned recording on (TestDriver::setRecording); the alerts on
    // screen are always known.
    void record(Entry e) {
        if (recording_) shown_.push_back(std::move(e));
    }
    bool isRecording() const { return recording_; }
    void setRecording(bool on) { recording_ = on; }

private:
    std::vector<Entry> shown_;
    bool recording_ = false;
};

}  // namespace ui
