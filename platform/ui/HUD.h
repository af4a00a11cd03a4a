#pragma once
// The progress and toast HUD: a shared status HUD (loading with or without a status
// text; success, error and info messages that go by themselves), loading overlays on a
// given view, and toasts. Calls are accepted from any thread and carried out on the main
// thread. The recorder keeps every request for tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

// The view of a HUD, a loading overlay or a toast.
class HUDView : public View {
public:
    UI_VIEW_CLASS(HUDView, View)
    // Lines of text a HUD or toast shows at most: a longer text ends with "…", so a
    // message of any length leaves the screen under it usable.
    static constexpr int kMaxTextLines = 6;
    HUDView(std::string kind, std::string text);
    const std::string& kind() const { return kind_; }
    const std::string& text() const { return label_->text(); }
    void setText(const std::string& text);
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void dumpProperties(DumpProperties& out) const override;
    std::string displayText() const override { return text(); }

private:
    std::string kind_;
    std::shared_ptr<Label> label_;
};

class HUD {
public:
    // The shared status HUD, shown on the top window.
    static void show();
    static void showWithStatus(const std::string& status);
    static void showSuccessWithStatus(const std::string& status);
    static void showErrorWithStatus(const std::string& status);
    static void showInfoWithStatus(const std::string& status);
    static void dismiss();
    static void dismissWithDelay(double seconds);
    static bool isVisible();
    // Messages stay at least this long (default 1.5 s), longer for long texts (0.06 s a
    // character plus 0.5 s), at most the maximum (default 5 s).
    static void setMinimumDismissTimeInterval(double seconds);
    static void setMaximumDismissTimeInterval(double seconds);
    static double displayDurationForString(const std::string& text);

    // A loading overlay on a view (covering it, swallowing touches) until hidden.
    static void showLoadingAddedTo(const std::shared_ptr<View>& view, const std::string& text = {});
    // Hides the overlays on the view; false when there was none.
    static bool hideLoadingForView(const std::shared_ptr<View>& view);

    // Tests: hides everything and restores the defaults.
    static void reset();
};

// A short text that fades out by itself: on the given view, or the top window.
class Toast {
public:
    static void show(const std::string& text, const std::shared_ptr<View>& view = nullptr, double duration = 2.0);
};

class HUDRecorder {
public:
    struct Entry {
        std::string kind;  // "loading", "success", "error", "info", "dismiss", "overlay", "overlayHide", "toast"
        std::string text;
        std::string viewClass;  // overlays and toasts: the class of the view they went on
    };
    static HUDRecorder& shared();
    const std::vector<Entry>& entries() const { return entries_; }
    // The text of the last entry of a kind ("" when none).
    std::string lastText(const std::string& kind) const;
    std::size_t count(const std::string& kind) const;
    void clear() { entries_.clear(); }
    // Only while a test has turned recording on (TestDriver::setRecording).
    void record(Entry e) {
        if (recording_) entries_.push_back(std::move(e));
    }
    bool isRecording() const { return recording_; }
    void setRecording(bool on) { recording_ = on; }

private:
    std::vector<Entry> entries_;
    bool recording_ = false;
};

}  // namespace ui
