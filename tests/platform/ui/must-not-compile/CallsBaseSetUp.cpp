// A subclass that runs its base's set-up itself would run it twice.
#include "platform/ui/ScrollView.h"

class Pager : public ui::ScrollView {
public:
    UI_VIEW_CLASS(Pager, ui::ScrollView)

private:
    void didInit() { ui::ScrollView::didInit(); }
};
