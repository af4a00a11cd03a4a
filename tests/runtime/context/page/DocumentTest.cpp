// The page's document as scripts see it: the queries in document order, the node classes
// and their properties, tree edits (cycles refused), attribute edits, created elements,
// and node objects kept after the document's teardown. The loader's hold for the built-in
// scripts is driven through a recording page host.
#include <memory>

#include "runtime/context/page/DomDocument.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/context/page/PageFixture.h"
#include "runtime/context/page/PageHost.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/script/ScriptLoadCallback.h"
#include "support/LogCapture.h"

// Lets the node-lifetime test force a full collection of the script heap at once, on the runtime's
// own JSContextRef.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

namespace runtimetest {
namespace {

// The page mixes tag cases, an id that starts with '#', a class with a literal dot, unknown tags,
// a line break and a comment. The tests expect eight children of body, so neither the line break
// nor the comment counts as a child.
const char* const kDomPage =
    "<html><head><meta name='viewport' content='width=1'></head><body>"
    "<div id='outer' class='box'><p id='inner' class='a b'>text<span id='deep'>s</span></p></div>\n"
    "<div id='a1' class='a'></div><div id='ab' class='a.b' name='n'></div>"
    "<canvas id='c1'></canvas><CANVAS id='c2'></CANVAS><div id='#hash'></div>"
    "<foo id='f'></foo><bar id='g'></bar><!-- comment --></body></html>";

// Each test starts with kDomPage loaded. It also has three script helpers: ids joins the id
// attributes of a node list, byId wraps getElementById, and body is the document's one body
// element.
class DocumentTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page("dom.html", kDomPage);
        load("dom.html");
        // These helpers rely on `doc`, which load defines, so they must run after load.
        run(runtime, "function ids(list) { return list.map(function (n) { return n.getAttribute('id'); }).join(); }"
                     "var byId = function (id) { return doc.getElementById(id); };"
                     "var body = doc.getElementsByTagName('body')[0];");
        // Clearing here leaves only the records the test's own scripts make.
        calls().clear();
    }
};

// The expression is evaluated as String(expression), so expected values are the script's string
// forms, such as "undefined", "null" or "true,false".
struct Case {
    const char* expression;
    const char* expected;
};

