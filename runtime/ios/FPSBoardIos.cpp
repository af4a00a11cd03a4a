/*
 * Runs the developer overlay: a rate label, a version label and a log label stacked on the
 * superview and sized from its height. One board lives in g_board, and the static entry points act
 * on it and do nothing without one, except that update raises the game-started event regardless.
 * Log lines are shown as a prefix of logArray_ that fits below the labels, and they expire by a
 * counter of whole seconds.
 */
#include "runtime/ios/FPSBoardIos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "runtime/context/NativeContext.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/graphics/gl/GLCalls.h"

namespace nimbo {

namespace {

// The one board the static calls act on; replacing or resetting it runs the destructor, which
// takes its labels off the view.
std::unique_ptr<FPSBoardIos> g_board;
// Set when the first presented frame is seen and cleared only by resetGameStartedForTesting, so
// the event is raised once per process.
bool g_gameStarted = false;

const ui::Color kWhite = ui::Color::rgba(1, 1, 1, 1);
const ui::Color kYellow = ui::Color::rgba(1, 1, 0, 1);
const ui::Color kOrange = ui::Color::rgba(1, 0.5, 0, 1);
const ui::Color kRed = ui::Color::rgba(1, 0, 0, 1);
const ui::Color kLabelBackground = ui::Color::rgba(1, 0, 0, 0.25);
const ui::Color kNativeRenderBackground = ui::Color::rgba(0, 1, 0, 0.25);

std::string format(const char* pattern, int value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

// ---- FPSLogItem

ui::Color FPSLogItem::colorForType(int type) {
    if (type == 1) return kYellow;
    if (type == 2) return kRed;
    return kWhite;
}

FPSLogItem::FPSLogItem(const std::string& log, int type, long long stamp, int textSize)
    : logText(log), timeStamp(stamp) {
    ui::TextAttributes colour;
    colour.foregroundColor = colorForType(type);
    logText.addAttributes(0, logText.length(), colour);
    ui::Size size = logText.boundingSize(ui::Screen::main().bounds().size.width, ui::Font::systemFont(textSize));
    width = size.width;
    height = size.height;
}

// ---- FPSLog

FPSLog::FPSLog(const std::shared_ptr<ui::View>& superView, double textSize, int offset, int time)
    : logTime_(time), textSize_(textSize) {
    x_ = 0;
    y_ = offset;
    // The log may grow down to the superview's bottom edge and no further.
    maxHeight_ = superView->frame().size.height - offset;
    label_ = ui::make<ui::Label>(ui::Rect(x_, y_, 0, 0));
    label_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label_->setFont(ui::Font::systemFont(textSize));
    label_->setAttributedText(labelText_);
    superView->addSubview(label_);
}

void FPSLog::sendLog(const std::string& text, int type) {
    // Stamped with the current second count, so it expires duration_ whole seconds of updates
    // later.
    addLog(std::make_unique<FPSLogItem>(text, type, timeStamp_, static_cast<int>(textSize_)));
}

void FPSLog::show(const FPSLogItem& item) {
    ++displayCount_;
    labelText_.append(item.logText);
    height_ += item.height;
    width_ = std::max(width_, item.width);
}

void FPSLog::applyLabel() {
    label_->setAttributedText(labelText_);
    label_->setFrame(ui::Rect(x_, y_, width_, height_));
}

void FPSLog::addLog(std::unique_ptr<FPSLogItem> item) {
    // The reference stays valid after the move because the vector takes the pointer, not the item
    // it points to.
    const FPSLogItem& line = *item;
    logArray_.push_back(std::move(item));
    // Shown at once when there is room and no older line waits; otherwise it waits.
    if (static_cast<int>(logArray_.size()) - 1 == displayCount_ && height_ + line.height <= maxHeight_) {
        show(line);
        applyLabel();
    }
}

void FPSLog::update(double dt) {
    // Each call adds at most one second and dt_ is under 1 before it, so a call ticks at most
    // once: steps of 0.4 give 0.4, 0.8, then 1.2, which ticks and leaves 0.2.
    dt_ += std::min(dt, 1.0);
    if (dt_ < 1) return;
    dt_ -= 1;
    ++timeStamp_;
    if (logArray_.empty()) return;

    bool changed = false;
    // Expire the lines that have lived their time, oldest first.
    while (!logArray_.empty() && timeStamp_ - logArray_.front()->timeStamp >= duration_) {
        // Shown lines are a prefix of logArray_, so the front line is shown whenever any line is,
        // and its height leaves the total.
        if (displayCount_ > 0) {
            --displayCount_;
            height_ -= logArray_.front()->height;
        }
        logArray_.erase(logArray_.begin());
        changed = true;
    }
    if (changed) {
        // The shown text without the expired lines: the shown lines' texts again.
        labelText_ = ui::AttributedString();
        for (int i = 0; i < displayCount_; ++i) labelText_.append(logArray_[static_cast<std::size_t>(i)]->logText);
    }
    // Fill the room with waiting lines; a line that does not fit ends the update, and the
    // label keeps its previous text and frame until a later one.
    while (displayCount_ < static_cast<int>(logArray_.size())) {
        const FPSLogItem& next = *logArray_[static_cast<std::size_t>(displayCount_)];
        if (height_ + next.height > maxHeight_) return;
        show(next);
        changed = true;
    }
    if (!changed) return;
    // Recomputed over the shown lines because an expired line may have been the widest.
    width_ = 0;
    for (int i = 0; i < displayCount_; ++i) width_ = std::max(width_, logArray_[static_cast<std::size_t>(i)]->width);
    applyLabel();
}

// ---- FPSBoardIos

FPSBoardIos::FPSBoardIos(const std::shared_ptr<ui::View>& superView) : superView_(superView) {
    int h = static_cast<int>(superView->bounds().size.height);
    int unit = 15;
    double width = 150;
    textSize_ = 12;
    // Short views scale everything from a thirtieth of the height: h 420 gives unit 14, text 10.5
    // and width 140; taller views keep 15, 12 and 150.
    if (h <= 449) {
        unit = h / 30;
        textSize_ = unit * 0.75;
        width = unit * 10;
    }
    ui::Font font = ui::Font::systemFont(textSize_);

    // Two units tall at the top; the version label takes the next unit and the log starts at three
    // units.
    fpsLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, width, 2 * unit));
    fpsLabel_->setText("FPS: 0\nDraw: 0");
    fpsLabel_->setTextColor(kWhite);
    fpsLabel_->setFont(font);
    fpsLabel_->setBackgroundColor(kLabelBackground);
    fpsLabel_->setNumberOfLines(2);
    superView->addSubview(fpsLabel_);

