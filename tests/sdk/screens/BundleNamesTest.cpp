// Every picture the SDKs and the platform ask the bundle for is there: the names written out
// in the sources, and the names the code builds from a folder and a stem or from a number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"

namespace {

namespace fs = std::filesystem;

class BundleNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Bundle::setMainBundlePath(NIMBO_SOURCE_DIR "/resources");
        ui::Image::setNamedProvider(nullptr);
    }
    void TearDown() override { foundation::Bundle::setMainBundlePath(""); }
};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Picture names written whole in the sources: "X.bundle/..." (not a folder, not a stem
// something is appended to), and in the channel SDK, whose pictures are found by file name in
// its own bundle, every "name.png".
std::set<std::string> namesInSources() {
    static const std::regex whole(R"re("((?:ZelFUNSDK|RIVID|SystemUI)\.bundle/[^"<>]*[^"/<>])"(\s*\+)?)re");
    static const std::regex channelFile(R"re("([A-Za-z0-9_]+\.png)")re");
    std::set<std::string> names;
    for (const char* top : {"sdk", "platform", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(NIMBO_SOURCE_DIR) / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string text = read(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), whole), end; it != end; ++it)
                if (!(*it)[2].matched) names.insert((*it)[1].str());
            if (entry.path().string().find("/sdk/channel/") == std::string::npos) continue;
            for (std::sregex_iterator it(text.begin(), text.end(), channelFile), end; it != end; ++it)
                names.insert("RIVID.bundle/" + (*it)[1].str());
        }
    }
    return names;
}

std::vector<std::string> missing(const std::set<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (!ui::Image::named(name)) out.push_back(name);
    return out;
}

TEST_F(BundleNamesTest, EveryNameWrittenInTheSourcesResolves) {
    const std::set<std::string> names = namesInSources();
    // The scan itself reaches both SDK bundles (a broken pattern would pass with nothing).
    ASSERT_TRUE(names.count("ZelFUNSDK.bundle/gifts/time_btn_normal"));
    ASSERT_TRUE(names.count("RIVID.bundle/vt_noPic.png"));
    for (const std::string& name : missing(names)) ADD_FAILURE() << name << " is not in the bundle";
}

// Names put together at run time: a skin's folder and a stem, a state's number or a level.
TEST_F(BundleNamesTest, EveryNameBuiltAtRunTimeResolves) {
    const std::string gifts = "ZelFUNSDK.bundle/gifts/", portrait = "ZelFUNSDK.bundle/portrait/",
                      mall = "ZelFUNSDK.bundle/mall/";
    std::set<std::string> names;
    for (const std::string& folder : {portrait, mall})
        for (const char* stem : {"btn_lottery_normal", "btn_re_disable"}) names.insert(folder + stem);
    for (const std::string& folder : {gifts, portrait}) {
        for (const char* stem : {"pop_limitbuy_bg", "pop_limitbuytitle_bg", "pop_limitconten_bg", "bg_infiniterecharge",
                                 "bg_luckycard"})
            names.insert(folder + stem);
    }
    names.insert(portrait + "bg_supergifts_dis");
    names.insert(gifts + "bg_superdiscount");
    for (const char* stem : {"coin_gift_disable", "coin_gift_normal", "voucher_gift_disable", "voucher_gift_normal",
                             "voucher_status_disable", "voucher_status_normal", "holiday_leftbg", "holiday_rightbg",
                             "holiday_bg", "holiday_topbg", "holiday_childbg", "bg_luckybag", "holiday_child_title",
                             "holiday_rule_bg"})
        names.insert(gifts + stem);
    // The infinite recharge's countdown shows 6 down to 1.
    for (int left = 1; left <= 6; ++left) names.insert(gifts + "Infinite_start" + std::to_string(left));
    // A comment's like icon by its liked state, its ribbon by its level.
    for (int liked : {0, 1}) names.insert("RIVID.bundle/vt_tab_ping_good" + std::to_string(liked) + ".png");
    for (int level : {1, 2, 3}) names.insert("RIVID.bundle/vt_tab_ping_gold" + std::to_string(level) + ".png");
    for (const std::string& name : missing(names)) ADD_FAILURE() << name << " is not in the bundle";
}

}  // namespace
