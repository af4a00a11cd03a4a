#pragma once
// FPSBoardIos: the developer overlay with the frame rates and draw calls, a version line and
// a list of recent log lines (FPSLog) that expire after five seconds of frame time. The host
// switches it on through the root view; whether shown or not, its per-frame update raises
// "@nimboGameStarted" once per process when the game first presents. Native code reaches it
// through fpsBoardUpdate, fpsBoardNativeRenderInitialized and fpsBoardSendLog. Main thread
// only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"

namespace ui {
class Label;
class View;
}  // namespace ui

namespace nimbo {

class NativeContext;

// One log line: its text coloured by type, the list's second counter when it was added, and
// its measured size.
class FPSLogItem {
public:
    FPSLogItem(const std::string& log, int type, long long timeStamp, int textSize);
    // 1 yellow, 2 red, any other white.
    static ui::Color colorForType(int type);

    ui::AttributedString logText;
    long long timeStamp = 0;
    double width = 0;
    double height = 0;
};

class FPSLog {
public:
    // A label at (0, offset) on the superview with the room left below it; `time` is the
    // option "fps.logTime", kept but not used: lines always live five seconds.
    FPSLog(const std::shared_ptr<ui::View>& superView, double textSize, int offset, int time);

    void sendLog(const std::string& text, int type);
    void addLog(std::unique_ptr<FPSLogItem> item);
    // Frame time in seconds (each step capped at one second).
    void update(double dt);

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    std::size_t lineCount() const { return logArray_.size(); }
    int displayCount() const { return displayCount_; }
    long long timeStamp() const { return timeStamp_; }
    const ui::AttributedString& labelText() const { return labelText_; }

private:
    void show(const FPSLogItem& item);
    void applyLabel();

    std::vector<std::unique_ptr<FPSLogItem>> logArray_;
    int displayCount_ = 0;
    long long timeStamp_ = 0;
    double dt_ = 0;
    int duration_ = 5;
    int logTime_ = 30;
    std::shared_ptr<ui::Label> label_;
    ui::AttributedString labelText_;
    int x_ = 0;
    int y_ = 0;
    double width_ = 0;
    double height_ = 0;
    double maxHeight_ = 0;
    double textSize_ = 12;
};

class FPSBoardIos {
public:
    static constexpr const char* kVersion = "1.1.1";
    static constexpr const char* kBuildId = "108e5cfb";

    // With YES a new board on the view replaces the current one; NO does nothing.
    static void initWithEnabled(bool enabled, const std::shared_ptr<ui::View>& superView);
    // Removes both labels and drops the board.
    static void destroy();
    // The board shown now, or null.
    static FPSBoardIos* instance();
    // The frame's update: "@nimboGameStarted" once, then the board's texts.
    static void update(NativeContext* runtime);
    // The native renderer started: both labels turn translucent green.
    static void onNativeRenderInitialized();
    static void sendFpsLog(const std::string& text, int type);
    // Tests: "@nimboGameStarted" may be raised again.
    static void resetGameStartedForTesting();

    explicit FPSBoardIos(const std::shared_ptr<ui::View>& superView);
    ~FPSBoardIos();

    void updateFPS(int native, int js, int drawCalls);
    void setBackgroundColor(ui::Color color);

    const std::shared_ptr<ui::Label>& fpsLabel() const { return fpsLabel_; }
    const std::shared_ptr<ui::Label>& versionLabel() const { return versionLabel_; }
    FPSLog* fpsLog() const { return fpsLog_.get(); }
    double textSize() const { return textSize_; }

private:
    std::unique_ptr<FPSLog> fpsLog_;
    std::shared_ptr<ui::Label> versionLabel_;
    std::shared_ptr<ui::Label> fpsLabel_;
    std::weak_ptr<ui::View> superView_;
    int nativeFPS_ = 0;
    int jsFPS_ = 0;
    int drawcall_ = 0;
    double textSize_ = 12;
};

// The entry points of native code.
void fpsBoardUpdate(NativeContext* runtime);
void fpsBoardNativeRenderInitialized();
// Adds the text, followed by a line break, to the board's log (nothing without a board).
void fpsBoardSendLog(const char* text, int type);

}  // namespace nimbo
