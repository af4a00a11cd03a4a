// A view made without ui::make would skip its set-up.
#include "platform/ui/ScrollView.h"

auto view = std::make_shared<ui::ScrollView>();
