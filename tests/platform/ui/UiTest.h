#pragma once
// Fixture of the toolkit tests: manual time, a fresh application and screen (the
// settings' phone with a cutout, portrait), the fixed-width text measurer for exact
// sizes, a test driver, and the recorders of side effects on.
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/ManualTime.h"

namespace uitest {

class UiTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        ui::Application::reset();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        ui::TestDriver::setRecording(true);
    }
    void TearDown() override {
        ui::Application::reset();
        ui::TestDriver::setRecording(false);
        ui::TextMeasurer::install(nullptr);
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
