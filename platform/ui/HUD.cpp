#include "platform/ui/HUD.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

struct HUDState {
    std::shared_ptr<HUDView> view;
    foundation::TimerId dismissTimer = 0;
    double minimum = 1.5;
    double maximum = 5.0;
};

HUDState& state() {
    static HUDState s;
    return s;
}

// Runs on the main thread: at once when called there, else on the main queue.
void onMain(std::function<void()> task) {
    if (foundation::RunLoop::main().isCurrentThread()) task();
    else foundation::RunLoop::main().post(std::move(task));
}

void cancelDismissTimer() {
    HUDState& s = state();
    if (s.dismissTimer) foundation::RunLoop::main().cancelTimer(s.dismissTimer);
    s.dismissTimer = 0;
}

void removeHUD() {
    HUDState& s = state();
    cancelDismissTimer();
    if (s.view) s.view->removeFromSuperview();
    s.view.reset();
}

// What of the host's bounds lies within its safe area: a message keeps clear of the
// cutout at a side in landscape and of the home indicator.
Rect safePart(const View& host) {
    const Rect b = host.bounds();
    const EdgeInsets safe = host.safeAreaInsets();
    return {b.minX() + safe.left, b.minY() + safe.top, std::max(0.0, b.size.width - safe.left - safe.right),
            std::max(0.0, b.size.height - safe.top - safe.bottom)};
}

void showHUD(const std::string& kind, const std::string& text, bool autoDismiss) {
    HUDRecorder::shared().record({kind, text, {}});
    HUDState& s = state();
    cancelDismissTimer();
    auto host = Application::shared().topWindow();
    if (!s.view || s.view->kind() != kind) {
        if (s.view) s.view->removeFromSuperview();
        s.view = make<HUDView>(kind, text);
    }
    s.view->setText(text);
    if (host) {
        host->addSubview(s.view);
        host->bringSubviewToFront(s.view.get());
        const Rect b = safePart(*host);
        Size size = s.view->sizeThatFits({b.size.width - 80, 0});
        s.view->setFrame({b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height});
    }
    if (autoDismiss) {
        double d = HUD::displayDurationForString(text);
        s.dismissTimer = foundation::RunLoop::main().addTimer(foundation::Clock::current().now() + d, 0, [] {
            state().dismissTimer = 0;
            removeHUD();
        });
    }
}

}  // namespace

HUDView::HUDView(std::string kind, std::string text) : kind_(std::move(kind)) {
    setBackgroundColor(Color::black().withAlpha(0.8));
    layer().setCornerRadius(kind_ == "toast" ? 5 : 14);
    setClipsToBounds(true);
    label_ = make<Label>();
    label_->setTextColor(Color::whiteColor());
    label_->setFont(Font::systemFont(kind_ == "toast" ? 14 : 15));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(kMaxTextLines);
    label_->setInternalSubview(true);
    label_->setText(text);
    addSubview(label_);
}

void HUDView::setText(const std::string& text) {
    label_->setText(text);
    setNeedsLayout();
}

void HUDView::layoutSubviews() {
    Rect b = bounds();
    label_->setFrame(b.insetBy(12, 12));
}

Size HUDView::sizeThatFits(Size size) const {
    Size t = label_->sizeThatFits({size.width > 24 ? size.width - 24 : 0, 0});
    double w = t.width + 24, h = t.height + 24;
    if (kind_ != "toast") {
        w = std::max(w, 100.0);
        h = std::max(h, 100.0);
    }
    return {w, h};
}

void HUDView::dumpProperties(DumpProperties& out) const {
    out.add("kind", kind_);
    out.add("text", text());
}

// ---- HUD

double HUD::displayDurationForString(const std::string& text) {
    double d = 0.5 + 0.06 * static_cast<double>(foundation::utf16::length(text));
    return std::clamp(d, state().minimum, std::max(state().minimum, state().maximum));
}

