// A view that names its grandparent as its base would skip its parent's set-up.
#include "platform/ui/TableView.h"

class Scores : public ui::TableView {
public:
    UI_VIEW_CLASS(Scores, ui::ScrollView)
};
