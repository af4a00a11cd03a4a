/*
 * Builds the lock in code and places it. didInit lays a translucent black cover holding a centred
 * 300×300 white card with a title and a wrapped red message. lockTopWindow adds a new lock, the
 * size of the main screen, to the top window.
 */
#include "sdk/channel/login/VTGameOverView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/HOBWindowManager.h"

namespace channel {

void VTGameOverView::didInit() {
    setBackgroundColor(ui::Color::black().withAlpha(0.2));

    auto card = ui::make<ui::View>(ui::Rect{0, 0, 300, 300});
    // The card is centred on the cover's bounds as they are when this runs: a 375×667 cover puts
    // its centre at (187.5, 333.5).
    card->setCenter({bounds().size.width / 2, bounds().size.height / 2});
    card->setBackgroundColor(ui::Color::whiteColor());
    card->layer().setCornerRadius(8);
    card->setClipsToBounds(true);
    addSubview(card);

    auto title = ui::make<ui::Label>();
    title->setText(kTitle);
    title->setFont(ui::Font::systemFont(18));
    title->setTextColor(ui::Color::black());
    title->sizeToFit();
    ui::Rect f = title->frame();
    // Centres the fitted title in the 300-wide card: a 90-point-wide title gets x = 150 − 45 =
    // 105, 15 points from the top.
    title->setFrame({150 - f.size.width / 2, 15, f.size.width, f.size.height});
    card->addSubview(title);

    auto message = ui::make<ui::Label>(ui::Rect{25, 100, 250, 100});
    message->setNumberOfLines(0);
    message->setTextAlignment(ui::TextAlignment::Center);
    message->setText(kMessage);
    message->setFont(ui::Font::systemFont(16));
    // A deep red: pure red on the white card reads at 4:1 only.
    message->setTextColor(ui::Color::rgb255(200, 0, 0));
    card->addSubview(message);
}

std::shared_ptr<VTGameOverView> VTGameOverView::lockTopWindow() {
    auto window = HOBWindowManager::topWindow();
    if (!window) {
        // The caller gets null here; OnlineTimeReport's callback ignores the result either way.
        foundation::log(foundation::LogLevel::Error, "channel", "anti-addiction lock: no window to cover");
        return nullptr;
    }
    auto lock = ui::make<VTGameOverView>(ui::Screen::main().bounds());
    window->addSubview(lock);
    return lock;
}

}  // namespace channel