void HUD::show() {
    onMain([] { showHUD("loading", "", false); });
}
void HUD::showWithStatus(const std::string& status) {
    onMain([status] { showHUD("loading", status, false); });
}
void HUD::showSuccessWithStatus(const std::string& status) {
    onMain([status] { showHUD("success", status, true); });
}
void HUD::showErrorWithStatus(const std::string& status) {
    onMain([status] { showHUD("error", status, true); });
}
void HUD::showInfoWithStatus(const std::string& status) {
    onMain([status] { showHUD("info", status, true); });
}

void HUD::dismiss() {
    onMain([] {
        HUDRecorder::shared().record({"dismiss", "", {}});
        removeHUD();
    });
}

void HUD::dismissWithDelay(double seconds) {
    onMain([seconds] {
        cancelDismissTimer();
        if (!state().view) return;
        state().dismissTimer =
            foundation::RunLoop::main().addTimer(foundation::Clock::current().now() + seconds, 0, [] {
                state().dismissTimer = 0;
                HUDRecorder::shared().record({"dismiss", "", {}});
                removeHUD();
            });
    });
}

bool HUD::isVisible() { return state().view && state().view->superview(); }

void HUD::setMinimumDismissTimeInterval(double seconds) { state().minimum = seconds; }
void HUD::setMaximumDismissTimeInterval(double seconds) { state().maximum = seconds; }

void HUD::showLoadingAddedTo(const std::shared_ptr<View>& view, const std::string& text) {
    std::weak_ptr<View> weak = view;
    onMain([weak, text] {
        auto v = weak.lock();
        if (!v) return;
        HUDRecorder::shared().record({"overlay", text, v->className()});
        auto overlay = make<HUDView>("overlay", text);
        overlay->setBackgroundColor(Color::clear());
        overlay->setFrame(v->bounds());
        v->addSubview(overlay);
    });
}

bool HUD::hideLoadingForView(const std::shared_ptr<View>& view) {
    if (!view) return false;
    if (!foundation::RunLoop::main().isCurrentThread()) {
        std::weak_ptr<View> weak = view;
        foundation::RunLoop::main().post([weak] {
            if (auto v = weak.lock()) hideLoadingForView(v);
        });
        return true;
    }
    bool found = false;
    for (auto& s : std::vector<ViewPtr>(view->subviews())) {
        auto* h = dynamic_cast<HUDView*>(s.get());
        if (h && h->kind() == "overlay") {
            s->removeFromSuperview();
            found = true;
        }
    }
    if (found) HUDRecorder::shared().record({"overlayHide", "", view->className()});
    return found;
}

void HUD::reset() {
    removeHUD();
    state().minimum = 1.5;
    state().maximum = 5.0;
    HUDRecorder::shared().clear();
}

// ---- toast

void Toast::show(const std::string& text, const std::shared_ptr<View>& view, double duration) {
    std::weak_ptr<View> weak = view;
    bool hasView = view != nullptr;
    onMain([weak, hasView, text, duration] {
        std::shared_ptr<View> host = hasView ? weak.lock() : Application::shared().topWindow();
        HUDRecorder::shared().record({"toast", text, host ? host->className() : std::string()});
        if (!host || text.empty()) return;
        auto toast = make<HUDView>("toast", text);
        const Rect b = safePart(*host);
        Size size = toast->sizeThatFits({b.size.width - 40, 0});
        toast->setFrame({b.midX() - size.width / 2,
                         b.minY() + std::max(0.0, (b.size.height - size.height) * 2 / 3), size.width,
                         size.height});
        host->addSubview(toast);
        std::weak_ptr<View> weakToast = toast;
        View::animate(0.3, duration, AnimationOptionAllowUserInteraction,
                      [toast] { toast->setAlpha(0); },
                      [weakToast](bool) {
                          if (auto t = weakToast.lock()) t->removeFromSuperview();
                      });
    });
}

// ---- recorder

HUDRecorder& HUDRecorder::shared() {
    static HUDRecorder r;
    return r;
}

std::string HUDRecorder::lastText(const std::string& kind) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->kind == kind) return it->text;
    return {};
}

std::size_t HUDRecorder::count(const std::string& kind) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.kind == kind; }));
}

}  // namespace ui