TEST_F(DocumentTest, QueriesAndPropertiesAnswerInDocumentOrder) {
    // The bounding-rect case expects exactly these sizes: outer reports width 320 and height 480
    // at the origin.
    nimbo::CanvasLayout::setViewSize(320, 480);
    // The cases pin the document's own rules. A tag name that is no known tag finds the unknown
    // elements foo and bar. A class selector compares the whole class attribute, so inner ('a b')
    // does not match 'a'. contains is true only for a direct child. Getting a missing element by
    // id gives undefined, and a missing attribute gives null.
    const Case cases[] = {
        {"doc.getElementsByTagName('CANVAS').length", "2"},
        {"doc.getElementsByTagName('html').length", "0"},
        {"ids(doc.getElementsByTagName('no-such-tag'))", "f,g"},
        {"ids(doc.getElementsByTagName('div'))", "outer,a1,ab,#hash"},
        {"ids(doc.getElementsByClassName('a'))", "a1"},
        {"ids(doc.querySelectorAll('.a.b'))", "ab"},
        {"ids(doc.querySelectorAll('.a'))", "a1"},
        {"ids(doc.querySelectorAll('div'))", "outer,a1,ab,#hash"},
        {"ids(doc.querySelectorAll('#ab'))", "ab"},
        {"doc.querySelectorAll('no-such-tag').length", "0"},
        {"doc.querySelector('#outer').getAttribute('class')", "box"},
        {"doc.querySelector('canvas') === doc.getElementsByTagName('canvas')[0]", "true"},
        {"doc.querySelector('.a').getAttribute('id')", "a1"},
        {"doc.querySelector('#hash')", "undefined"},
        {"byId('outer').getAttribute('class')", "box"},
        {"byId('missing')", "undefined"},
        {"ids(doc.getElementsByName('n'))", "ab"},
        {"byId('inner').getAttribute('CLASS')", "a b"},
        {"byId('inner').getAttribute('title')", "null"},
        {"[byId('outer').contains(byId('inner')), byId('outer').contains(byId('deep')),"
         " byId('outer').contains(byId('outer')), byId('outer').contains()]",
         "true,false,false,false"},
        {"byId('inner').innerText", "text"},
        {"byId('outer').innerText", "null"},
        {"byId('inner').childNodes.length", "2"},
        {"byId('inner').childNodes[0].nodeValue", "text"},
        {"byId('inner').childNodes[0].childNodes.length", "0"},
        {"byId('inner').nodeValue", "null"},
        {"doc.getElementsByTagName('meta')[0].content", "width=1"},
        {"body.childNodes.length", "8"},
        {"byId('outer').parentNode === body", "true"},
        {"body.parentNode.parentNode", "null"},
        {"byId('inner') === byId('outer').childNodes[0]", "true"},
        {"byId('inner').childNodes[0] instanceof nimbo_native.Text", "true"},
        {"[byId('c1') instanceof nimbo_native.HTMLCanvasElement, byId('c1') instanceof nimbo_native.HTMLElement,"
         " byId('c1') instanceof nimbo_native.Node, byId('f') instanceof nimbo_native.HTMLCanvasElement]",
         "true,true,true,false"},
        {"byId('ab').attributes.map(function (a) { return a.nodeName + '=' + a.nodeValue; }).join()",
         "id=ab,class=a.b,name=n"},
        {"JSON.stringify(byId('outer').getBoundingClientRect())",
         "{\"x\":0,\"y\":0,\"width\":320,\"height\":480,\"left\":0,\"top\":0,\"right\":320,\"bottom\":480}"},
        {"(function () { try { new nimbo_native.HTMLElement(); } catch (e) { return e; } })()",
         "TypeError: Illegal constructor"},
        {"nimbo_native.Node.prototype.appendChild.call({}, body)", "undefined"},
    };
    // The expression is streamed with each failure so a failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(DocumentTest, UnsupportedSelectorIsLogged) {
    testsupport::LogCapture log;
    // A child combinator is not supported: the query gives an empty list instead of throwing, and
    // the error log names the selector.
    EXPECT_EQ(eval("doc.querySelectorAll('div > p').length"), "0");
    EXPECT_TRUE(log.contains("ERROR", "DomParser::querySelectorAll: selectors [div > p] not support"));
}

TEST_F(DocumentTest, TreeAndAttributeEdits) {
    // Every step records a line, so the order of the expected calls below follows the script.
    // Edits that are refused return undefined, which is why the last record ends in ",,,".
    run(runtime,
        "var inner = byId('inner'), outer = byId('outer');"
        "inner.setAttribute('DATA-X', 'v'); record('set ' + inner.getAttribute('Data-x') + ' '"
        " + inner.attributes.map(function (a) { return a.nodeName; }).join());"
        "inner.setAttribute('data-x'); record('missing value ' + inner.getAttribute('data-x'));"
        "inner.removeAttribute('DATA-X'); record('removed ' + inner.getAttribute('data-x'));"
        // removeChild on a node that is not the parent still detaches the child.
        "var deep = byId('deep'); var removed = body.removeChild(deep);"
        "record('detached ' + deep.parentNode + ' ' + inner.childNodes.length + ' ' + byId('deep') + ' '"
        " + (removed === deep));"
        "var video = doc.createElement('ViDeO');"
        "video.onAddToDocument = function () { record('added ' + (this.parentNode === body)); };"
        "record('video ' + (video instanceof nimbo_native.HTMLVideoElement) + ' ' + video.parentNode);"
        // The edits answer the node they moved, as the web's do.
        "var appended = body.appendChild(video); video.setAttribute('id', 'v');"
        "record('last ' + (body.childNodes[body.childNodes.length - 1] === video) + ' found ' + (byId('v') === video)"
        " + ' ' + (appended === video));"
        "var first = doc.createElement('section'); var inserted = body.insertBefore(first, outer);"
        "record('before ' + (body.childNodes[0] === first) + ' ' + (body.childNodes[1] === outer) + ' '"
        " + (inserted === first));"
        "body.insertBefore(deep, inner);"  // a ref that is no child of body appends
        "record('appended ' + (body.childNodes[body.childNodes.length - 1] === deep));"
        // Edits that would make a cycle, and children of a text node, are refused.
        "var refused = [inner.appendChild(outer), outer.appendChild(outer), inner.insertBefore(body, null),"
        "               inner.childNodes[0].appendChild(deep)];"
        "record('cycles ' + (outer.parentNode === body) + ' ' + (inner.parentNode === outer) + ' '"
        " + (deep.parentNode === body) + ' ' + refused.join());");
    // An attribute set without a value reads back as undefined, while a removed one reads as null.
    // "added true" shows that onAddToDocument ran after the video was attached to body.
    EXPECT_EQ(calls(), (std::vector<std::string>{"set v id,class,data-x", "missing value undefined", "removed null",
                                                 "detached null 1 undefined true", "video true null",
                                                 "added true", "last true found true true", "before true true true",
                                                 "appended true", "cycles true true true ,,,"}));
}

