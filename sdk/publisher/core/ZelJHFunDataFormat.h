#pragma once
// The publisher core's text, hashing and device helpers: the blank test every reply
// and record field goes through, the game id of the app's configuration, the request
// nonce and the MD5 sign, the device model name and JSON parsing.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/ui/AttributedString.h"

namespace publisher {

class ZelJHFunDataFormat {
public:
    // Blank: absent or a JSON null, empty, exactly "NULL" or "(null)", or nothing but
    // white space and line breaks. A number is read as its text and is never blank.
    static bool isBlankString(const foundation::Value& value);
    static bool isBlankString(std::string_view text);
    static bool isBlankString(const std::string& text) { return isBlankString(std::string_view(text)); }
    static bool isBlankString(const char* text) { return isBlankString(std::string_view(text ? text : "")); }

    // "game_id" of the property list "ZelJHPLIST" in the main bundle, as text; "" when
    // blank.
    static std::string ZelJHGetGameID();

    // The request nonce: five decimal digits, 10000 to 99999, fresh at every call.
    static std::string ZelJHMD5GetRandomStr();
    // Lowercase hex MD5 of the text's UTF-8 bytes.
    static std::string ZelJHMD5WithNSString(std::string_view text);

    // The marketing name of the device's machine identifier ("iPhone12,1" -> "iPhone 11",
    // "x86_64" -> "Simulator"); an identifier the table does not know is returned as is.
    static std::string getCurrentDeviceModel();
    static std::string deviceModelForMachine(const std::string& machine);

    // JSON text into containers; nil for no text or a parse error.
    static foundation::Value dictionaryWithJsonString(std::string_view json);
    static foundation::Value arrayWithJsonString(std::string_view json);

    // True unless the value is a dictionary (an array) with at least one entry.
    static bool isBlankDictionary(const foundation::Value& value);
    static bool isBlankArr(const foundation::Value& value);
    // A screen with a bottom safe area (system 11 or later).
    static bool isBangsScreen();
    // Spaces and every ASCII punctuation character percent-encoded, except "-", ".",
    // "_" and "~".
    static std::string urlEncodeStr(std::string_view text);
    // True when some character takes 3 bytes in UTF-8.
    static bool isHasChineseChar(std::string_view text);
    struct ImageSize {
        double width = 0;
        double height = 0;
    };
    // Pixel size of the image at a URL (http(s), file URL or path); 0 x 0 when it cannot
    // be read. Blocks the calling thread while the image loads.
    static ImageSize getImageSizeWithURL(const std::string& url);
    // The text, left-aligned, line spacing 2, first line indented by 15.
    static ui::AttributedString attContentText(const std::string& text);
    // Seconds since 1970 as decimal text.
    static std::string getNowTimeTimestamp();
    static std::string getDeviceSystemVersion();
    // "arm", "arm64", "x86", "x86_64" or "unkown", from the host's CPU.
    static std::string deviceCPUType();
};

}  // namespace publisher
