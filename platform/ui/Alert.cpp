#include "platform/ui/Alert.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kPanelWidth = 270;
constexpr double kButtonHeight = 44;
// The panel keeps this far from the screen's safe edges.
constexpr double kScreenMargin = 20;
// Lines the title and the message show at most (more end with "…"): what the panel's
// text area can scroll through, whatever the text's length.
constexpr int kMaxTitleLines = 10;
constexpr int kMaxMessageLines = 100;

// The overlay window that holds the alerts on screen: kept while an alert shows.
struct Presenter {
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<View>> alerts;

    void present(const std::shared_ptr<View>& alert) {
        if (!window) {
            window = make<Window>(Screen::main().bounds());
            window->setWindowLevel(WindowLevelAlert);
            window->setOpaque(false);
            window->setBackgroundColor(Color::black().withAlpha(0.4));
        }
        window->setFrame(Screen::main().bounds());
        alerts.push_back(alert);
        window->addSubview(alert);
        window->setHidden(false);
        alert->setNeedsLayout();
    }
    void remove(const View* alert) {
        auto it = std::find_if(alerts.begin(), alerts.end(), [&](const auto& a) { return a.get() == alert; });
        if (it == alerts.end()) return;
        auto keep = *it;
        alerts.erase(it);
        keep->removeFromSuperview();
        if (alerts.empty() && window) {
            window->setHidden(true);
            window.reset();
        }
    }
};

Presenter& presenter() {
    static Presenter p;
    return p;
}

std::shared_ptr<Label> makeLabel(const std::string& text, Font font, int lines) {
    auto l = make<Label>();
    l->setText(text);
    l->setFont(font);
    l->setTextAlignment(TextAlignment::Center);
    l->setNumberOfLines(lines);
    return l;
}

std::shared_ptr<Button> makeButton(const std::string& title, bool bold) {
    auto b = make<Button>(Rect{}, ButtonType::System);
    b->setTitle(title);
    // A blue dark enough to read on the panel's near-white.
    b->setTitleColor(Color::rgb255(0, 100, 214));
    b->titleLabel()->setFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
    return b;
}

// The text area of a panel: a scroll view that moves the panel's scroll bar (a thin bar at
// its right, in the panel's margin) as it scrolls, for a text taller than the area shows.
class AlertTextArea : public ScrollView {
public:
    UI_VIEW_CLASS(AlertTextArea, ScrollView)

    void setScrollBar(std::weak_ptr<View> bar) { bar_ = std::move(bar); }
    // Places the bar beside the area, its length the share of the text that shows and its
    // place the share scrolled past; hidden when the text shows whole.
    void placeScrollBar() {
        auto bar = bar_.lock();
        if (!bar) return;
        const Rect area = frame();
        const double content = contentSize().height;
        const bool scrolls = content > area.size.height + 0.5 && area.size.height > 0;
        bar->setHidden(!scrolls);
        if (!scrolls) return;
        const double length = std::max(kShortestBar, area.size.height * area.size.height / content);
        const double travel = content - area.size.height;
        const double share = std::clamp(contentOffset().y / travel, 0.0, 1.0);
        bar->setFrame({area.maxX() + 4, area.minY() + share * (area.size.height - length), 3, length});
    }

protected:
    void didChangeContentOffset() override { placeScrollBar(); }

private:
    static constexpr double kShortestBar = 20;
    std::weak_ptr<View> bar_;
};

// Empties the panel and gives it its text area (a scroll view) with the title and message
// labels, and the text area's scroll bar.
void startPanel(View& panel, const std::string& title, const std::string& message, std::shared_ptr<ScrollView>& textArea,
                std::shared_ptr<Label>& titleLabel, std::shared_ptr<Label>& messageLabel,
                std::vector<std::shared_ptr<Button>>& buttons) {
    for (auto& s : std::vector<ViewPtr>(panel.subviews())) s->removeFromSuperview();
    buttons.clear();
    auto area = make<AlertTextArea>();
    area->setShowsHorizontalScrollIndicator(false);
    titleLabel = makeLabel(title, Font::boldSystemFont(17), kMaxTitleLines);
    messageLabel = makeLabel(message, Font::systemFont(13), kMaxMessageLines);
    area->addSubview(titleLabel);
    area->addSubview(messageLabel);
    panel.addSubview(area);
    auto bar = make<View>();
    bar->setBackgroundColor(Color::black().withAlpha(0.35));
    bar->layer().setCornerRadius(1.5);
    bar->setHidden(true);
    panel.addSubview(bar);
    area->setScrollBar(bar);
    textArea = area;
}

