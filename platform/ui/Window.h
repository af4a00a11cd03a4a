#pragma once
// A window: the top of a view tree, placed in screen coordinates. Windows are listed by
// the application (weakly: a window nobody keeps goes away) in level order; one of them
// is the key window.
#include <memory>

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;

// Window levels.
constexpr double WindowLevelNormal = 0;
constexpr double WindowLevelStatusBar = 1000;
constexpr double WindowLevelAlert = 2000;

class Window : public View {
public:
    UI_VIEW_CLASS(Window, View)
    // A hidden window with the given frame (the screen's bounds by default).
    explicit Window(const Rect& frame = Screen::main().bounds());
    ~Window() override;

    bool isWindow() const override { return true; }

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    void setHidden(bool hidden) override;

    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level);

    // Safe-area insets of the screen that fall inside this window.
    EdgeInsets windowSafeAreaInsets() const;

    // The controller whose view fills the window; it appears when the window is shown.
    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void layoutSubviews() override;

    // A window has no next responder (touches nobody handles end here).
    View* nextResponder() const override { return nullptr; }

private:
    void didInit();
    void rootAppears();
    double windowLevel_ = WindowLevelNormal;
    std::shared_ptr<ViewController> rootViewController_;
};

}  // namespace ui
