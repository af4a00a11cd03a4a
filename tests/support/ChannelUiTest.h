#pragma once
// Fixture of the channel SDK's screen tests: manual time, a fresh application, the
// fixed-width text measurer, the app's resources as the main bundle (for the SDK bundle's
// images), an empty scene registry, and a test driver.
#include <memory>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/ManualTime.h"

namespace testsupport {

class ChannelUiTest : public ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        ui::Application::reset();
        ui::SceneRegistry::shared().clear();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        foundation::Bundle::setMainBundlePath(NIMBO_SOURCE_DIR "/resources");
    }
    void TearDown() override {
        foundation::Bundle::setMainBundlePath("");
        ui::TextMeasurer::install(nullptr);
        ui::SceneRegistry::shared().clear();
        ui::Application::reset();
        ManualTimeTest::TearDown();
    }
    // A visible key window over the whole screen.
    static std::shared_ptr<ui::Window> makeWindow() {
        auto w = ui::make<ui::Window>();
        w->makeKeyAndVisible();
        return w;
    }
    ui::TestDriver driver;
};

}  // namespace testsupport
