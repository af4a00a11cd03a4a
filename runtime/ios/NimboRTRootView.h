#pragma once
// NimboRTRootView: the engine's root view handed to the host. It fits a container view into
// the screen's safe area (or over the cutout, when asked), holds the GL view and the host's
// extra views in that container, shifts the container for the keyboard, and carries the FPS
// board and the on-screen console button. Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
class GestureRecognizer;
}

namespace nimbo {

class NativeContext;
class NimboEAGLView;

// The part of the screen the game may use, in screen coordinates, and what the system
// information reports of the screen: its size in points as in portrait (recorded once) and,
// when the cutout is covered, the cutout flag and inset.
struct ScreenAdapter {
    ui::Rect safeRect;
    double portraitWidth = 0;
    double portraitHeight = 0;
    bool sizeRecorded = false;
    int notch = 0;
    double notchInset = 0;
    static constexpr double kNotchWidth = 0;

    // Computes the safe rectangle for the screen and orientation now; with coverNotch the
    // whole screen, with the cutout recorded. True when the rectangle changed.
    bool update(bool coverNotch);
};

class NimboRTRootView : public ui::View {
public:
    UI_VIEW_CLASS(NimboRTRootView, ui::View)

    // The screen's bounds, the container in the safe area with the GL view in it, and the
    // observation of status-bar frame changes.
    NimboRTRootView();
    ~NimboRTRootView() override;

    // Stops observing and ends the GL view's use.
    void destroy();

    void setFrame(const ui::Rect& frame) override;
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override;
    // The status bar's frame changed (a rotation).
    void onOrientationChanged();
    void setNotch(bool useNotch);
    void runLayoutSubViews(bool force);

    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<NimboEAGLView>& getGLView() const { return eglView_; }
    // The runtime whose text input the layout closes (the GL view's runtime).
    NativeContext* runtime() const;

    void addChildView(const std::shared_ptr<ui::View>& view);
    void setFPSBoardEnable(bool enabled);
    // `y` in window coordinates: the container moves up so that its top is at y when y is
    // above its top; otherwise it goes back to its place.
    void offsetForKeyBoard(double y);

    // The console button, made once for the host's console view.
    void jsConsoleCreateButton(const std::shared_ptr<ui::View>& consoleView);
    void jsConsoleMoveButtonToCorner();
    void jsConsoleAction(ui::GestureRecognizer& pan);
    void onJsConsoleButton();

    const ScreenAdapter& adapter() const { return adapter_; }
    const ui::Rect& containerViewFrame() const { return containerViewFrame_; }
    bool useNotch() const { return useNotch_; }
    bool fullScreen() const { return fullScreen_; }
    bool layoutSubviewsCalled() const { return layoutSubviewsCalled_; }
    const std::shared_ptr<ui::View>& jsConsoleView() const { return jsConsoleView_; }
    const std::shared_ptr<ui::Button>& jsConsoleButton() const { return jsConsoleButton_; }
    const std::vector<std::shared_ptr<ui::View>>& views() const { return views_; }

private:
    void didInit();
    ScreenAdapter adapter_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<NimboEAGLView> eglView_;
    std::shared_ptr<ui::View> jsConsoleView_;
    std::shared_ptr<ui::Button> jsConsoleButton_;
    ui::Rect containerViewFrame_;
    std::vector<std::shared_ptr<ui::View>> views_;
    bool useNotch_ = false;
    bool layoutSubviewsCalled_ = false;
    bool frameChanged_ = true;
    bool fullScreen_ = true;
    bool observing_ = false;
};

}  // namespace nimbo
