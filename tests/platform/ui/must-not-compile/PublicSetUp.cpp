// A set-up that subclasses can reach could run twice.
#include "platform/ui/ScrollView.h"

class Pager : public ui::ScrollView {
public:
    UI_VIEW_CLASS(Pager, ui::ScrollView)
    void didInit() {}
};

auto pager = ui::make<Pager>();
