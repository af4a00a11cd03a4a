#pragma once
// Fixture of the toolkit tests: manual time, a fresh application and screen (a phone
// with a cutout, portrait), and a test driver.
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/ManualTime.h"

namespace uitest {

class UiTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        ui::Application::reset();
    }
    void TearDown() override {
        ui::Application::reset();
        ManualTimeTest::TearDown();
    }
    // A visible key window over the whole screen.
    std::shared_ptr<ui::Window> makeWindow() {
        auto w = ui::make<ui::Window>();
        w->setBackgroundColor(ui::Color::whiteColor());
        w->makeKeyAndVisible();
        return w;
    }
    ui::TestDriver driver;
};

}  // namespace uitest
