// The entry-page loader against the dev server: scripts in document order with written
// text parsed at the writing script's place, external scripts holding the parse, failed
// scripts and pages reported to the host, the page-loaded call and the runtime state, and
// pages in other charsets.
#include "runtime/context/page/DomParser.h"
#include "runtime/context/page/PageFixture.h"
#include "runtime/core/foundation/TextEncoding.h"
#include "support/LogCapture.h"

namespace runtimetest {
namespace {

using Calls = std::vector<std::string>;

// Even a page with no scripts goes through the whole load. The recorded calls are the launch for
// its url, then onHtmlLoaded. The runtime is left in Starting, and the host gets exactly one
// event, the starting state.
TEST_F(PageTest, PageWithoutScriptsLaunchesParsesAndReportsStarting) {
    page("plain.html", "<!DOCTYPE html><html><head><title>t</title></head><body><p>one</p><p>two</p></body></html>");
    load("plain.html");
    EXPECT_EQ(calls(), (Calls{"launch " + url("plain.html"), "onHtmlLoaded"}));
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Starting);
    EXPECT_EQ(events, Calls{"@onState {\"state\":\"starting\"}"});
    // Reading the parsed tree back shows both paragraphs were built, in document order, joined by
    // commas.
    EXPECT_EQ(eval("doc.getElementsByTagName('p').map(function (p) { return p.innerText; }).join()"), "one,two");
}

// The order traces the parse. The head script runs while no p exists yet, so it sees 0. The writer
// finishes its own code before the written script runs. The written script finds w but not b,
// because b is still unparsed. The last script sees a,w,b, so the written text sits right after
// the writer and before the rest of the page.
TEST_F(PageTest, WrittenTextGoesRightAfterTheWritingScriptAndItsScriptsRunNext) {
    // The written closing tag is split as '</scr' + 'ipt>' so the HTML parser does not end the
    // outer script element at that text.
    page("write.html",
         "<html><head><script>record('head sees ' + doc.getElementsByTagName('p').length + ' p');</script></head>\n"
         "<body><p id='a'>a</p>\n"
         "<script>doc.write('<p id=\"w\">w</p><script>record(\"written script sees \" + "
         "doc.getElementById(\"w\").innerText + \", b \" + doc.getElementById(\"b\"))</scr' + 'ipt>');"
         " record('writer done');</script>\n"
         "<p id='b'>b</p>\n"
         "<script>record('order ' + doc.getElementsByTagName('p').map(function (p) {"
         " return p.getAttribute('id'); }).join());</script>\n"
         "</body></html>");
    load("write.html");
    // "b undefined": getElementById gives undefined for an id not yet in the tree, and string
    // concatenation shows it as the word undefined.
    EXPECT_EQ(calls(), (Calls{"launch " + url("write.html"), "head sees 0 p", "writer done",
                              "written script sees w, b undefined", "order a,w,b", "onHtmlLoaded"}));
}

// The write inserts the canvas at once, so the same script's query already finds one canvas, while
// the div after the script is not parsed yet.
TEST_F(PageTest, QueryAfterWriteFindsTheWrittenElementsBeforeTheRestOfThePage) {
    page("query.html",
         "<body><script>doc.write('<canvas id=\"c\"></canvas>');"
         " record('canvases ' + doc.getElementsByTagName('canvas').length + ', after ' + doc.getElementById('after'));"
         "</script><div id='after'></div>"
         "<script>record(doc.getElementsByTagName('body')[0].childNodes.map(function (n) {"
         " return n.getAttribute('id') || 'script'; }).join());</script></body>");
    load("query.html");
    // The body's children are the writer script, the written canvas, the div, and the reading
    // script itself, which is already in the tree while it runs.
    EXPECT_EQ(calls(), (Calls{"launch " + url("query.html"), "canvases 1, after undefined", "script,c,after,script",
                              "onHtmlLoaded"}));
}

// A written external script is fetched and run before the parser continues. When ext.js runs, the
// writer has finished, but neither the p with id b nor the later script's declaration exists yet.
TEST_F(PageTest, WrittenExternalScriptHoldsTheParseUntilItHasRun) {
    // typeof later is 'undefined' here because the script that declares later has not been parsed;
    // hoisting only reaches within one script.
    page("ext.js", "record('ext ran, b ' + doc.getElementById('b') + ', ready ' + (typeof later));",
         "application/javascript");
    page("hold.html",
         "<body><script>doc.write('<script src=\"ext.js\"></scr' + 'ipt>'); record('writer');</script>"
         "<p id='b'></p><script>var later = 1; record('after ext');</script></body>");
    load("hold.html");
    EXPECT_EQ(calls(),
              (Calls{"launch " + url("hold.html"), "writer", "ext ran, b undefined, ready undefined", "after ext",
                     "onHtmlLoaded"}));
}

// A 404 on an external script is reported to the host as a load error carrying the url and code,
// and the script is skipped. The next script still runs, onHtmlLoaded still comes, and the runtime
// stays in Starting. The error event comes before the state event.
TEST_F(PageTest, FailedExternalScriptIsReportedAndSkipped) {
    page("skip.html", "<body><script src='missing.js'></script><script>record('next ran');</script></body>");
    load("skip.html");
    EXPECT_EQ(calls(), (Calls{"launch " + url("skip.html"), "next ran", "onHtmlLoaded"}));
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Starting);
    // The size is asserted first so the two index reads below stay in range.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "@onError {\"error\":\"load\",\"url\":\"" + url("missing.js") + "\",\"code\":\"404\"}");
    EXPECT_EQ(events[1], "@onState {\"state\":\"starting\"}");
}