    versionLabel_ = ui::make<ui::Label>(ui::Rect(0, 2 * unit, width, unit));
    versionLabel_->setTextColor(kWhite);
    versionLabel_->setFont(font);
    versionLabel_->setBackgroundColor(kLabelBackground);
    versionLabel_->setNumberOfLines(1);
    char version[256];
    // With a framework version option the line shows both versions; otherwise it shows the runtime
    // version and build id.
    if (const char* framework = RuntimeOptions::get("nimbo.frameworkVersion"))
        std::snprintf(version, sizeof version, "[%s][%s]", kVersion, framework);
    else
        std::snprintf(version, sizeof version, "[%s.%s%s]", kVersion, kBuildId, "");
    versionLabel_->setText(version);
    superView->addSubview(versionLabel_);

    int logTime = 30;
    // Parsed in base 10, so text that is not a number gives 0; FPSLog only stores it.
    if (const char* option = RuntimeOptions::get("fps.logTime")) logTime = static_cast<int>(std::strtol(option, nullptr, 10));
    fpsLog_ = std::make_unique<FPSLog>(superView, textSize_, 3 * unit, logTime);
}

FPSBoardIos::~FPSBoardIos() {
    fpsLabel_->removeFromSuperview();
    versionLabel_->removeFromSuperview();
    if (fpsLog_) fpsLog_->label()->removeFromSuperview();
}

void FPSBoardIos::initWithEnabled(bool enabled, const std::shared_ptr<ui::View>& superView) {
    if (!enabled || !superView) return;
    // The old board leaves the view before the new one adds its labels; a disabled call or a null
    // view keeps the current board.
    g_board.reset();
    g_board = std::make_unique<FPSBoardIos>(superView);
}

void FPSBoardIos::destroy() { g_board.reset(); }

FPSBoardIos* FPSBoardIos::instance() { return g_board.get(); }

void FPSBoardIos::resetGameStartedForTesting() { g_gameStarted = false; }

void FPSBoardIos::update(NativeContext* runtime) {
    if (!runtime) return;
    // Without debug the native rate is -1, which updateFPS leaves out of the text.
    int native = runtime->debug ? static_cast<int>(runtime->tickCounter.fps()) : -1;
    int js = static_cast<int>(runtime->presentCounter.fps());
    if (!g_gameStarted && js > 0) {
        g_gameStarted = true;
        // Raised with the native rate as text, "-1" without debug, and before the board check so
        // it fires with no board shown.
        runtime->raiseHostEvent(ExternalInterface::kGameStarted, format("%d", native));
    }
    if (!g_board) return;
    g_board->updateFPS(native, js, lastFrameDrawCalls);
    if (g_board->fpsLog_) g_board->fpsLog_->update(runtime->frameDelta);
}

void FPSBoardIos::updateFPS(int native, int js, int drawCalls) {
    // Unchanged numbers leave the label untouched, so most frames cost no text update.
    if (native == nativeFPS_ && js == jsFPS_ && drawCalls == drawcall_) return;
    std::string text = "FPS: ";
    if (native >= 0) text += format("%d / ", native);
    char rest[64];
    std::snprintf(rest, sizeof rest, "%d\nDraw: %d", js, drawCalls);
    text += rest;
    fpsLabel_->setText(text);
    // Native 60 gives white; native 50 with js 40 gives yellow; native 50 with js 50, or native -1
    // with js 30, gives orange.
    if (native >= 58)
        fpsLabel_->setTextColor(kWhite);
    else if (js < native)
        fpsLabel_->setTextColor(kYellow);
    else
        fpsLabel_->setTextColor(kOrange);
    nativeFPS_ = native;
    jsFPS_ = js;
    drawcall_ = drawCalls;
}

void FPSBoardIos::setBackgroundColor(ui::Color color) {
    fpsLabel_->setBackgroundColor(color);
    versionLabel_->setBackgroundColor(color);
}

void FPSBoardIos::onNativeRenderInitialized() {
    if (g_board) g_board->setBackgroundColor(kNativeRenderBackground);
}

void FPSBoardIos::sendFpsLog(const std::string& text, int type) {
    if (g_board && g_board->fpsLog_) g_board->fpsLog_->sendLog(text, type);
}

void fpsBoardUpdate(NativeContext* runtime) { FPSBoardIos::update(runtime); }

void fpsBoardNativeRenderInitialized() { FPSBoardIos::onNativeRenderInitialized(); }

void fpsBoardSendLog(const char* text, int type) {
    if (!text) return;
    // The line break ends each entry's line in the multi-line label; a null text adds nothing.
    FPSBoardIos::sendFpsLog(std::string(text) + "\n", type);
}

}  // namespace nimbo
