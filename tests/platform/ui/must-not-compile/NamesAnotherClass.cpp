// A controller that names another class as itself would be left out of the chain.
#include "platform/ui/ViewController.h"

class Other : public ui::ViewController {};

class LoginScreen : public ui::ViewController {
public:
    UI_CONTROLLER_CLASS(Other, ui::ViewController)
};