// No page is set up under nothing.html, so the server answers 404 for the entry page itself. The
// runtime goes to LoadFailed and neither launch nor onHtmlLoaded is called. An ERROR log line
// names the url and the code, and the only host event is the load error, with no starting state
// after it.
TEST_F(PageTest, PageAnsweredWith404FailsTheRuntime) {
    testsupport::LogCapture log;
    load("nothing.html");
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::LoadFailed);
    EXPECT_EQ(calls(), Calls{});  // neither launch nor onHtmlLoaded
    EXPECT_TRUE(log.contains("ERROR", "Downloading " + url("nothing.html") + " FAILED. errorCode: 404"));
    EXPECT_EQ(events, Calls{"@onError {\"error\":\"load\",\"url\":\"" + url("nothing.html") + "\",\"code\":\"404\"}"});
}

// The same two characters arrive in two encodings. One is named by the charset in the Content-Type
// header; the other is marked only by a UTF-16LE byte-order mark under a plain text/html type. In
// both cases the recorded innerText must equal the UTF-8 bytes in chinese, which holds only if the
// body was converted before parsing.
TEST_F(PageTest, PageInItsCharsetIsConvertedBeforeParsing) {
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // "中文" in UTF-8
    // The @ marks where the non-ASCII text goes; the UTF-16 body is built from the markup before
    // it and after it.
    const std::string markup = "<body><p id='t'>@</p><script>record(doc.getElementById('t').innerText);</script>";
    // The same page in UTF-16 (little-endian) with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Each UTF-16 unit is written low byte first, then high byte, to match the FF FE mark. The
    // markup is ASCII, so every high byte is zero; for example '<' (0x3C) becomes 3C 00.
    for (char16_t unit : nimbo::utf8ToUtf16String(markup.substr(0, markup.find('@')).c_str())) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    utf16 += std::string("\x2D\x4E\x87\x65", 4);  // U+4E2D U+6587
    // The markup after the @ is appended the same way, so the text ends up inside the p element.
    for (char16_t unit : nimbo::utf8ToUtf16String(markup.substr(markup.find('@') + 1).c_str())) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    struct Case {
        const char* name;
        std::string body;
        const char* type;
    } cases[] = {
        {"gbk.html", "<body><p id='t'>\xD6\xD0\xCE\xC4</p><script>record(doc.getElementById('t').innerText);</script>",
         "text/html; charset=GBK"},
        {"utf16.html", utf16, "text/html"},
    };
    // Each case registers and loads its own page in turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page(c.name, c.body, c.type);
        load(c.name);
        // The size is asserted before calls()[1] is read, so a case that records nothing stops
        // cleanly instead of reading out of range.
        ASSERT_EQ(calls().size(), 3u);
        EXPECT_EQ(calls()[1], chinese);
    }
}

// Only JavaScript runs: shader sources, templates and data blocks keep their text for the
// page's scripts, and a source of another type is not even fetched.
TEST_F(PageTest, ScriptsRunInOrderWithEmptyScriptsJavaScriptTypesAndThrowingOnes) {
    page("lib.js", "record('external');", "application/javascript");
    page("data.js", "record('data fetched and run');", "application/javascript");
    page("kinds.html",
         "<head><script></script><script>   </script><script type='text/template'>record('template type');</script>"
         "<script type='x-shader/x-vertex' id='vs'>attribute vec4 p; void main() { gl_Position = p; }</script>"
         "<script type='application/json' src='data.js'></script>"
         "<script language='x-shader/x-fragment'>record('shader language');</script>"
         "<script language='JavaScript'>record('language javascript');</script>"
         "<script>throw new Error('boom');</script><script src='lib.js'></script>"
         "<script type=' Text/JavaScript '>record('typed ' + document.getElementById('vs').textContent);</script>"
         "<script>record('inline after ' + (document.getElementById('vs') instanceof Element));</script></head>");
    load("kinds.html");
    // Empty and whitespace-only scripts record nothing. The template type, the shader type and the
    // shader language are all skipped. language='JavaScript' runs. The throwing script stops only
    // itself, so lib.js still runs. ' Text/JavaScript ' counts as JavaScript despite its spaces
    // and capitals. The shader's text stays readable through textContent, and the element is an
    // Element.
    EXPECT_EQ(calls(), (Calls{"launch " + url("kinds.html"), "language javascript", "external",
                              "typed attribute vec4 p; void main() { gl_Position = p; }", "inline after true",
                              "onHtmlLoaded"}));
    // The application/json script has a src, yet a hit count of 0 shows data.js was never
    // requested, not merely left unrun.
    EXPECT_EQ(server.hitCount("/p/data.js"), 0);
}