TEST_F(DocumentTest, TextWrittenAfterThePageGoesToTheEndOfTheBody) {
    // The closing script tag is split so the evaluated script source does not itself contain the
    // literal tag.
    run(runtime, "doc.write('<p id=\"late\">late</p><script>record(\"late script\");</scr' + 'ipt>');"
                 "var last = body.childNodes[body.childNodes.length - 2];"
                 "record((last === byId('late')) + ' ' + last.innerText);");
    // Only one record is expected, so the script inside the written text has recorded nothing by
    // the time this check runs.
    EXPECT_EQ(calls(), std::vector<std::string>{"true late"});
}

TEST_F(DocumentTest, KeptNodesAnswerEmptyAfterTheTeardown) {
    run(runtime, "var kept = byId('outer'), text = byId('inner').childNodes[0];");
    // reset tears down the document while the script still holds node objects. The cases show
    // every held node then answers as empty, and appending into it is refused.
    runtime->domParserObject->reset();
    const Case cases[] = {
        {"kept.childNodes.length", "0"},
        {"kept.parentNode", "null"},
        {"kept.getAttribute('id')", "null"},
        {"kept.innerText", "null"},
        {"text.nodeValue", "null"},
        {"kept.contains(text)", "false"},
        {"kept.getBoundingClientRect().width", "0"},
        {"kept.attributes.length", "0"},
        {"doc.getElementsByTagName('div').length", "0"},
        {"doc.getElementById('outer')", "undefined"},
        {"kept.appendChild(text)", "undefined"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

// A node keeps its object while a script can reach it, whatever the script set on it: the
// page's nodes for the page's life, a tree out of the page while the script holds any node
// of it. A tree that no script reaches is freed with its nodes.
TEST_F(DocumentTest, NodeObjectsLiveWhileScriptsReachThemAndDroppedTreesAreFreed) {
    // Three groups are built. There are 300 attached divs and a deep node, all marked. There is a
    // detached panel tree reached only through `panel`, since item is cleared. Finally there are
    // 5000 p/i pairs that no variable keeps, which is 10000 unreachable nodes.
    run(runtime,
        "for (var i = 0; i < 300; i++) { var e = doc.createElement('div'); e.setAttribute('class', 'kept');"
        "  e.mark = i; body.appendChild(e); }"
        "byId('deep').mark = 'deep';"
        "var panel = doc.createElement('div'), item = doc.createElement('span'); item.mark = 'item';"
        "panel.appendChild(item); panel.appendChild(doc.createElement('b')).mark = 'b'; item = null;"
        "for (var j = 0; j < 5000; j++) doc.createElement('p').appendChild(doc.createElement('i'));"
        "e = null;");
    nimbo::DomDocument* document = runtime->domParserObject->document();
    // This count includes the 10000 unreachable nodes built above.
    size_t made = document->nodeCount();
    JSContextRef ctx = runtime->scriptEngine->context();
    // Three rounds each clear the live list and run a synchronous collection before the document
    // is swept.
    for (int i = 0; i < 3; ++i) {
        nimbo::clearLiveList();
        JSSynchronousGarbageCollectForDebugging(ctx);
    }
    // This sweep frees the detached trees whose nodes no script object still reaches.
    document->collectDetached();
    // Of the 10000 unreachable nodes, at least 9000 must be gone. The held panel tree and the
    // page's own nodes must remain.
    EXPECT_LT(document->nodeCount(), made - 9000);
    // These cases show the kept nodes still carry the exact marks the script set, so they are the
    // same script objects, not fresh ones.
    const Case cases[] = {
        {"doc.getElementsByClassName('kept').filter(function (e, i) { return e.mark === i; }).length", "300"},
        {"byId('deep').mark", "deep"},
        {"panel.childNodes.map(function (n) { return n.mark; }).join()", "item,b"},
        {"panel.childNodes[0].parentNode === panel", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

// A page host that records what the loader asks of it and keeps the fetch callbacks.
struct RecordingHost : nimbo::PageHost {
    // The host is built with a null argument, since these tests only record calls and never use
    // what the base class is given.
    RecordingHost() : nimbo::PageHost(nullptr) {}
    // The callback is kept rather than run, so the test decides when the fetch of an external
    // script completes.
    void loadScript(const std::string& url, std::unique_ptr<nimbo::ScriptLoadCallback> callback) override {
        log.push_back("load " + url);
        fetches.push_back(std::move(callback));
    }
    void runScriptFile(const std::string& url) override { log.push_back("file " + url); }
    void runInlineScript(const std::string& source, const std::string&, int) override {
        log.push_back("inline " + source);
    }
    void onPageLoaded() override { log.push_back("loaded"); }
    std::vector<std::string> log;
    std::vector<std::unique_ptr<nimbo::ScriptLoadCallback>> fetches;
};

TEST(PageLoaderHold, FetchedScriptWaitsForTheBuiltInScripts) {
    // adopt takes over the new parser's reference without adding one.
    nimbo::ObjectRef<nimbo::DomParser> parser = nimbo::ObjectRef<nimbo::DomParser>::adopt(new nimbo::DomParser());
    auto owned = std::make_unique<RecordingHost>();
    RecordingHost* host = owned.get();
    // The parser owns the host from here on, so `host` stays valid only while the parser is alive.
    parser->setPageHost(std::move(owned));
    nimbo::DomDocument* document = parser->document();

    // The inline script runs at once. The external one is requested, and parsing stops there, so
    // "b" and the paragraph wait.
    document->start("http://game.test/index.html",
                    "<script>a</script><script src='lib.js'></script><script>b</script><p>end</p>");
    EXPECT_EQ(host->log, (std::vector<std::string>{"inline a", "load lib.js"}));
    EXPECT_TRUE(document->held());

    // The fetch completes, but the document is still held, so the fetched file does not run yet.
    host->fetches[0]->onLoaded("http://game.test/lib.js");
    EXPECT_EQ(host->log.size(), 2u);  // held until the built-in scripts have run
    // The paragraph after the scripts has not been parsed, so the search finds nothing.
    EXPECT_TRUE(document->search([](const nimbo::DomNode& n) { return n.tag == nimbo::DomDocument::tagOf("p"); },
                                 false)
                    .empty());

    // Releasing the hold resumes the queue in document order: the fetched file runs, then inline
    // b, then the page-loaded notice.
    document->setScriptsReady();
    EXPECT_EQ(host->log, (std::vector<std::string>{"inline a", "load lib.js", "file http://game.test/lib.js",
                                                   "inline b", "loaded"}));
    EXPECT_TRUE(document->finished());

    // A callback that outlives the document does nothing.
    auto late = std::move(host->fetches[0]);
    parser->reset();
    // After reset this call must have no effect; the test passes if it simply returns.
    late->onLoaded("http://game.test/lib.js");
}

}  // namespace
}  // namespace runtimetest
