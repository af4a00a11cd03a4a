#pragma once
// Text helpers of the channel SDK: digests, escaping, validators, bundle paths, the
// web-page argument, order numbers, money arithmetic and the device UUID.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

namespace channel::URLEncode {

// Lower-case hex MD5 of the text's UTF-8 bytes (up to a first zero byte).
std::string md5String(const std::string& text);
// Lower-case hex of the bytes; "" when the length is 0 or less.
std::string stringFromBytes(const std::uint8_t* bytes, long length);
// The text in GB 18030, every byte but letters, digits, "-", "." and "_" percent-escaped.
std::string URLEncodedString(const std::string& text);

// Spaces (any space separator) and tabs only, or empty.
bool isEmptyOrWhitespace(const std::string& text);
// Without leading and trailing spaces and tabs.
std::string trimmedWhitespaceString(const std::string& text);
// Without leading and trailing white space and line breaks.
std::string trimmedWhitespaceAndNewlineString(const std::string& text);

// Whole-text pattern checks.
bool isTelephone(const std::string& text);
bool isEmail(const std::string& text);
// 6 to 20 characters with at least one digit and one ASCII letter.
bool isWeakPswd(const std::string& text);
// Letters (the range "A-z" included), "://", then no white space.
bool isURL(const std::string& text);
// Whether the text is the MD5 of "username=<u>&appkey=<k>&logintime=<t>" (each as "%@").
bool isSignWithUserName(const std::string& text, const foundation::Value& userName, const foundation::Value& appkey,
                        const foundation::Value& sinceTime);

// "RIVID.bundle/<name>" when the SDK bundle exists, else the name: what the image lookup takes.
std::string getImagePath(const std::string& name);
// The SDK bundle's path when it exists, else the main bundle's.
std::string getBundlePath();
foundation::Bundle getSdkBundle();

// The signed query of the server's web pages:
// "?gid=..&gameid=..&sid=..&username=..&logintime=..&sign=..&device=ios", values
// percent-encoded, the sign over the raw user name.
std::string getWebViewURLArgument();
// Milliseconds since 1970 followed by a random number of 1 to 4 digits.
std::string getOrderNumber();
// True when the text is not empty and every character is one of "0123456789.".
bool isNumber(const std::string& text);
// Whole seconds since 1970, rounded.
std::string getNowTimeTimestamp();
// Height of the text wrapped at the width in the system font of the size (13 when 0 or
// less), rounded up; an empty text is measured as "无".
double getHeightWithText(const std::string& text, double width, double fontSize);
// The text with its first character alone in the font.
ui::AttributedString getPriceAttribute(const std::string& text, const ui::Font& font);
// Decimal arithmetic on two decimal texts: way "-" subtracts, "*" multiplies; the result is
// rounded down to 2 decimal places and written in its shortest form ("95", "-0.01").
// Another way gives "(null)"; a text that is no number gives "NaN".
std::string calculateMoney(const std::string& money, const std::string& money1, const std::string& way);
// The device UUID kept in the keychain, made and saved on first use.
std::string createUUID();

// The keychain key of the device UUID.
inline constexpr const char* kUUIDKey = "rav.ovovever.uve.veva";

}  // namespace channel::URLEncode
