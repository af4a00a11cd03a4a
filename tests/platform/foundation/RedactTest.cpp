// Masking secrets in log lines: forms, queries and pairs of texts that are no JSON, masked
// as they always were (told against the pattern they were first masked by, over many short
// texts), and lines of tens of thousands of bytes, masked whole without running deep.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "platform/foundation/Redact.h"

namespace {

// The masking of pairs as a pattern states it: what the one pass must still do, for texts
// short enough for a backtracking matcher. A token keeps 4 characters and its length.
std::string patternMaskedValue(const std::string& key, const std::string& value) {
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("token") == std::string::npos) return "***";
    std::size_t characters = 0, prefix = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
        if (characters == 4) prefix = i;
        ++characters;
    }
    if (characters <= 4) return "***(" + std::to_string(characters) + ")";
    return value.substr(0, prefix) + "***(" + std::to_string(characters) + ")";
}

bool patternSecretKey(std::string key) {
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"token", "password", "passwd", "pwd", "sign", "secret", "key", "ticket", "session", "auth",
                             "cookie"})
        if (key.find(word) != std::string::npos) return true;
    return false;
}

std::string patternPairs(const std::string& text, const std::regex& pattern) {
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!patternSecretKey(m[1].str()) || m[3].length() == 0) continue;
        const auto at = static_cast<std::size_t>(m.position(3));
        out.append(text, last, at - last);
        out += patternMaskedValue(m[1].str(), m[3].str());
        last = at + static_cast<std::size_t>(m.length(3));
    }
    if (last == 0) return text;
    out.append(text, last, std::string::npos);
    return out;
}

std::string patternMasked(const std::string& text) {
    static const std::regex pair(R"(([A-Za-z_][A-Za-z0-9_\-]*)(=|"\s*:\s*")([^&"\s,}]*))");
    static const std::regex escaped(R"(([A-Za-z_][A-Za-z0-9_\-]*)(\\"\s*:\s*\\")([^"\\]*))");
    return patternPairs(patternPairs(text, pair), escaped);
}

TEST(Redaction, PairsOfTextsThatAreNoJsonAreMaskedAsThePatternMasksThem) {
    // Pieces of keys, joints, ends of values and other bytes, put together at random:
    // never a "{" or "[" first, so every text goes the way of pairs.
    const std::vector<std::string> pieces = {"token", "Pwd", "sign", "key", "a", "Tk", "_", "-", "9", "=",
                                             "\"",    ":",   " ",    "\t",  "&", ",",  "}", "\\", "x", "令",
                                             "\\\"",  "\":\"", "=\"", "\v"};
    std::mt19937 random(184);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), count(0, 14);
    int masked = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t n = count(random); n > 0; --n) text += pieces[piece(random)];
        const std::string expected = patternMasked(text);
        ASSERT_EQ(foundation::redactSecrets(text), expected) << "[" << text << "]";
        if (expected != text) ++masked;
    }
    EXPECT_GT(masked, 1000) << "the texts hold secrets often enough to tell";
}

// Runs the masking on a thread with a stack of 256 KB: a pass that went a frame deeper a
// byte would not get through a line of tens of thousands of bytes.
std::string maskedOnASmallStack(const std::string& text) {
    struct Job {
        const std::string* in;
        std::string out;
    } job{&text, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attributes,
        [](void* arg) -> void* {
            auto* j = static_cast<Job*>(arg);
            j->out = foundation::redactSecrets(*j->in);
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(made, 0);
    if (made == 0) pthread_join(thread, nullptr);
    return job.out;
}

TEST(Redaction, LongRunsAreMaskedWholeOnASmallStack) {
    const std::string letters(30000, 'a');
    std::string cjk;
    for (int i = 0; i < 10000; ++i) cjk += "名";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {letters, letters},
        {"__openGmShop:" + letters, "__openGmShop:" + letters},
        {"token=" + letters + "&n=1", "token=aaaa***(30000)&n=1"},
        {"sign=" + letters, "sign=***"},
        {letters + "=1&password=x", letters + "=1&password=***"},
        {"\"" + letters + "\" : ", "\"" + letters + "\" : "},
        {"role:" + cjk, "role:" + cjk},
        {"roleToken=" + cjk, "roleToken=名名名名***(10000)"},
        {R"({"name":")" + cjk + R"(","token":"tk-1234567"})", R"({"name":")" + cjk + R"j(","token":"tk-1***(10)"})j"},
        {R"(broken {\"pwd\":\")" + letters + "\\\"", R"(broken {\"pwd\":\"***\")"},
    };
    for (const Case& c : cases) EXPECT_EQ(maskedOnASmallStack(c.in), c.out) << c.in.substr(0, 40);
}

}  // namespace
