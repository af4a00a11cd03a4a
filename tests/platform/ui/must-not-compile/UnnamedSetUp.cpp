// A class with set-up that does not name itself would be left out of the chain.
#include "platform/ui/ViewController.h"

class LoginScreen : public ui::ViewController {
    void didInit() {}
};

auto screen = ui::make<LoginScreen>();
