// The built-in scripts: the packed stream's layout, the XML parser script on its own, and
// which scripts each runtime mode runs.
#include <JavaScriptCore/JavaScript.h>

#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/page/BuiltinScripts.h"

namespace runtimetest {
namespace {

using nimbo::BuiltinScripts;

// Evaluates the source and returns its result as a string. If the script throws, the exception's
// text is returned instead, so a failing script shows its error in the comparison.
std::string evalText(JSGlobalContextRef ctx, const std::string& source) {
    JSStringRef script = JSStringCreateWithUTF8CString(source.c_str());
    JSValueRef exception = nullptr;
    JSValueRef value = JSEvaluateScript(ctx, script, nullptr, nullptr, 0, &exception);
    JSStringRelease(script);
    if (exception) value = exception;
    return nimbo::ScriptValue::toStdString(ctx, value);
}

// The stream inflates to exactly the recorded size and splits at NUL bytes into three scripts,
// each naming its own file. source() returns the same text by URL and an empty string for a URL it
// does not know.
TEST(BuiltinScriptsBlob, InflatesToThreeNulTerminatedScriptsInOrder) {
    std::string text;
    ASSERT_TRUE(BuiltinScripts::inflateBlob(BuiltinScripts::kBlob, text));
    ASSERT_EQ(text.size(), BuiltinScripts::kBlob.inflatedSize);
    EXPECT_LT(BuiltinScripts::kBlob.size, text.size());  // really compressed
    // A zlib (RFC 1950) header: deflate with a 32 KiB window, check bits valid.
    ASSERT_GE(BuiltinScripts::kBlob.size, 2u);
    EXPECT_EQ(BuiltinScripts::kBlob.data[0], 0x78);
    EXPECT_EQ((BuiltinScripts::kBlob.data[0] * 256 + BuiltinScripts::kBlob.data[1]) % 31, 0);

    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each script must end in a NUL byte; a trailing script without one stops the loop with a
    // failure.
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        ASSERT_NE(end, std::string::npos) << "the last script has no NUL byte";
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(parts[0].find("NXMLParser.js"), std::string::npos);
    EXPECT_NE(parts[0].find("[xmldom error]"), std::string::npos);
    EXPECT_NE(parts[1].find("WAGame.js"), std::string::npos);
    EXPECT_NE(parts[2].find("WebGame.js"), std::string::npos);

    // inflate() fills the table that source() reads, so it must run before any lookup.
    ASSERT_TRUE(BuiltinScripts::inflate());
    EXPECT_EQ(BuiltinScripts::source("nimbo://native/NXMLParser.js"), parts[0]);
    EXPECT_EQ(BuiltinScripts::source("nimbo://native/WAGame.js"), parts[1]);
    EXPECT_EQ(BuiltinScripts::source("nimbo://native/WebGame.js"), parts[2]);
    EXPECT_EQ(BuiltinScripts::source("nimbo://native/Other.js"), "");
}

// A stream cut to half its length is refused and leaves the output empty.
TEST(BuiltinScriptsBlob, DamagedStreamIsRefused) {
    std::string text;
    std::vector<unsigned char> bytes(BuiltinScripts::kBlob.data, BuiltinScripts::kBlob.data + BuiltinScripts::kBlob.size);
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(BuiltinScripts::inflateBlob({bytes.data(), bytes.size(), BuiltinScripts::kBlob.inflatedSize}, text));
    EXPECT_TRUE(text.empty());
    // A stream whose inflated size differs from the recorded one is refused too.
    EXPECT_FALSE(BuiltinScripts::inflateBlob(
        {BuiltinScripts::kBlob.data, BuiltinScripts::kBlob.size, BuiltinScripts::kBlob.inflatedSize - 1}, text));
}

// The parser's DOM classes stay its own: the page's globals are the page environment's.
TEST(BuiltinScriptsBlob, XmlParserScriptDefinesOnlyTheParserAndSerializer) {
    ASSERT_TRUE(BuiltinScripts::inflate());
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    EXPECT_EQ(evalText(ctx, BuiltinScripts::source(BuiltinScripts::kXmlParserUrl) + "\n'ran'"), "ran");
    // Only DOMParser and XMLSerializer become globals; the DOM classes and require stay undefined
    // in the context.
    EXPECT_EQ(evalText(ctx, "[typeof DOMParser, typeof XMLSerializer, typeof DOMImplementation, typeof Node, "
                            "typeof Element, typeof NodeList, typeof DOMException, typeof DocumentType, typeof require].join()"),
              "function,function,undefined,undefined,undefined,undefined,undefined,undefined,undefined");
    // A worked parse: attribute w reads "3", there are two b elements, the first child's text is
    // "x", and serializing the document gives back the input unchanged, including the self-closing
    // <b/>.
    EXPECT_EQ(evalText(ctx, "var doc = new DOMParser().parseFromString('<ui w=\"3\"><b>x</b><b/></ui>', 'text/xml');"
                            "[doc.documentElement.getAttribute('w'), doc.getElementsByTagName('b').length,"
                            " doc.documentElement.firstChild.textContent, doc.documentElement.nodeType === 1,"
                            " new XMLSerializer().serializeToString(doc)].join('|')"),
              "3|2|x|true|<ui w=\"3\"><b>x</b><b/></ui>");
    JSGlobalContextRelease(ctx);
}

struct ModeCase {
    const char* mode;
    const char* expected;  // typeof DOMParser, window, wx
};

// Mode 0 has the page globals without wx, mode 1 has only wx, and mode 2 has both.
TEST_F(RuntimeTest, EachModeRunsItsBuiltinScripts) {
    const ModeCase cases[] = {
        {"0", "function,object,undefined"},
        {"1", "undefined,undefined,object"},
        {"2", "function,object,object"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        nimbo::RuntimeOptions::clear();
        nimbo::RuntimeOptions::set("runtime.mode", c.mode);
        nimbo::NativeContext* runtime = makeRuntime();
        runtime->startScripts();
        // The records are cleared after startScripts so that anything it records is left out of
        // the comparison.
        calls().clear();
        run(runtime, "record([typeof DOMParser, typeof window, typeof wx].join());");
        EXPECT_EQ(calls(), std::vector<std::string>{c.expected});
        runtime->stop(false);
    }
}

}  // namespace
}  // namespace runtimetest