// Adds one button to the panel; a tap runs onTap (the panel owns the button, so the
// action may refer to the panel).
std::shared_ptr<Button> addPanelButton(View& panel, std::vector<std::shared_ptr<Button>>& buttons,
                                       const std::string& title, bool bold, std::function<void()> onTap) {
    auto b = makeButton(title, bold);
    b->addTarget([onTap = std::move(onTap)](Control&) { onTap(); }, ControlEventTouchUpInside);
    buttons.push_back(b);
    panel.addSubview(b);
    return b;
}

// Lays out title, message, extra views and buttons top to bottom in the panel width;
// returns the panel height. The panel is never taller than the screen's safe area less a
// margin: the text area then gets the height left over and scrolls, so the fields and
// buttons always show. A text area that scrolls ends on a whole line of the message, never
// through one, and its scroll bar shows that more follows.
double stackLayout(View& panel, ScrollView* textArea, Label* title, Label* message, const std::vector<View*>& fields,
                   const std::vector<std::shared_ptr<Button>>& buttons) {
    const double inner = kPanelWidth - 32;
    double textHeight = 0;
    for (Label* l : {title, message}) {
        if (!l || l->text().empty()) continue;
        Size s = l->sizeThatFits({inner, 0});
        l->setFrame({0, textHeight, inner, s.height});
        textHeight += s.height + 4;
    }
    double below = 36 * static_cast<double>(fields.size()) + 16;
    below += buttons.size() == 2 ? kButtonHeight : kButtonHeight * static_cast<double>(buttons.size());
    if (buttons.empty()) below += 4;
    const Rect screen = Screen::main().bounds();
    const EdgeInsets safe = Screen::main().safeAreaInsets();
    const double tallest = screen.size.height - safe.top - safe.bottom - 2 * kScreenMargin;
    const double room = std::max(0.0, tallest - 20 - below);
    double shown = std::min(textHeight, room);
    if (textHeight > room && message && !message->text().empty()) {
        // Whole lines of the message, as many as the room holds below the title: the lines
        // lie in the middle of the message's height, a line height apart.
        const double line = TextMeasurer::current().lineHeight(message->font());
        const Rect m = message->frame();
        const double lines = line > 0 ? std::round(m.size.height / line) : 0;
        const double first = m.minY() + (m.size.height - lines * line) / 2;
        if (line > 0 && room >= first + line) shown = first + std::floor((room - first) / line) * line;
    }
    if (textArea) {
        textArea->setFrame({16, 20, inner, shown});
        textArea->setContentSize({inner, textHeight});
        if (auto* area = dynamic_cast<AlertTextArea*>(textArea)) area->placeScrollBar();
    }
    double y = 20 + shown;
    for (View* f : fields) {
        f->setFrame({16, y + 4, inner, 28});
        y += 36;
    }
    y += 16;
    if (buttons.size() == 2) {
        buttons[0]->setFrame({0, y, kPanelWidth / 2, kButtonHeight});
        buttons[1]->setFrame({kPanelWidth / 2, y, kPanelWidth / 2, kButtonHeight});
        y += kButtonHeight;
    } else {
        for (auto& b : buttons) {
            b->setFrame({0, y, kPanelWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    if (buttons.empty()) y += 4;
    const double top = std::max((screen.size.height - y) / 2, safe.top + kScreenMargin);
    panel.setFrame({(screen.size.width - kPanelWidth) / 2, top, kPanelWidth, y});
    return y;
}

}  // namespace

// ---- alert view

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect{0, 0, kPanelWidth, 100}), title_(std::move(title)), message_(std::move(message)),
      delegate_(std::move(delegate)) {
    setBackgroundColor(Color::white(0.97));
    layer().setCornerRadius(13);
    if (!cancelButtonTitle.empty()) {
        cancelIndex_ = 0;
        buttonTitles_.push_back(cancelButtonTitle);
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(t);
}

long AlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    return static_cast<long>(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[index];
}

void AlertView::rebuild() {
    startPanel(*this, title_, message_, textArea_, titleLabel_, messageLabel_, buttons_);
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto b = addPanelButton(*this, buttons_, buttonTitles_[i], i == cancelIndex_,
                                [this, i] { dismissWithClickedButtonIndex(i); });
        b->setTag(i);
    }
    layoutSubviews();
}

void AlertView::show() {
    if (visible_) return;
    auto self = sharedSelf<AlertView>();
    if (!self) return;
    visible_ = true;
    rebuild();
    AlertRecorder::shared().record({"alertView", title_, message_, buttonTitles_});
    presenter().present(self);
}

void AlertView::dismissWithClickedButtonIndex(long index) {
    auto keep = sharedSelf<AlertView>();
    if (visible_) {
        visible_ = false;
        presenter().remove(this);
    }
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::layoutSubviews() {
    stackLayout(*this, textArea_.get(), titleLabel_.get(), messageLabel_.get(), {}, buttons_);
}

void AlertView::dumpProperties(DumpProperties& out) const {
    out.add("title", title_);
    out.add("message", message_);
}

// ---- alert controller

AlertController::AlertController(std::string title, std::string message, Style style)
    : View(Rect{0, 0, kPanelWidth, 100}), title_(std::move(title)), message_(std::move(message)), style_(style) {
    setBackgroundColor(Color::white(0.97));
    layer().setCornerRadius(13);
}

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message, Style style) {
    return make<AlertController>(std::move(title), std::move(message), style);
}

void AlertController::setTitle(std::string t) {
    title_ = std::move(t);
    if (titleLabel_) titleLabel_->setText(title_);
    setNeedsLayout();
}

void AlertController::setMessage(std::string m) {
    message_ = std::move(m);
    if (messageLabel_) messageLabel_->setText(message_);
    setNeedsLayout();
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
    if (visible_) rebuild();
}

void AlertController::addTextField(const std::function<void(AlertTextField&)>& configure) {
    auto f = make<AlertTextField>();
    if (configure) configure(*f);
    textFields_.push_back(f);
    if (visible_) rebuild();
}

void AlertController::rebuild() {
    startPanel(*this, title_, message_, textArea_, titleLabel_, messageLabel_, buttons_);
    for (auto& f : textFields_) addSubview(f);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const AlertAction& a = actions_[i];
        // Each button runs its own action: two actions may share a title.
        auto b = addPanelButton(*this, buttons_, a.title, a.style == AlertAction::Style::Cancel,
                                [this, i] { triggerActionAtIndex(i); });
        if (a.style == AlertAction::Style::Destructive) b->setTitleColor(Color::rgb255(209, 48, 39));
        b->setEnabled(a.enabled);
    }
    layoutSubviews();
}

void AlertController::show() {
    if (visible_) return;
    auto self = sharedSelf<AlertController>();
    if (!self) return;
    visible_ = true;
    rebuild();
    std::vector<std::string> titles;
    for (auto& a : actions_) titles.push_back(a.title);
    AlertRecorder::shared().record({"alertController", title_, message_, titles});
    presenter().present(self);
}

void AlertController::dismiss() {
    if (!visible_) return;
    visible_ = false;
    presenter().remove(this);
}

bool AlertController::triggerAction(const std::string& title) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const AlertAction& a) { return a.title == title; });
    return it != actions_.end() && triggerActionAtIndex(static_cast<std::size_t>(it - actions_.begin()));
}

bool AlertController::triggerActionAtIndex(std::size_t index) {
    auto keep = sharedSelf<AlertController>();
    if (index >= actions_.size() || !actions_[index].enabled) return false;
    AlertAction action = actions_[index];
    dismiss();
    if (action.handler) action.handler(action);
    return true;
}

void AlertController::layoutSubviews() {
    std::vector<View*> fields;
    for (auto& f : textFields_) fields.push_back(f.get());
    stackLayout(*this, textArea_.get(), titleLabel_.get(), messageLabel_.get(), fields, buttons_);
}

void AlertController::dumpProperties(DumpProperties& out) const {
    out.add("title", title_);
    out.add("message", message_);
}

// ---- recorder

AlertRecorder& AlertRecorder::shared() {
    static AlertRecorder r;
    return r;
}

std::vector<std::shared_ptr<View>> AlertRecorder::visibleAlerts() const { return presenter().alerts; }

void AlertRecorder::clear() {
    shown_.clear();
    Presenter& p = presenter();
    p.alerts.clear();
    p.window.reset();
}

}  // namespace ui
