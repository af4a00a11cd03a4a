// A view on the stack would skip its set-up.
#include "platform/ui/View.h"

void f() { ui::View view; }
