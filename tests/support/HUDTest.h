#pragma once
// Test fixture base for code that reports through the HUD: manual time and a clean HUD
// with its recorder, and the error messages shown since the last look.
#include <string>
#include <vector>

#include "platform/ui/HUD.h"
#include "support/ManualTime.h"

namespace testsupport {

class HUDTest : public ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        ui::HUD::reset();
        ui::HUDRecorder::shared().clear();
        ui::HUDRecorder::shared().setRecording(true);
    }
    void TearDown() override {
        ui::HUDRecorder::shared().setRecording(false);
        ui::HUD::reset();
        ManualTimeTest::TearDown();
    }
    // The error messages shown since the last call (the HUD shows on the main thread).
    std::vector<std::string> shownErrors() {
        advance(0);
        std::vector<std::string> out;
        for (const auto& e : ui::HUDRecorder::shared().entries())
            if (e.kind == "error") out.push_back(e.text);
        ui::HUDRecorder::shared().clear();
        return out;
    }
};

}  // namespace testsupport