// Elements with an id are globals of that name for the scripts after them, unless the page
// or the runtime defined the name; a page's own declaration replaces them.
TEST_F(PageTest, ElementsWithAnIdAreGlobalsForTheScriptsAfterThem) {
    page("ids.js", "record('external ' + (typeof later) + ' ' + later.id);", "application/javascript");
    page("ids.html",
         "<body><canvas id='stage'></canvas><script>record('stage ' + (stage === document.getElementById('stage'))"
         " + ' ' + typeof later);</script><div id='later'></div><script src='ids.js'></script>"
         "<div id='record'></div><div id='mine'></div><script>var mine = 5; record('own ' + typeof record + ' ' + mine);"
         "</script></body>");
    load("ids.html");
    // stage is the canvas, and later is undefined because its div comes after that script. By the
    // time ids.js runs, later is the div, an object whose id reads 'later'. The div with id record
    // does not replace the runtime's record function, and var mine = 5 replaces the element global
    // mine.
    EXPECT_EQ(calls(), (Calls{"launch " + url("ids.html"), "stage true undefined", "external object later",
                              "own function 5", "onHtmlLoaded"}));
}

// Deferred scripts (external ones with defer, and module scripts) run after the page has
// been parsed, in document order, before the page-loaded call: they find the body's
// elements. An inline script's defer means nothing. A module keeps its declarations and
// has no `this`; one only a module loader could run (an import) runs nothing, nor does a
// deferred script whose fetch failed; text a deferred script writes is dropped.
TEST_F(PageTest, DeferredAndModuleScriptsRunAfterTheParseInTheirOrder) {
    page("d1.js", "record('d1 finds x ' + !!doc.getElementById('x'));", "application/javascript");
    page("m.js", "var fromModuleFile = 1; record('module file ' + typeof this);", "application/javascript");
    page("d2.js", "doc.write('<p id=\"w\">w</p>'); record('d2 ' + typeof own + ' ' + typeof fromModuleFile + ' w ' +"
                  " doc.getElementById('w'));", "application/javascript");
    page("defer.html",
         "<html><head><script defer src='d1.js'></script>"
         "<script type='module'>var own = 1; record('inline module ' + typeof this + ' finds x ' +"
         " !!doc.getElementById('x'));</script>"
         "<script type='module' src='m.js'></script>"
         "<script type='module'>import a from './a.js'; record('import ran');</script>"
         "<script defer src='missing.js'></script><script defer src='d2.js'></script>"
         "<script defer>record('inline defer in place');</script>"
         "<script>record('classic in head, x ' + doc.getElementById('x'));</script></head>"
         "<body><p id='x'></p><script>record('body end');</script></body></html>");
    testsupport::LogCapture log;
    load("defer.html");
    // The in-place scripts run first, including the inline script marked defer, which runs before
    // 'classic in head'. The deferred scripts then follow in document order. d1 and the inline
    // module see x, and the module file's this is undefined. The import module and the failed
    // missing.js add nothing. d2's written p never appears, and own and fromModuleFile are
    // undefined, since module declarations stay in their module.
    EXPECT_EQ(calls(), (Calls{"launch " + url("defer.html"), "inline defer in place", "classic in head, x undefined",
                              "body end", "d1 finds x true", "inline module undefined finds x true",
                              "module file undefined", "d2 undefined undefined w undefined", "onHtmlLoaded"}));
    // Counts ERROR lines that begin with the page url followed by the refusal text; find(...) == 0
    // means "starts with". Exactly one such line is expected, for the import module.
    int refused = 0;
    for (const auto& line : log.lines())
        refused += line.level == "ERROR" && line.text.find(url("defer.html") + ": the module script cannot run here: SyntaxError") == 0;
    // log.dump() prints every captured line when the count is off.
    EXPECT_EQ(refused, 1) << log.dump();
}

TEST_F(PageTest, DemonstrationPageLogsItsScriptsInOrder) {
    testsupport::LogCapture log;
    // The page comes from the Entry option, set before the runtime is made and started, instead of
    // going through load().
    nimbo::RuntimeOptions::set("Entry", server.baseUrl() + "/fixtures/order.html");
    runtime = makeRuntime();
    runtime->startScripts();
    // Pumping stops once the state leaves Created, so the parse and its scripts have had their
    // turn.
    ASSERT_TRUE(pumpUntil([&] { return runtime->state() != nimbo::NativeContext::Created; }));
    std::vector<std::string> order;
    // Only JS:INFO lines are kept, which are the page's console output in order; onHtmlLoaded
    // arrives among them too.
    for (const auto& line : log.lines())
        if (line.level == "JS:INFO") order.push_back(line.text);
    EXPECT_EQ(order, (Calls{"1 inline in head", "2 external in head", "3 inline that writes",
                            "4 written external; second paragraph present: false",
                            "5 last inline, after the failed script; paragraphs: first, written, second",
                            "onHtmlLoaded"}));
}

}  // namespace
}  // namespace runtimetest
