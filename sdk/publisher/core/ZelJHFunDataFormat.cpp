#include "sdk/publisher/core/ZelJHFunDataFormat.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/device/DeviceFacts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Window.h"

namespace publisher {
namespace {

// White space and line breaks as the platform's character set counts them: the ASCII
// ones, NEL and the Unicode space separators and line or paragraph separators.
bool isWhiteSpaceOrNewline(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Next code point of valid UTF-8 (foundation strings are kept valid); a stray byte
// reads as itself.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (i + extra >= text.size()) extra = 0;  // cut short: the byte alone
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

const std::unordered_map<std::string, std::string>& deviceModelTable() {
    static const std::unordered_map<std::string, std::string> table = [] {
        struct Row {
            const char* name;
            const char* ids[4];
        };
        const Row rows[] = {
            {"iPhone 4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
            {"iPhone 4S", {"iPhone4,1"}},
            {"iPhone 5", {"iPhone5,1", "iPhone5,2"}},
            {"iPhone 5c", {"iPhone5,3", "iPhone5,4"}},
            {"iPhone 5s", {"iPhone6,1", "iPhone6,2"}},
            {"iPhone 6 Plus", {"iPhone7,1"}},
            {"iPhone 6", {"iPhone7,2"}},
            {"iPhone 6s", {"iPhone8,1"}},
            {"iPhone 6s Plus", {"iPhone8,2"}},
            {"iPhone SE", {"iPhone8,4"}},
            {"iPhone 7", {"iPhone9,1"}},
            {"iPhone 7 Plus", {"iPhone9,2"}},
            {"iPhone 7", {"iPhone9,3"}},
            {"iPhone 7 Plus", {"iPhone9,4"}},
            {"iPhone_8", {"iPhone10,1", "iPhone10,4"}},
            {"iPhone_8_Plus", {"iPhone10,2", "iPhone10,5"}},
            {"iPhone X", {"iPhone10,3", "iPhone10,6"}},
            {"iPhone XR", {"iPhone11,8"}},
            {"iPhone XS", {"iPhone11,2"}},
            {"iPhone XS Max", {"iPhone11,6", "iPhone11,4"}},
            {"iPhone 11", {"iPhone12,1"}},
            {"iPhone 11 Pro", {"iPhone12,3"}},
            {"iPhone 11 Pro Max", {"iPhone12,5"}},
            {"iPhone SE2", {"iPhone12,8"}},
            {"iPhone 12 mini", {"iPhone13,1"}},
            {"iPhone 12", {"iPhone13,2"}},
            {"iPhone 12 Pro", {"iPhone13,3"}},
            {"iPhone 12 Pro Max", {"iPhone13,4"}},
            {"iPhone 13 mini", {"iPhone14,4"}},
            {"iPhone 13", {"iPhone14,5"}},
            {"iPhone 13 Pro", {"iPhone14,2"}},
            {"iPhone 13 Pro Max", {"iPhone14,3"}},
            {"iPod Touch (1 Gen)", {"iPod1,1"}},
            {"iPod Touch (2 Gen)", {"iPod2,1"}},
            {"iPod Touch (3 Gen)", {"iPod3,1"}},
            {"iPod Touch (4 Gen)", {"iPod4,1"}},
            {"iPod Touch (5 Gen)", {"iPod5,1"}},
            {"iPad", {"iPad1,1"}},
            {"iPad 3G", {"iPad1,2"}},
            {"iPad 2 (WiFi)", {"iPad2,1"}},
            {"iPad 2 (GSM)", {"iPad2,2"}},
            {"iPad 2 (CDMA)", {"iPad2,3"}},
            {"iPad 2 (32nm)", {"iPad2,4"}},
            {"iPad Mini (WiFi)", {"iPad2,5"}},
            {"iPad Mini (GSM)", {"iPad2,6"}},
            {"iPad Mini (CDMA)", {"iPad2,7"}},
            {"iPad 3 (WiFi)", {"iPad3,1"}},
            {"iPad 3 (CDMA)", {"iPad3,2"}},
            {"iPad 3 (4G)", {"iPad3,3"}},
            {"iPad 4 (WiFi)", {"iPad3,4"}},
            {"iPad 4 (4G)", {"iPad3,5"}},
            {"iPad 4 (CDMA)", {"iPad3,6"}},
            {"iPad Air", {"iPad4,1", "iPad4,2"}},
            {"iPad Mini 2", {"iPad4,4", "iPad4,5", "iPad4,6"}},
            {"iPad Mini 3", {"iPad4,7", "iPad4,8", "iPad4,9"}},
            {"iPad Mini 4", {"iPad5,1", "iPad5,2"}},
            {"iPad Air 2", {"iPad5,3", "iPad5,4"}},
            {"iPad Pro 9.7", {"iPad6,3", "iPad6,4"}},
            {"iPad Pro 12.9", {"iPad6,7", "iPad6,8"}},
            {"iPad 5", {"iPad6,11", "iPad6,12"}},
            {"iPad Pro 12.9 (2 Gen)", {"iPad7,1", "iPad7,2"}},
            {"iPad Pro 10.5", {"iPad7,3", "iPad7,4"}},
            {"iPad 6", {"iPad7,5", "iPad7,6"}},
            {"iPad 7", {"iPad7,11", "iPad7,12"}},
            {"iPad Pro (11-inch) ", {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}},
            {"iPad Pro (12.9-inch) (3 Gen)", {"iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8"}},
            {"iPad Pro (11-inch) (2 Gen)", {"iPad8,9", "iPad8,10"}},
            {"iPad Pro (12.9-inch) (4 Gen)", {"iPad8,11", "iPad8,12"}},
            {"iPad Mini (5 Gen)", {"iPad11,1", "iPad11,2"}},
            {"iPad Air (3 Gen)", {"iPad11,3", "iPad11,4"}},
            {"iPad (8 Gen)", {"iPad11,6", "iPad11,7"}},
            {"iPad Air (4 Gen)", {"iPad13,1", "iPad13,2"}},
            {"iPad Pro (11-inch) (3 Gen)", {"iPad13,4", "iPad13,5", "iPad13,6", "iPad13,7"}},
            {"iPad Pro (12.9-inch) (5 Gen)", {"iPad13,8", "iPad13,9", "iPad13,10", "iPad13,11"}},
            {"iPad Mini (6 Gen)", {"iPad14,1", "iPad14,2"}},
            {"Apple TV 2", {"AppleTV2,1"}},
            {"Apple TV 3", {"AppleTV3,1", "AppleTV3,2"}},
            {"Apple TV 4", {"AppleTV5,3"}},
            {"Simulator", {"i386", "x86_64"}},
        };
        std::unordered_map<std::string, std::string> map;
        for (const Row& row : rows)
            for (const char* id : row.ids)
                if (id) map.emplace(id, row.name);
        return map;
    }();
    return table;
}

}  // namespace

bool ZelJHFunDataFormat::isBlankString(const foundation::Value& value) {
    if (value.isNothing()) return true;
    if (value.isString()) return isBlankString(std::string_view(value.asString()));
    if (value.isNumber()) return false;
    return isBlankString(std::string_view(value.description()));
}

bool ZelJHFunDataFormat::isBlankString(std::string_view text) {
    if (text.empty() || text == "NULL" || text == "(null)") return true;
    for (std::size_t i = 0; i < text.size();)
        if (!isWhiteSpaceOrNewline(nextCodePoint(text, i))) return false;
    return true;
}

std::string ZelJHFunDataFormat::ZelJHGetGameID() {
    foundation::Value plist = foundation::Bundle::mainBundle().propertyListForResource("ZelJHPLIST", "plist");
    const foundation::Value& id = plist["game_id"];
    if (isBlankString(id)) return "";
    return id.description();
}

std::string ZelJHFunDataFormat::ZelJHMD5GetRandomStr() {
    return std::to_string(foundation::random32() % 90000u + 10000u);
}

std::string ZelJHFunDataFormat::ZelJHMD5WithNSString(std::string_view text) { return foundation::md5Hex(text); }

std::string ZelJHFunDataFormat::getCurrentDeviceModel() { return deviceModelForMachine(device::DeviceFacts::machine()); }

std::string ZelJHFunDataFormat::deviceModelForMachine(const std::string& machine) {
    const auto& table = deviceModelTable();
    auto it = table.find(machine);
    return it == table.end() ? machine : it->second;
}

foundation::Value ZelJHFunDataFormat::dictionaryWithJsonString(std::string_view json) {
    if (json.empty()) return {};
    return foundation::Value::fromJSON(json);
}

foundation::Value ZelJHFunDataFormat::arrayWithJsonString(std::string_view json) { return dictionaryWithJsonString(json); }

bool ZelJHFunDataFormat::isBlankDictionary(const foundation::Value& value) {
    return !(value.isDictionary() && value.count() > 0);
}

bool ZelJHFunDataFormat::isBlankArr(const foundation::Value& value) { return !(value.isArray() && value.count() > 0); }

bool ZelJHFunDataFormat::isBangsScreen() {
    if (foundation::Value(getDeviceSystemVersion()).intValue() < 11) return false;
    auto windows = ui::Application::shared().windows();
    return !windows.empty() && windows.front()->safeAreaInsets().bottom > 0;
}

std::string ZelJHFunDataFormat::urlEncodeStr(std::string_view text) {
    // Only ASCII punctuation and the space are escaped; other bytes stand as they are.
    return foundation::percentEncodeKeeping(text, [](unsigned char c) {
        bool punctuation = c < 0x80 && (std::ispunct(c) || c == ' ');
        return !punctuation || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

bool ZelJHFunDataFormat::isHasChineseChar(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = nextCodePoint(text, i);
        if (c >= 0x800 && c <= 0xFFFF) return true;
    }
    return false;
}

ZelJHFunDataFormat::ImageSize ZelJHFunDataFormat::getImageSizeWithURL(const std::string& url) {
    auto properties = ui::ImageSource::propertiesAtURL(url);
    if (!properties) return {};
    return {static_cast<double>(properties->pixelWidth), static_cast<double>(properties->pixelHeight)};
}

ui::AttributedString ZelJHFunDataFormat::attContentText(const std::string& text) {
    ui::ParagraphStyle style;
    style.alignment = ui::TextAlignment::Left;
    style.lineSpacing = 2;
    style.firstLineHeadIndent = 15;
    ui::TextAttributes attributes;
    attributes.paragraphStyle = style;
    return ui::AttributedString(text, attributes);
}

std::string ZelJHFunDataFormat::getNowTimeTimestamp() {
    return std::to_string(static_cast<long long>(std::floor(foundation::Clock::current().wallTime())));
}

std::string ZelJHFunDataFormat::getDeviceSystemVersion() { return device::DeviceFacts::systemVersion(); }

std::string ZelJHFunDataFormat::deviceCPUType() {
#if defined(__aarch64__)
    return "arm64";
#elif defined(__arm__)
    return "arm";
#elif defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "x86";
#else
    return "unkown";
#endif
}

}  // namespace publisher
