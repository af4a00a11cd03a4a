// A cell that names itself as its base would skip the set-up of the cell it derives from.
#include "platform/ui/TableView.h"

class ScoreCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(ScoreCell, ScoreCell)
};
