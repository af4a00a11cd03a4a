/*
 * Text and number helpers for the channel SDK. Validation runs through WholeMatch, which compiles
 * an ICU pattern once and requires it to match the whole text. Trimming walks by code points, so
 * surrogate pairs are never split. Money arithmetic uses the Decimal struct: calculateMoney parses
 * both texts, subtracts or multiplies, rounds down and prints the result. The web-page query and
 * createUUID read shared state from ShareVale, Settings and the keychain.
 */
#include "sdk/channel/core/URLEncode.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Utf16.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/VTKeyChain.h"

namespace channel::URLEncode {
namespace {

using foundation::Value;

// A compiled pattern that must match the whole text.
class WholeMatch {
public:
    explicit WholeMatch(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
        // A pattern that fails to compile leaves the pointer null, and every later match returns
        // false instead of throwing.
        if (U_FAILURE(status)) pattern_.reset();
    }
    bool matches(const icu::UnicodeString& text) const {
        if (!pattern_) return false;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(text, status));
        // The first U_SUCCESS check runs before m is used, so a matcher that failed to be created
        // is never dereferenced.
        return U_SUCCESS(status) && m->matches(status) && U_SUCCESS(status);
    }
    bool matches(const std::string& text) const { return matches(icu::UnicodeString::fromUTF8(text)); }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

bool isSpaceOrTab(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isSpaceOrNewline(UChar32 c) {
    // 0x0A to 0x0D are line feed, vertical tab, form feed and carriage return; 0x85 is the
    // next-line control.
    if (isSpaceOrTab(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
    int8_t type = u_charType(c);
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

template <class Pred>
std::string trimmed(const std::string& text, Pred strip) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    int32_t start = 0, end = s.length();
    while (start < end && strip(s.char32At(start))) start = s.moveIndex32(start, 1);
    while (end > start && strip(s.char32At(s.moveIndex32(end, -1)))) end = s.moveIndex32(end, -1);
    std::string out;
    s.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

// A decimal number: mantissa × 10^exponent, or not a number. The mantissa keeps at most 38
// digits, as the platform's decimal numbers do.
struct Decimal {
    using Int = boost::multiprecision::cpp_int;
    // A default Decimal is NaN; parse and the arithmetic set nan to false only when they produce a
    // number.
    bool nan = true;
    Int mantissa;
    int exponent = 0;

    static constexpr int kMaxDigits = 38;
    static constexpr int kMaxExponent = 127;

    // The leading decimal number of the text (white space, sign, digits, a point, an
    // exponent); no digits at all give NaN.
    static Decimal parse(const std::string& text) {
        Decimal d;
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        int digits = 0, dropped = 0;
        bool any = false;
        // Takes one digit. Leading zeros are not stored, but in the fraction they still shift the
        // exponent: "0.05" skips "0", gives exponent -1 for the fractional "0", then mantissa 5
        // with exponent -2.
        auto take = [&](char c, bool fraction) {
            any = true;
            if (digits == 0 && c == '0') {
                if (fraction) --d.exponent;
                return;
            }
            // Past 38 digits, an integer digit raises the exponent by one (through dropped), so
            // the magnitude is kept; a fraction digit is simply cut off.
            if (digits >= kMaxDigits) {
                if (!fraction) ++dropped;
                return;
            }
            d.mantissa = d.mantissa * 10 + (c - '0');
            ++digits;
            if (fraction) --d.exponent;
        };
        // Example "012.50": mantissa 12 from the integer part, then 125 and 1250 from the
        // fraction, with exponent -2.
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) take(text[i], false);
        if (i < text.size() && text[i] == '.')
            for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) take(text[i], true);
        if (!any) return Decimal();
        d.exponent += dropped;
        // An "e" counts only when a character follows it; in "1e", or "1e+" with no digits, the
        // exponent part is ignored and the number stands as parsed.
        if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            std::size_t j = i + 1;
            bool expNegative = false;
            if (text[j] == '+' || text[j] == '-') expNegative = text[j++] == '-';
            long e = 0;
            bool expDigits = false;
            for (; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++j) {
                expDigits = true;
                // Exponent digits stop accumulating once e reaches 100000, which keeps the long
                // from overflowing; checked then turns such an exponent into NaN.
                if (e < 100000) e = e * 10 + (text[j] - '0');
            }
            if (expDigits) d.exponent += static_cast<int>(expNegative ? -e : e);
        }
        if (negative) d.mantissa = -d.mantissa;
        d.nan = false;
        return d.checked();
    }

    // Out of the exponent range: NaN (a zero is always fine).
    Decimal checked() const {
        if (nan || mantissa == 0) {
            Decimal z = *this;
            // A zero's exponent is reset to 0, so "0e999" is 0 and not NaN.
            if (!nan) z.exponent = 0;
            return z;
        }
        // Allowed exponents run from -165 (that is -127 - 38) to 127.
        if (exponent > kMaxExponent || exponent < -kMaxExponent - kMaxDigits) return Decimal();
        return *this;
    }

    static Int pow10(int n) {
        Int p = 1;
        for (int i = 0; i < n; ++i) p *= 10;
        return p;
    }

    Decimal minus(const Decimal& o) const {
        if (nan || o.nan) return Decimal();
        Decimal r;
        r.nan = false;
        r.exponent = std::min(exponent, o.exponent);
        // Both mantissas are scaled to the smaller exponent. For 1.5 - 2, that is (15, -1) minus
        // (2, 0): the exponent is -1 and the mantissa is 15 - 20 = -5, giving -0.5.
        r.mantissa = mantissa * pow10(exponent - r.exponent) - o.mantissa * pow10(o.exponent - r.exponent);
        return r;
    }

    Decimal times(const Decimal& o) const {
        if (nan || o.nan) return Decimal();
        Decimal r;
        r.nan = false;
        r.mantissa = mantissa * o.mantissa;
        r.exponent = exponent + o.exponent;
        return r;
    }

    // Rounded towards negative infinity to `places` decimal places.
    Decimal roundedDown(int places) const {
        // A value already at or above the wanted precision is returned unchanged.
        if (nan || exponent >= -places) return *this;
        Decimal r = *this;
        Int divisor = pow10(-places - exponent);
        Int q = mantissa / divisor;  // truncates towards zero
        // Integer division truncates towards zero, so a negative value with a remainder needs one
        // step down. For -0.005 (mantissa -5, exponent -3) at 2 places: -5 / 10 gives 0, which
        // becomes -1, giving -0.01.
        if (mantissa < 0 && q * divisor != mantissa) q -= 1;
        r.mantissa = q;
        r.exponent = -places;
        return r;
    }

    // The shortest text: no trailing zeros, "." as the separator.
    std::string text() const {
        if (nan) return "NaN";
        if (mantissa == 0) return "0";
        Int m = mantissa;
        int e = exponent;
        // Trailing fractional zeros are removed first: (1250, -2) becomes (125, -1), which prints
        // as "12.5".
        while (e < 0 && m % 10 == 0) {
            m /= 10;
            ++e;
        }
        bool negative = m < 0;
        std::string digits = (negative ? Int(-m) : m).str();
        if (e >= 0) {
            digits.append(static_cast<std::size_t>(e), '0');
        } else {
            auto fraction = static_cast<std::size_t>(-e);
            // A fraction at least as long as the digits gets leading zeros plus one for the
            // integer part: (5, -2) becomes "005" and then "0.05".
            if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
            digits.insert(digits.size() - fraction, ".");
        }
        return negative ? "-" + digits : digits;
    }
};

}  // namespace

std::string md5String(const std::string& text) {
    return foundation::md5Hex(std::string_view(text.c_str()));  // up to a first zero byte
}

std::string stringFromBytes(const std::uint8_t* bytes, long length) {
    if (!bytes || length <= 0) return {};
    return foundation::hexString(bytes, static_cast<std::size_t>(length));
}

std::string URLEncodedString(const std::string& text) {
    // The text is made valid UTF-8 first, so the GB18030 conversion is not fed broken sequences.
    std::string utf8 = foundation::utf16::toValidUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    // This first call only measures the output: with no buffer it reports the needed size and a
    // buffer-overflow status. The status is therefore reset before the real conversion.
    int32_t needed = ucnv_convert("GB18030", "UTF-8", nullptr, 0, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    std::string gb(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_convert("GB18030", "UTF-8", gb.data(), needed, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return {};
    // Unlike a URL component's encoder, this escape takes "~" too.
    return foundation::percentEncodeKeeping(gb, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_';
    });
}

bool isEmptyOrWhitespace(const std::string& text) { return trimmedWhitespaceString(text).empty(); }

std::string trimmedWhitespaceString(const std::string& text) { return trimmed(text, isSpaceOrTab); }

std::string trimmedWhitespaceAndNewlineString(const std::string& text) { return trimmed(text, isSpaceOrNewline); }

bool isTelephone(const std::string& text) {
    // Function-local statics compile the patterns once, on first use. The text is accepted when
    // any one of the five patterns matches.
    static const WholeMatch patterns[] = {
        WholeMatch(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        WholeMatch(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
        WholeMatch(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
        WholeMatch(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
        WholeMatch(R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)"),
    };
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    for (const WholeMatch& p : patterns)
        if (p.matches(s)) return true;
    return false;
}

bool isEmail(const std::string& text) {
    static const WholeMatch pattern(
        R"((?:[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-z0-9!#$%\&'*+/=?\^_`{|}~-]+)*)"
        R"(|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*"))"
        R"(@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)"
        R"(|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\]))");
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    return pattern.matches(s.toLower(icu::Locale::getRoot()));
}

bool isWeakPswd(const std::string& text) {
    static const WholeMatch pattern(R"(^(?=.*\d.*)(?=.*[a-zA-Z].*).{6,20}$)");
    return pattern.matches(text);
}

bool isURL(const std::string& text) {
    static const WholeMatch pattern(R"([a-zA-z]+://[^\s]*)");
    return pattern.matches(text);
}

bool isSignWithUserName(const std::string& text, const Value& userName, const Value& appkey, const Value& sinceTime) {
    // Each value is written by its description, so the digest matches only when those descriptions
    // equal the texts that were signed.
    return text == md5String("username=" + userName.description() + "&appkey=" + appkey.description() +
                             "&logintime=" + sinceTime.description());
}

std::string getBundlePath() {
    foundation::Bundle main = foundation::Bundle::mainBundle();
    // The image path and bundle helpers both decide by whether "RIVID.bundle" exists in the main
    // bundle, and they look it up again on every call.
    std::string path = main.pathForResource("RIVID", "bundle");
    return path.empty() ? main.bundlePath() : path;
}

foundation::Bundle getSdkBundle() { return foundation::Bundle(getBundlePath()); }

std::string getImagePath(const std::string& name) {
    if (foundation::Bundle::mainBundle().pathForResource("RIVID", "bundle").empty()) return name;
    return "RIVID.bundle/" + name;
}

std::string getWebViewURLArgument() {
    auto share = ShareVale::sharedInstance();
    char seconds[32];
    // The seconds are formatted once, so the sign and the logintime parameter always carry the
    // same value.
    std::snprintf(seconds, sizeof seconds, "%.0f", foundation::Clock::current().wallTime());
    std::string userName = share->userName().description();
    std::string appKey = foundation::Settings::shared().string("channel.webPageAppKey");
    // The app key comes from the settings entry "channel.webPageAppKey"; an empty entry is still
    // signed as it stands.
    std::string sign = md5String("username=" + userName + "&appkey=" + appKey + "&logintime=" + seconds);
    std::string gameId = foundation::percentEncode(share->gameID().description());
    // Values are escaped so that none can add or change a parameter; the sign stays over
    // the raw user name.
    return "?gid=" + gameId + "&gameid=" + gameId + "&sid=" + foundation::percentEncode(share->sid().description()) +
           "&username=" + foundation::percentEncode(userName) + "&logintime=" + seconds + "&sign=" + sign +
           "&device=ios";
}

std::string getOrderNumber() {
    char millis[40];
    // "%.f" rounds to whole milliseconds and prints no exponent; for example, 1700000000.1234
    // seconds gives "1700000000123".
    std::snprintf(millis, sizeof millis, "%.f", foundation::Clock::current().wallTime() * 1000);
    // r falls in 0 to 9999 and is written without padding, so the order number's length varies: 7
    // adds one digit and 1234 adds four.
    std::uint32_t r = (foundation::random32() + 1000u) % 10000u;  // wraps modulo 2^32 first
    return millis + std::to_string(r);
}

bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    // Only the character set is checked, not how many points appear or where.
    return text.find_first_not_of("0123456789.") == std::string::npos;
}

std::string getNowTimeTimestamp() {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%0.f", foundation::Clock::current().wallTime());
    return seconds;
}

double getHeightWithText(const std::string& text, double width, double fontSize) {
    ui::Font font = ui::Font::systemFont(fontSize > 0 ? fontSize : 13);
    // A width of zero or less is passed to the measurement as 0, and an empty text is measured as
    // "无", so the height is never that of nothing.
    ui::Size size = ui::measureText(text.empty() ? "无" : text, font, width > 0 ? width : 0);
    return std::ceil(size.height);
}

ui::AttributedString getPriceAttribute(const std::string& text, const ui::Font& font) {
    ui::AttributedString out(text);
    // An empty text gets no attribute, so a zero-length text never receives a one-character range.
    if (out.length() > 0) {
        ui::TextAttributes first;
        first.font = font;
        out.addAttributes(0, 1, first);
    }
    return out;
}

std::string calculateMoney(const std::string& money, const std::string& money1, const std::string& way) {
    Decimal a = Decimal::parse(money), b = Decimal::parse(money1);
    if (way == "-") return a.minus(b).roundedDown(2).text();
    if (way == "*") return a.times(b).roundedDown(2).text();
    // Any way other than "-" or "*" gives the text "(null)", not "NaN".
    return "(null)";
}

std::string createUUID() {
    Value stored = VTKeyChain::load(kUUIDKey);
    // A stored value that is not a string, or is an empty string, counts as missing: a new UUID is
    // made and overwrites it.
    if (stored.isString() && !stored.asString().empty()) return stored.asString();
    std::string uuid = foundation::uuidString();
    VTKeyChain::save(kUUIDKey, Value(uuid));
    return uuid;
}

}  // namespace channel::URLEncode
