// Reading the scripted sessions nimbo-app plays headless: steps with their arguments, and
// the lines it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScenarioRunner.h"

namespace {

using app::ScenarioRunner;

TEST(ScenarioTest, StepsKeepTheirArgumentsAndLines) {
    std::vector<ScenarioRunner::Step> steps;
    std::string error;
    ASSERT_TRUE(ScenarioRunner::parse("# a comment\n\nwait 用户协议与隐私政策\r\n"
                                      "type VTPwdLoginView > 请输入密码 | a | b\n"
                                      "  tap-at 62,365  \n"
                                      "background\n",
                                      steps, error))
        << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].command, "wait");
    EXPECT_EQ(steps[0].first, "用户协议与隐私政策");
    // Two arguments split at the first bar; the class scope stays in the first.
    EXPECT_EQ(steps[1].first, "VTPwdLoginView > 请输入密码");
    EXPECT_EQ(steps[1].second, "a | b");
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[2].first, "62,365");
    EXPECT_EQ(steps[3].command, "background");
    EXPECT_TRUE(steps[3].first.empty());
}

TEST(ScenarioTest, UnknownStepsAndMissingArgumentsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait x\nclick y\n", "line 2: unknown step \"click\""},
        {"tap\n", "line 1: tap needs an argument"},
        {"shot consent\n", "line 1: shot needs two arguments split by \" | \""},
        {"type | demo01\n", "line 1: type needs two arguments split by \" | \""},
        {"swipe 每日签到\n", "line 1: swipe needs two arguments split by \" | \""},
        {"foreground now\n", "line 1: foreground takes no argument"},
        {"in\n", "line 1: in needs an argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScenarioRunner::Step> steps;
        std::string error;
        EXPECT_FALSE(ScenarioRunner::parse(c.text, steps, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
