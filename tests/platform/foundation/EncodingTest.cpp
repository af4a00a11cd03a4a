/*
 * Checks the foundation encoding helpers against fixed vectors and round trips. The tests cover
 * MD5 hex, Base64 in its strict, lenient, forgiving and line-broken forms, data: URL reading,
 * seeded randomness and UUID form, percent encoding under different keep rules, and trimming by
 * byte sets. Only the random test touches shared state: it installs a seeded source and installs
 * nullptr when it is done.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Base64.h"
#include "platform/foundation/DataUrl.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/Trim.h"

namespace base64 = foundation::base64;

TEST(Md5, Rfc1321Vectors) {
    struct Row {
        std::string input;
        const char* hex;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Without a second argument the digest is written in lowercase hex.
    for (const auto& r : rows) EXPECT_EQ(foundation::md5Hex(r.input), r.hex) << r.input;
    // Passing true gives the same digest in uppercase hex.
    EXPECT_EQ(foundation::md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
    // Bytes after a zero byte count too.
    EXPECT_NE(foundation::md5Hex(std::string("a\0b", 3)), foundation::md5Hex("a"));
}

TEST(Base64, Rfc4648Vectors) {
    struct Row {
        const char* plain;
        const char* encoded;
    } rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // Each vector checks encode, strict decode and lenient decode, and inputs of 1 to 6 bytes
    // cover two padding characters, one and none.
    for (const auto& r : rows) {
        EXPECT_EQ(base64::encode(r.plain), r.encoded);
        EXPECT_EQ(base64::decode(r.encoded), std::optional<std::string>(r.plain));
        EXPECT_EQ(base64::decodeIgnoringUnknown(r.encoded), r.plain);
    }
    std::string bytes;
    // All 256 byte values round trip, so neither the zero byte nor bytes above 127 are lost.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(base64::decode(base64::encode(bytes)), std::optional<std::string>(bytes));
}

TEST(Base64, StrictAndLenientDecoding) {
    // Strict decoding refuses a length that is not a multiple of 4, line breaks, '=' before data,
    // a padding-only group, blanks, and characters outside the standard alphabet such as '_'.
    for (const char* bad : {"Zm9", "Zm9v\r\nYg==", "Zm=v", "Zg=a", "====", "Zm9v YmFy", "Zm9_"}) {
        EXPECT_FALSE(base64::decode(bad).has_value()) << bad;
    }
    // The lenient decoder skips blanks, CR and LF wherever they appear.
    EXPECT_EQ(base64::decodeIgnoringUnknown(" Zm9v\r\nYm Fy "), "foobar");
    EXPECT_EQ(base64::decodeIgnoringUnknown("Zm9vYg"), "foob");  // unpadded last group
    EXPECT_EQ(base64::decodeIgnoringUnknown("Zm9vY"), "foo");     // a lone character gives nothing
}

// The web's forgiving decoding, as atob and data: URLs use it: white space (not a vertical
// tab) dropped, padding only where it makes whole groups, no stray character.
TEST(Base64, ForgivingDecoding) {
    const struct {
        const char* text;
        const char* bytes;  // null: refused
    } cases[] = {{" Zm9v\r\nYm\tFy\f", "foobar"}, {"Zm9vYg", "foob"}, {"Zm9vYg==", "foob"}, {"Zm9vYh==", "foob"},
                 {"", ""},          {"Zm9vY", nullptr},  {"Zm9vYg=", nullptr},   {"Zm9vYg===", nullptr},
                 {"Zg=a", nullptr}, {"Zm\v9v", nullptr}, {"Zm9v!!**", nullptr}, {"====", nullptr}};
    for (const auto& c : cases) {
        // "Zm9vYh==" decodes like "Zm9vYg==" because the two differ only in bits the padding
        // drops. "Zm9vYg=" is 7 characters long, so its single '=' is not taken as padding and the
        // text is refused.
        const std::optional<std::string> got = base64::decodeForgiving(c.text);
        if (!c.bytes)
            EXPECT_FALSE(got.has_value()) << c.text;
        else
            EXPECT_EQ(got, std::optional<std::string>(c.bytes)) << c.text;
    }
}

// data: URLs as a browser reads them: the scheme and the Base64 mark in any case, any media
// type or none, parameters before the mark, %XX escapes, forgiving Base64, blanks around the
// address and a fragment dropped. A "base64" that is not the last parameter, or one a tab
// or an escape parts from its ';', marks nothing. No comma, no scheme or broken Base64 is
// no content at all.
TEST(DataUrl, ReadAsTheWebReadsIt) {
    // "\x01" and "data:" are written as two literals because a hex escape would otherwise go on to
    // swallow the hex digits d and a.
    const struct {
        const char* url;
        const char* type;  // null: no content
        std::string body;
    } cases[] = {
        {"data:image/png;base64,AAEC", "image/png", std::string("\0\1\2", 3)},
        {"DATA:IMAGE/PNG;BASE64,AAEC", "IMAGE/PNG", std::string("\0\1\2", 3)},
        {"data:image/png;charset=utf-8;base64,AAEC", "image/png;charset=utf-8", std::string("\0\1\2", 3)},
        {"data:application/octet-stream;base64,AAEC", "application/octet-stream", std::string("\0\1\2", 3)},
        {"data:;base64,AAEC", "text/plain;charset=US-ASCII", std::string("\0\1\2", 3)},
        {"data:;charset=utf-8,x", "text/plain;charset=utf-8", "x"},
        {"data:image/png; base64 ,AAEC", "image/png", std::string("\0\1\2", 3)},
        {"data:image/png,%89P%4e%47%zz", "image/png", "\x89PNG%zz"},
        {" \t\x01" "data:image/png;base64,AA E\nC#part \n", "image/png", std::string("\0\1\2", 3)},
        {"data:;base64,AA%3D%3d", "text/plain;charset=US-ASCII", std::string(1, '\0')},
        {"data:image/png;base64;charset=utf-8,AAEC", "image/png;base64;charset=utf-8", "AAEC"},
        {"data:image/png;\tbase64,AAEC", "image/png;\tbase64", "AAEC"},
        {"data:image/png%3Bbase64,AAEC", "image/png%3Bbase64", "AAEC"},
        {"data:base64,AAEC", "base64", "AAEC"},
        {"data:image/png;base64,AA!!**EC", nullptr, ""},
        {"data:image/png;base64,AAECA", nullptr, ""},
        {"data:image/png;base64AAEC", nullptr, ""},
        {"image/png;base64,AAEC", nullptr, ""},
        {"blob:data:,x", nullptr, ""},
    };
    // Trace for "data:;base64,AA%3D%3d": the escapes are decoded first, giving "AA==", which
    // forgiving Base64 turns into one zero byte, and the empty media type becomes
    // text/plain;charset=US-ASCII.
    for (const auto& c : cases) {
        const std::optional<foundation::DataUrl> got = foundation::readDataUrl(c.url);
        // A null type marks an address that must give no value at all.
        if (!c.type) {
            EXPECT_FALSE(got.has_value()) << c.url;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.url;
        EXPECT_EQ(got->mediaType, c.type) << c.url;
        EXPECT_EQ(got->body, c.body) << c.url;
    }
}

TEST(Base64, LineBrokenVariant) {
    std::string exact(48, 'x');  // 64 characters: no break at all
    EXPECT_EQ(base64::encodeWithLineBreaks(exact), base64::encode(exact));
    std::string longer(49, 'x');  // 64 characters, CR LF, 4 characters
    std::string broken = base64::encodeWithLineBreaks(longer);
    ASSERT_EQ(broken.size(), 70u);
    EXPECT_EQ(broken.substr(64, 2), "\r\n");
    EXPECT_EQ(broken.substr(0, 64) + broken.substr(66), base64::encode(longer));
    std::string many(200, 'y');
    std::string lines = base64::encodeWithLineBreaks(many, 76);
    // With a line length of 76, 200 bytes make 268 characters; the first break comes after the
    // 76th character, and no line break ends the text.
    EXPECT_EQ(lines.find("\r\n"), 76u);
    EXPECT_NE(lines.substr(lines.size() - 2), "\r\n");
    // Lenient decoding skips the CR LF pairs and gives back the original bytes.
    EXPECT_EQ(base64::decodeIgnoringUnknown(lines), many);
}

TEST(RandomAndUuid, SeededSourceRepeatsAndUuidsHaveTheirForm) {
    // Installing a source seeded with 42 twice makes both random32 and uuidString repeat, so both
    // draw from the installed source.
    foundation::RandomSource::install(std::make_shared<foundation::SeededRandomSource>(42));
    std::uint32_t a = foundation::random32();
    std::string uuidA = foundation::uuidString();
    foundation::RandomSource::install(std::make_shared<foundation::SeededRandomSource>(42));
    EXPECT_EQ(foundation::random32(), a);
    EXPECT_EQ(foundation::uuidString(), uuidA);
    for (int i = 0; i < 1000; ++i) {
        // randomUniform(90000) stays below 90000, so adding 10000 gives a five-digit number from
        // 10000 to 99999.
        std::uint32_t v = foundation::randomUniform(90000) + 10000;
        ASSERT_GE(v, 10000u);
        ASSERT_LE(v, 99999u);
    }
    foundation::RandomSource::install(nullptr);

    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string u = foundation::uuidString();
        ASSERT_EQ(u.size(), 36u);
        for (std::size_t k = 0; k < u.size(); ++k) {
            // Dashes sit at 8, 13, 18 and 23, every other character is an uppercase hex digit, and
            // index 14 holds the version digit 4.
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                ASSERT_EQ(u[k], '-');
            } else {
                ASSERT_TRUE((u[k] >= '0' && u[k] <= '9') || (u[k] >= 'A' && u[k] <= 'F')) << u;
            }
        }
        EXPECT_EQ(u[14], '4');
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(PercentEncoding, EachRuleKeepsItsOwnBytes) {
    // The input holds unreserved characters, every delimiter, '%', quotes, angle brackets, a
    // three-byte UTF-8 character and a zero byte, so each rule's choice shows byte by byte.
    const std::string all = std::string("a Z9-._~!*'();:@&=+$,/?#[]%\"<>") + "\xE4\xB8\xAD" + std::string(1, '\0');
    struct Row {
        const char* rule;
        std::string encoded;
        std::string expected;
    } rows[] = {
        {"component", foundation::percentEncode(all),
         "a%20Z9-._~%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D%25%22%3C%3E%E4%B8%AD%00"},
        // The query keeps its delimiters; the zero byte passes as the query encoder always let it.
        {"query", foundation::percentEncodeQueryAllowed(all),
         std::string("a%20Z9-._~!*'();:@&=+$,/?%23%5B%5D%25%22%3C%3E%E4%B8%AD") + std::string(1, '\0')},
        {"keep nothing", foundation::percentEncodeKeeping("a~\xFF", [](unsigned char) { return false; }),
         "%61%7E%FF"},
        {"keep everything", foundation::percentEncodeKeeping(all, [](unsigned char) { return true; }), all},
    };
    // The component rule keeps only letters, digits and -._~. The query rule also keeps
    // !*'();:@&=+$,/? but escapes '#', '[', ']', '%', quotes and angle brackets.
    for (const auto& r : rows) EXPECT_EQ(r.encoded, r.expected) << r.rule;

    std::string escaped = "x";
    foundation::appendPercentEscape(escaped, 0x0A);
    foundation::appendPercentEscape(escaped, 0xAB);
    // An escape is written as '%' followed by two uppercase hex digits, zero padded, as 0x0A
    // shows.
    EXPECT_EQ(escaped, "x%0A%AB");
    // What the component encoder writes, the decoder reads back to the same bytes.
    EXPECT_EQ(foundation::percentDecode(foundation::percentEncode(all)), all);
}

TEST(Trim, StripsOnlyTheGivenBytesAtBothEnds) {
    struct Row {
        const char* text;
        std::string_view strip;
        const char* expected;
    } rows[] = {
        {"  a b \t\r\n", foundation::kLineSpace, "a b"},
        {"\r\n", foundation::kLineSpace, ""},
        {"", foundation::kLineSpace, ""},
        {"\va\f", foundation::kLineSpace, "\va\f"},
        {"\v a \f", foundation::kAsciiWhitespace, "a"},
        {" x\n", " \t\r", "x\n"},
        {"\xE3\x80\x80x", foundation::kAsciiWhitespace, "\xE3\x80\x80x"},  // an ideographic space stays
    };
    // kLineSpace covers blank, tab, CR and LF but not vertical tab or form feed, which
    // kAsciiWhitespace adds. Trimming works on single bytes, so the three bytes of an ideographic
    // space are left alone.
    for (const auto& r : rows) EXPECT_EQ(foundation::trimmed(r.text, r.strip), r.expected) << r.text;
    // Without a byte set, trimmed still strips the blanks, as " a " shows.
    EXPECT_EQ(foundation::trimmed(" a "), "a");
}
