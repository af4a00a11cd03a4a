#pragma once
// The anti-addiction lock: a dimmed cover with a white card that tells the player the day's
// play time is used up. It has no button; once added it stays and takes the touches of its
// window. Built in code (no nib).
#include <memory>

#include "platform/ui/View.h"

namespace channel {

class VTGameOverView : public ui::View {
public:
    UI_VIEW_CLASS(VTGameOverView, ui::View)
    using ui::View::View;

    static constexpr const char* kTitle = "防沉迷提示";
    static constexpr const char* kMessage =
        "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";

    // A new lock with the main screen's bounds on the top window; null (logged) when there
    // is no window to cover.
    static std::shared_ptr<VTGameOverView> lockTopWindow();

private:
    void didInit();
};

}  // namespace channel
