// The page environment: animation frames, timers, colours, touches, the host bridge, the
// document's lifecycle, location, rejected promises and the console's encoding.
#include <string>
#include <vector>

#include "tests/runtime/core/webgame/WebGameFixture.h"

namespace {

using webgametest::WebGameTest;

TEST_F(WebGameTest, AnimationFramesRunInOrderWithIdsFromOne) {
    startPage();
    EXPECT_EQ(evalString("frame(0)"), "no callback");
    // The first callback asks for the next frame and cancels the fourth of this one, which
    // then does not run.
    EXPECT_EQ(evalString("var order = [];"
                         "var ids = [1, 2, 3, 4].map(function (n) {"
                         "  return requestAnimationFrame(function (t) {"
                         "    order.push(n + '@' + t);"
                         "    if (n === 1) {"
                         "      requestAnimationFrame(function (t2) { order.push('next@' + t2); });"
                         "      cancelAnimationFrame(ids[3]);"
                         "    }"
                         "  });"
                         "});"
                         "cancelAnimationFrame(ids[1]); ids.join()"),
              "1,2,3,4");
    EXPECT_EQ(evalString("String(frame(16.5))"), "true");
    EXPECT_EQ(evalString("order.join()"), "1@16.5,3@16.5");
    // The callback added during the frame registered the runner again and runs next frame.
    EXPECT_EQ(evalString("String(frame(33))"), "true");
    EXPECT_EQ(evalString("order.join()"), "1@16.5,3@16.5,next@33");
    EXPECT_EQ(evalString("requestAnimationFrame(function () {})"), "6");
    // An empty list answers false.
    EXPECT_EQ(evalString("cancelAnimationFrame(6); String(frame(50))"), "false");
}

TEST_F(WebGameTest, AnimationFrameErrorsLeaveLaterCallbacksRunningAndAreThrownAfterThem) {
    startPage();
    eval("var seen = [];"
         "requestAnimationFrame(function () { throw new Error('boom'); });"
         "requestAnimationFrame(function () { throw new Error('second boom'); });"
         "requestAnimationFrame(function () { seen.push('third'); });"
         "try { frame(1); } catch (e) { seen.push('thrown ' + e.message); }");
    EXPECT_EQ(evalString("seen.join()"), "third,thrown boom");
}

TEST_F(WebGameTest, TimersRunFunctionsAndTextHandlers) {
    startPage();
    eval("var log = [];"
         "var textId = setTimeout('log.push(\"text \" + typeof window)', 10);"
         "setTimeout(function (a, b) { log.push('args ' + a + b); }, 0, 'x', 'y');"
         "var every = setInterval(function () { log.push('tick'); }, 16);"
         "var cancelled = setTimeout(function () { log.push('cancelled'); }, 5);"
         "clearTimeout(cancelled);");
    EXPECT_EQ(evalString("typeof textId"), "number");
    // Each runs in the first frame at or after its time, in the order they fall due.
    advance(16);
    EXPECT_EQ(evalString("log.join()"), "args xy,text object,tick");
    advance(32);
    eval("clearInterval(every)");
    advance(48);
    EXPECT_EQ(evalString("log.join()"), "args xy,text object,tick,tick,tick");
}

TEST_F(WebGameTest, ColourTable) {
    startPage();
    struct Case {
        const char* text;
        uint32_t value;
        bool error;    // logs "parseColorString error: " (a malformed functional form)
        bool failed;   // logs the failure warning and gives white
    };
    const Case cases[] = {
        {"#abc", 0xAABBCCFF, false, false},
        {"#abcd", 0xAABBCCDD, false, false},
        {"#102030", 0x102030FF, false, false},
        {"#10203040", 0x10203040, false, false},
        {"rgb(255, 0, 300)", 0xFF00FFFF, false, false},
        {"rgba(0, 128, 255, 0.5)", 0x0080FF80, false, false},
        {"hsl(120, 100%, 50%)", 0x00FF00FF, false, false},
        {"hsla(0, 100%, 50%, 0)", 0xFF000000, false, false},
        {"orange", 0xFFA500FF, false, false},
        {"Teal", 0x008080FF, false, false},
        {"hsl(120, 100, 50%)", 0xFFFFFFFF, true, true},
        {"#12345", 0xFFFFFFFF, false, true},
        {"chartreuse", 0x7FFF00FF, false, false},
        {"transparent", 0x00000000, false, false},
        {"chartreuses", 0xFFFFFFFF, false, true},
    };
    eval("var input = document.createElement('input');");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        logLines.clear();
        eval(std::string("input.style.color = '") + c.text + "'; input.focus(); input.blur();");
        // The editor gets the colour without its alpha.
        EXPECT_EQ(evalString("String(stand.shown[stand.shown.length - 1].info.font_color)"), std::to_string(c.value >> 8));
        EXPECT_EQ(loggedPrefix(std::string("JS:ERROR:parseColorString error: ") + c.text), c.error);
        EXPECT_EQ(logged(std::string("JS:WARNING:parseColorString failed: (") + c.text + ")"), c.failed);
        EXPECT_EQ(evalString("input.style.color"), c.text);
    }
}

// Touches go to the element under the point where they went down (a canvas of the page
// whose rectangle holds it, else the body), then up through its parents to the document
// and the window; their records carry that element and the events are TouchEvents.
TEST_F(WebGameTest, TouchesReachTheElementUnderThemThenItsParentsTheDocumentAndTheWindow) {
    startPage();
    eval("var seen = [];"
         "var canvas = document.createElement('canvas');"
         "canvas.style.left = '10px'; canvas.style.width = '100px';"  // 10 to 110 across, 0 to 480 down
         "document.body.appendChild(canvas);"
         "var html = document.documentElement;"
         "function name(node) {"
         "  return node === canvas ? 'canvas' : node === document.body ? 'body' : node === html ? 'html' :"
         "         node === document ? 'document' : node === window ? 'window' : '?';"
         "}"
         "[canvas, document.body, html, document, window].forEach(function (node) {"
         "  ['touchstart', 'touchend', 'click'].forEach(function (type) {"
         "    node.addEventListener(type, function (e) {"
         "      var t = e.changedTouches ? e.changedTouches[0] : null;"
         "      seen.push(type + '@' + name(e.currentTarget) + '>' + name(e.target) +"
         "                (t ? ' ' + t.identifier + ':' + t.clientX + ',' + t.clientY + ' ' + name(t.target) +"
         "                     ' ' + (e instanceof TouchEvent) + ' ' + e.touches.length : ''));"
         "    });"
         "  });"
         "});");
    EXPECT_EQ(evalString("[html === document.body.parentNode, html instanceof HTMLElement, 'ontouchstart' in html,"
                         " name(document.elementFromPoint(50, 20)), name(document.elementFromPoint(5, 20))].join()"),
              "true,true,true,canvas,body");
    // The runtime calls onTouch with the type and arrays of ids, x and y; it answers how many
    // listeners it called.
    EXPECT_EQ(evalString("nimbo_native.onTouch(0, [7], [50], [20])"), "5");
    EXPECT_EQ(evalString("seen.join('|')"),
              "touchstart@canvas>canvas 7:50,20 canvas true 1|touchstart@body>canvas 7:50,20 canvas true 1|"
              "touchstart@html>canvas 7:50,20 canvas true 1|touchstart@document>canvas 7:50,20 canvas true 1|"
              "touchstart@window>canvas 7:50,20 canvas true 1");
    // The touch stays with its element when it lifts elsewhere; the tap that follows is a
    // click on the element under it.
    eval("seen = [];");
    EXPECT_EQ(evalString("nimbo_native.onTouch(1, [7], [5], [20])"), "5");
    EXPECT_EQ(evalString("nimbo_native.onTouch(4, [7], [5], [20])"), "4");
    EXPECT_EQ(evalString("seen.slice(0, 2).concat(seen.slice(5)).join('|')"),
              "touchend@canvas>canvas 7:5,20 canvas true 0|touchend@body>canvas 7:5,20 canvas true 0|"
              "click@body>body|click@html>body|click@document>body|click@window>body");
    // A listener that stops the event keeps it from the later objects; preventDefault marks
    // a cancelable event.
    eval("seen = []; var refuseStart = true, refuseEnd = false;"
         "document.body.addEventListener('touchstart', function (e) {"
         "  if (refuseStart) { e.preventDefault(); e.stopPropagation(); } });"
         "html.addEventListener('touchstart', function (e) { seen.push('html saw it'); });"
         "canvas.addEventListener('touchstart', function (e) { seen.push('prevented ' + e.defaultPrevented); });");
    EXPECT_EQ(evalString("nimbo_native.onTouch(0, [8], [50], [20])"), "4");
    EXPECT_EQ(evalString("seen.join('|')"),
              "touchstart@canvas>canvas 8:50,20 canvas true 1|prevented false|touchstart@body>canvas 8:50,20 canvas true 1");
    EXPECT_EQ(evalString("seen.length + ' ' + typeof TouchEvent"), "3 function");
    // A touch whose start or end the page refused its default makes no click, as on the web
    // (a game that hears both taps and clicks refuses the touch's click so as to act once).
    eval("canvas.addEventListener('touchend', function (e) { if (refuseEnd) e.preventDefault(); });"
         "nimbo_native.onTouch(1, [8], [50], [20]); seen = [];");
    EXPECT_EQ(evalString("nimbo_native.onTouch(4, [8], [50], [20]) + ' ' + seen.length"), "0 0");
    eval("refuseStart = false; refuseEnd = true;"
         "nimbo_native.onTouch(0, [8], [50], [20]); nimbo_native.onTouch(1, [8], [50], [20]); seen = [];");
    EXPECT_EQ(evalString("nimbo_native.onTouch(4, [8], [50], [20]) + ' ' + seen.length"), "0 0");
    eval("refuseEnd = false; nimbo_native.onTouch(0, [8], [50], [20]); nimbo_native.onTouch(1, [8], [50], [20]);");
    EXPECT_EQ(evalString("nimbo_native.onTouch(4, [8], [50], [20])"), "5");
}

// A listener that throws does not end the event's way, as on the web: its error is the
// page's uncaught error (logged, window.onerror, the window's "error" event) and the next
// listener is called; dispatchEvent returns whether the default was left alone. The same
// holds for an event the runtime delivers (a touch).
TEST_F(WebGameTest, ListenersThatThrowAreReportedAndTheEventGoesOn) {
    startPage();
    eval("var heard = [];"
         "window.onerror = function (m, f, l, c, e) { heard.push('onerror ' + e.message); };"
         "addEventListener('error', function (e) { heard.push('error event ' + e.error.message); });"
         "var div = document.createElement('div');"
         "div.addEventListener('click', function (e) { heard.push('first'); e.preventDefault(); });"
         "div.addEventListener('click', function () { throw new Error('second threw'); });"
         "div.onclick = function () { throw new Error('handler threw'); };"
         "div.addEventListener('click', function () { heard.push('last'); });"
         "heard.push('returned ' + div.dispatchEvent(new Event('click', { cancelable: true })));"
         "heard.push('returned ' + div.dispatchEvent(new Event('click')));");
    EXPECT_EQ(evalString("heard.join('|')"),
              "first|onerror second threw|error event second threw|onerror handler threw|error event handler threw|"
              "last|returned false|first|onerror second threw|error event second threw|onerror handler threw|"
              "error event handler threw|last|returned true");
    EXPECT_EQ(host.jsErrors.size(), 4u);
    eval("heard = [];"
         "window.addEventListener('touchstart', function () { throw new Error('touch threw'); });"
         "window.addEventListener('touchstart', function (e) { heard.push('touch ' + e.touches.length); });");
    EXPECT_EQ(evalString("nimbo_native.onTouch(0, [3], [5], [5])"), "2");
    EXPECT_EQ(evalString("heard.join('|')"), "onerror touch threw|error event touch threw|touch 1");
    EXPECT_EQ(host.jsErrors.size(), 5u);
}

// A window.onerror that throws hides nothing from the window's error listeners (a crash
// reporter beside another library's broken handler): each error still reaches them, and
// the handler's own error, like one of an error listener, is told in the log without being
// reported to the handlers again.
TEST_F(WebGameTest, AnOnerrorThatThrowsHidesNothingFromTheErrorListeners) {
    startPage();
    eval("var heard = [];"
         "window.onerror = function (message) { heard.push('onerror ' + message); throw new Error('onerror threw'); };"
         "addEventListener('error', function (e) { heard.push('reporter ' + e.error.message); });"
         "addEventListener('error', function () { throw new Error('listener threw'); });"
         "var div = document.createElement('div');"
         "div.addEventListener('x', function () { throw new Error('first'); });"
         "div.addEventListener('x', function () { throw new Error('second'); });"
         "div.dispatchEvent(new Event('x'));");
    EXPECT_EQ(evalString("heard.join('|')"), "onerror first|reporter first|onerror second|reporter second");
    EXPECT_EQ(host.jsErrors.size(), 2u);
    int onerrorLines = 0, listenerLines = 0;
    for (const std::string& line : logLines) {
        if (line.rfind("ERROR:JS Error: Error: onerror threw", 0) == 0) ++onerrorLines;
        if (line.rfind("ERROR:JS Error: Error: listener threw", 0) == 0) ++listenerLines;
    }
    EXPECT_EQ(onerrorLines, 2);
    EXPECT_EQ(listenerLines, 2);
}

TEST_F(WebGameTest, TouchesListThePointsStillDown) {
    startPage();
    eval("var counts = [];"
         "var canvas = document.createElement('canvas');"
         "document.body.appendChild(canvas);"
         "function record(e) { counts.push(e.type + ':' + e.touches.map(function (t) { return t.identifier; }).join('+')); }"
         "canvas.addEventListener('touchstart', record);"
         "canvas.addEventListener('touchmove', record);"
         "canvas.addEventListener('touchcancel', record);"
         "nimbo_native.onTouch(0, [1], [0], [0]);"
         "nimbo_native.onTouch(0, [2], [5], [5]);"
         "nimbo_native.onTouch(2, [2], [6], [6]);"
         "nimbo_native.onTouch(3, [1, 2], [0, 6], [0, 6]);"
         "canvas.removeEventListener('touchstart', record);"
         "nimbo_native.onTouch(0, [3], [0], [0]);");
    EXPECT_EQ(evalString("counts.join()"), "touchstart:1,touchstart:1+2,touchmove:1+2,touchcancel:");
}

// A canvas at most one pixel a side probes for WebGL: its context draws on the screen while
// no canvas of real size does (an engine may keep it as its canvas), but its size reaches the
// runtime only once it has a real one; a probe made later stays off the screen. A canvas
// that joins the page with a context drawing off the screen is shown from then on.
TEST_F(WebGameTest, ProbeCanvasesGiveTheRuntimeNoSizeAndTheCanvasOfThePageIsShown) {
    startPage();
    eval("var made = [];"
         "function stubContext(kind, onScreen) {"
         "  var c = { kind: kind, onScreen: onScreen, setCanvasWidth: function () {}, setCanvasHeight: function () {},"
         "            drawToDrawingBuffer: function () { calls.push('show ' + kind); } };"
         "  made.push(c);"
         "  return c;"
         "}"
         "nimbo_native.WebGLRenderingContext = { create: function (on) { return stubContext('webgl', on); } };"
         "nimbo_native.CanvasRenderingContext2D = { create: function (on) { return stubContext('2d', on); } };"
         "['setCanvasWidth', 'setCanvasHeight', 'setCanvasStyleWidth', 'setCanvasStyleHeight'].forEach(function (n) {"
         "  nimbo_native[n] = function (v) { calls.push(n.replace('setCanvas', '') + ' ' + v); };"
         "});"
         "function canvasOf(w, h) { var c = document.createElement('canvas'); c.width = w; c.height = h; return c; }"
         "calls.length = 0;"
         "var probe = canvasOf(1, 1); probe.getContext('webgl');");
    EXPECT_EQ(evalString("made[0].onScreen + ' ' + calls.join()"), "true ");
    // The engine keeps the probe and gives it its size: all of it goes to the runtime at once.
    eval("probe.width = 300; probe.height = 200;");
    EXPECT_EQ(evalString("calls.join()"), "Width 300,Height 200,StyleWidth 300,StyleHeight 200");
    eval("calls.length = 0; var late = canvasOf(1, 1); late.getContext('experimental-webgl');");
    EXPECT_EQ(evalString("made[1].onScreen + ' ' + calls.join()"), "false ");
    // Nor does a canvas of real size: the screen is the grown probe's.
    eval("canvasOf(300, 200).getContext('webgl');");
    EXPECT_EQ(evalString("made[2].onScreen + ' ' + calls.join()"), "false ");
    // Joining the page, the shown canvas becomes the main one; nothing else is shown.
    eval("document.body.appendChild(probe);");
    EXPECT_EQ(evalString("calls.join()"), "Width 300,Height 200,StyleWidth 300,StyleHeight 200");
    EXPECT_EQ(evalString("JSON.stringify(probe.getBoundingClientRect())"),
              "{\"x\":0,\"y\":0,\"left\":0,\"top\":0,\"width\":300,\"height\":200,\"right\":300,\"bottom\":200}");
}

// Of the WebGL canvases asked for before any canvas joins the page, only one draws on the
// screen: the first, or the first of real size after probes; every other one gets a context
// of its own, as every canvas has on the web.
TEST_F(WebGameTest, OnlyOnePagelessWebGLCanvasTakesTheScreen) {
    startPage();
    eval(
        "var made = [], calls = [];"
        "nimbo_native.WebGLRenderingContext = { create: function (on) {"
        "  var c = { onScreen: on, setCanvasWidth: function () {}, setCanvasHeight: function () {} };"
        "  made.push(c);"
        "  return c;"
        "} };"
        "['setCanvasWidth', 'setCanvasHeight'].forEach(function (n) {"
        "  nimbo_native[n] = function (v) { calls.push(n.replace('setCanvas', '') + ' ' + v); };"
        "});"
        "function canvasOf(w, h) { var c = document.createElement('canvas'); c.width = w; c.height = h; "
        "return c; }"
        "[[1, 1], [640, 480], [800, 600], [1, 1], [300, 150]].forEach(function (size) {"
        "  canvasOf(size[0], size[1]).getContext('webgl');"
        "});");
    EXPECT_EQ(evalString("made.map(function (c) { return c.onScreen; }).join()"),
              "true,true,false,false,false");
    // The runtime's canvas size is the screen canvas's.
    EXPECT_EQ(evalString("calls.join()"), "Width 640,Height 480");
}

// A canvas without a size is 300 x 150, as in HTML; only the main canvas, the game's screen,
// takes the window's size. A WebGL canvas that draws on the screen before it joins the page
// gives the runtime its 300 x 150, and both the runtime and its context the window's size once
// it joins and becomes the main canvas.
TEST_F(WebGameTest, ACanvasWithoutASizeIs300By150AndTheMainCanvasTakesTheWindowsSize) {
    startPage();
    eval("var calls = [], sized = [];"
         "nimbo_native.WebGLRenderingContext = { create: function (on) { return {"
         "  setCanvasWidth: function (v) { sized.push('w' + v); }, setCanvasHeight: function (v) { sized.push('h' + v); } };"
         "} };"
         "['setCanvasWidth', 'setCanvasHeight'].forEach(function (n) {"
         "  nimbo_native[n] = function (v) { calls.push(n.replace('setCanvas', '') + ' ' + v); };"
         "});"
         "var inner = innerWidth + 'x' + innerHeight;"
         "function size(c) { return c.width + 'x' + c.height; }"
         "var loose = document.createElement('canvas');"
         "var sized100 = document.createElement('canvas'); sized100.setAttribute('width', '100');"
         "var gl = document.createElement('canvas'); gl.getContext('webgl');");
    ASSERT_NE(evalString("inner"), "300x150");
    EXPECT_EQ(evalString("[size(loose), size(sized100), size(gl)].join()"), "300x150,100x150,300x150");
    EXPECT_EQ(evalString("calls.join() + ' ' + sized.join()"), "Width 300,Height 150 w300,h150");
    eval("calls.length = 0; sized.length = 0; document.body.appendChild(gl);");
    EXPECT_EQ(evalString("size(gl) === inner"), "true");
    EXPECT_EQ(evalString("calls.join() + ' ' + sized.join()"),
              evalString("'Width ' + innerWidth + ',Height ' + innerHeight + ' w' + innerWidth + ',h' + innerHeight"));
    // Canvases added after the main one keep HTML's size; a size set by the page holds.
    eval("document.body.appendChild(loose); var later = document.createElement('canvas'); later.width = 64;"
         "document.body.appendChild(later);");
    EXPECT_EQ(evalString("[size(loose), size(later), JSON.stringify(loose.getBoundingClientRect())].join()"),
              "300x150,64x150,{\"x\":0,\"y\":0,\"left\":0,\"top\":0,\"width\":300,\"height\":150,\"right\":300,\"bottom\":150}");
}

// A canvas's width and height are unsigned longs as HTML reflects them: a value beyond
// 2^31 - 1 (a negative one among them) gives the default size. ImageData checks its data
// against its size and keeps both read-only.
TEST_F(WebGameTest, CanvasSizesAndImageDataFollowHTML) {
    startPage();
    eval("var c = document.createElement('canvas');"
         "function sizeOf(w, h) { c.width = w; c.height = h; return c.width + 'x' + c.height; }"
         "function thrown(f) { try { f(); return 'none'; } catch (e) { return e.name; } }");
    EXPECT_EQ(evalString("sizeOf(-1, -5)"), "300x150");
    EXPECT_EQ(evalString("sizeOf(4294967301, 2147483648)"), "5x150");
    EXPECT_EQ(evalString("sizeOf('12', 7.9)"), "12x7");
    EXPECT_EQ(evalString("sizeOf(NaN, 0)"), "0x0");
    EXPECT_EQ(evalString("var d = new ImageData(new Uint8ClampedArray(24), 2); d.width = 9;"
                         "[d.width, d.height, d.data.length].join()"),
              "2,3,24");
    EXPECT_EQ(evalString("[new ImageData(3, '2').data.length, new ImageData(new Uint8ClampedArray(8), 1, 2).height].join()"),
              "24,2");
    EXPECT_EQ(evalString("[thrown(function () { new ImageData(new Uint8ClampedArray(24), 2, 4); }),"
                         " thrown(function () { new ImageData(new Uint8ClampedArray(24), 5); }),"
                         " thrown(function () { new ImageData(new Uint8ClampedArray(6), 1); }),"
                         " thrown(function () { new ImageData(0, 4); })].join()"),
              "IndexSizeError,IndexSizeError,InvalidStateError,IndexSizeError");
}

TEST_F(WebGameTest, ACanvasDrawnOffTheScreenIsShownWhenItJoinsThePage) {
    startPage();
    eval("var shown = [];"
         "nimbo_native.CanvasRenderingContext2D = { create: function (on) {"
         "  return { onScreen: on, setCanvasWidth: function () {}, setCanvasHeight: function () {},"
         "           drawToDrawingBuffer: function () { shown.push('2d'); } };"
         "} };"
         "var canvas = document.createElement('canvas');"
         "var context = canvas.getContext('2d');");
    EXPECT_EQ(evalString("context.onScreen + ' ' + shown.length"), "false 0");
    eval("document.body.appendChild(canvas);");
    EXPECT_EQ(evalString("shown.join()"), "2d");
}

// Loading a sound again after it is ready tells the page once more that it can play
// through (engines unlock their sounds that way after the first touch).
TEST_F(WebGameTest, LoadingAReadySoundAgainFiresCanPlayThrough) {
    startPage();
    eval("var players = [];"
         "nimbo_native.NativeAudio = function () { players.push(this); };"
         "nimbo_native.NativeAudio.prototype.setCallbackObject = function (callbacks) { this.callbacks = callbacks; };"
         "var heard = 0;"
         "var sound = new Audio();"
         "sound.oncanplaythrough = function () { heard++; };"
         "sound.load();");
    advance(16);
    EXPECT_EQ(evalString("String(heard)"), "0");
    eval("players[0].callbacks.onCanplay();");
    advance(16);
    EXPECT_EQ(evalString("String(heard)"), "1");
    eval("sound.load();");
    advance(16);
    EXPECT_EQ(evalString("String(heard)"), "2");
}

// A looping sound starts again by itself at each end: the page hears "ended" only from a
// sound that does not loop, as on the web.
TEST_F(WebGameTest, ALoopingSoundTellsNoEnded) {
    startPage();
    eval("var players = [];"
         "nimbo_native.NativeAudio = function () { players.push(this); };"
         "nimbo_native.NativeAudio.prototype.setCallbackObject = function (callbacks) { this.callbacks = callbacks; };"
         "var ended = [];"
         "var music = new Audio(), shot = new Audio();"
         "music.loop = true;"
         "music.onended = function () { ended.push('music'); };"
         "shot.onended = function () { ended.push('shot'); };"
         "players[0].callbacks.onEnd(); players[1].callbacks.onEnd();");
    advance(16);
    EXPECT_EQ(evalString("ended.join()"), "shot");
}

TEST_F(WebGameTest, InvokeCallbackReachesTheWindowFunction) {
    startPage(0);
    eval("var got = [];"
         "window.onGameMessage = function (value) { got.push(JSON.stringify(value)); };"
         "nimbo_native.invokeCallback(JSON.stringify({ functionName: 'onGameMessage', value: { n: 1 } }));"
         "nimbo_native.invokeCallback(JSON.stringify({ functionName: 'missing', value: 1 }));");
    EXPECT_EQ(evalString("got.join()"), "{\"n\":1}");
    EXPECT_TRUE(loggedPrefix("JS:ERROR:invokeCallback: window has no function missing"));
    // With the game's engine library present, the text goes to it whole.
    eval("window.nimbo = { ExternalInterface: { receivedPluginInfo: function (t) { got.push('lib ' + t); } } };"
         "nimbo_native.invokeCallback('{\"functionName\":\"onGameMessage\",\"value\":2}');");
    EXPECT_EQ(evalString("got[1]"), "lib {\"functionName\":\"onGameMessage\",\"value\":2}");
    eval("ExternalInterface.call('toHost', { a: [1] })");
    EXPECT_EQ(evalString("stand.sent[0]"), "{\"functionName\":\"toHost\",\"value\":{\"a\":[1]}}");
}

TEST_F(WebGameTest, BridgeAndSystemInfoOnlyInPageMode) {
    startPage(2);
    EXPECT_EQ(evalString("typeof nimbo_native.invokeCallback + typeof window.ExternalInterface"), "undefinedundefined");
    EXPECT_EQ(evalString("typeof nimbo_native.getSystemInfo()"), "string");
}

TEST_F(WebGameTest, WindowProperties) {
    startPage();
    EXPECT_EQ(evalString("[window === this, innerWidth, innerHeight, screen.availWidth, screen.width, devicePixelRatio,"
                         " navigator.appVersion, navigator.platform, navigator.language, btoa('a'), atob('YWJj'),"
                         " typeof URL.createObjectURL(new Blob([])), typeof getSystemInfo(),"
                         " getSystemInfo().platform].join()"),
              "true,320,480,320,320,2,5.0 (test) NimboNative,iPhone,zh-CN,b64:a,raw:YWJj,string,object,ios");
    eval("var sizes = []; addEventListener('resize', function () { sizes.push(innerWidth + 'x' + innerHeight); });"
         "nimbo_native.onResize(640, 960);");
    EXPECT_EQ(evalString("sizes.join() + ' ' + screen.availHeight + ' ' + screen.height"), "640x960 960 960");
}

TEST_F(WebGameTest, DocumentLifecycleAndErrors) {
    startPage();
    eval("var order = [];"
         "document.addEventListener('readystatechange', function () { order.push('state ' + document.readyState); });"
         "document.addEventListener('DOMContentLoaded', function () { order.push('doc ready'); });"
         "window.addEventListener('DOMContentLoaded', { handleEvent: function () { order.push('win ready'); } });"
         "window.onload = function () { order.push('onload ' + document.readyState); };"
         "window.addEventListener('load', function () { order.push('load'); });"
         "order.push(document.readyState);"
         "nimbo_native.onHtmlLoaded();");
    EXPECT_EQ(evalString("order.join('|')"),
              "loading|state interactive|doc ready|win ready|state complete|onload complete|load");
    EXPECT_TRUE(logged("JS:INFO:onHtmlLoaded"));

    eval("var errors = [];"
         "window.onerror = function (m, f, l, c, e) { errors.push('onerror ' + m + ' ' + (e instanceof Error)); };"
         "addEventListener('error', function (e) { errors.push('event ' + e.message); });"
         "try { null.x; } catch (e) { nimbo_native.onError(e); }");
    EXPECT_EQ(evalString("errors.length + ' ' + errors[1]"), "2 event null is not an object (evaluating 'null.x')");
    // An error event that nobody listens to is reported on the console.
    eval("window.onerror = null; var e = document.createElement('div'); e.dispatchEvent(new Event('error'));");
    EXPECT_TRUE(logged("JS:INFO:unhandled error event"));
}

TEST_F(WebGameTest, ElementsGetStylesAttributesHandlersAndScriptLoading) {
    startPage();
    eval("var root = nimbo_native.DomParser.root;"
         "var body = document.body;"
         "var div = document.createElement('div'); div.id = 'box'; body.appendChild(div);"
         "var heard = [];"
         "div.setAttribute('onclick', 'heard.push(\"attr \" + event.type)');"
         "div.dispatchEvent(new Event('click'));"
         "div.style.width = '12px'; div.style.left = 'abc';");
    EXPECT_EQ(evalString("[document.body === body, document.getElementById('box') === div, body.tagName,"
                         " div.style.width, div.style.left, div.hasAttribute('id'), div.hasAttribute('x'),"
                         " heard.join(), document.getElementsByTagName('div').item(0) === div,"
                         " document.getElementsByTagName('div').item(4)].join()"),
              "true,true,BODY,12px,abc,true,false,attr click,true,");
    // A script element with text runs it under "index" as it joins, and fires no load.
    eval("nimbo_native.requireSource = function (text, name) { heard.push(name + ':' + text); };"
         "var script = document.createElement('script');"
         "script.onload = function () { heard.push('loaded'); };"
         "script.text = 'var fromScript = 1';"
         "body.appendChild(script);");
    EXPECT_EQ(evalString("heard.join()"), "attr click,index:var fromScript = 1");
    advance(16);
    EXPECT_EQ(evalString("heard.join()"), "attr click,index:var fromScript = 1");
    // A script element with src goes through loadResource; a failure logs and fires error.
    eval("nimbo_native.loadResource = function (url, listener) { heard.push('load ' + url);"
         "  listener.onError(JSON.stringify({ url: url, path: '', code: 404 })); };"
         "var external = document.createElement('script');"
         "external.onerror = function () { heard.push('error'); };"
         "body.appendChild(external);"
         "external.src = 'game.js';");
    EXPECT_EQ(evalString("heard.slice(2).join()"), "load game.js,error");
    EXPECT_TRUE(logged("JS:ERROR:Downloading game.js FAILED. errorCode: 404"));
    // An error page answers with its body, but it is no script: nothing runs, error fires.
    eval("heard = [];"
         "nimbo_native.require = function (path) { heard.push('require ' + path); };"
         "nimbo_native.loadResource = function (url, listener) {"
         "  listener.onHeader('{}', 404); listener.onSuccess(url, '/cache/' + url); };"
         "var missing = document.createElement('script');"
         "missing.onload = function () { heard.push('load'); };"
         "missing.onerror = function () { heard.push('error'); };"
         "missing.src = 'missing.js'; body.appendChild(missing);");
    EXPECT_EQ(evalString("heard.join()"), "error");
    // A fetched file runs from its local copy, found again by the address that answered,
    // before the element's load event; a copy that has gone fires error instead.
    eval(
        "heard = [];"
        "nimbo_native.require = function (url) { heard.push('require ' + url); return url.indexOf('gone') < "
        "0; };"
        "nimbo_native.loadResource = function (url, listener) {"
        "  listener.onHeader('{}', 200); listener.onSuccess('http://game.test/' + url, '/cache/' + url); };"
        "['ok.js', 'gone.js'].forEach(function (name) {"
        "  var s = document.createElement('script');"
        "  s.onload = function () { heard.push('load ' + name); };"
        "  s.onerror = function () { heard.push('error ' + name); };"
        "  s.src = name; body.appendChild(s);"
        "});");
    EXPECT_EQ(evalString("heard.join()"),
              "require http://game.test/ok.js,load ok.js,require http://game.test/gone.js,error gone.js");
    // Script elements of another type keep their text and never run; JavaScript types do.
    eval("heard = [];"
         "[['x-shader/x-vertex', 'void main() {}'], ['text/template', '<b></b>'], ['application/json', '{}'],"
         " ['text/javascript; charset=utf-8', 'js'], ['module', 'mod'], ['', 'empty']].forEach(function (kind) {"
         "  var s = document.createElement('script'); s.setAttribute('type', kind[0]); s.text = kind[1];"
         "  body.appendChild(s); heard.push(s.type + '=' + s.textContent);"
         "});");
    EXPECT_EQ(evalString("heard.join('|')"),
              "x-shader/x-vertex=void main() {}|text/template=<b></b>|application/json={}|"
              "index:js|text/javascript; charset=utf-8=js|index:mod|module=mod|index:empty|=empty");
}

TEST_F(WebGameTest, InputElementsShowTheEditorAndTakeItsText) {
    startPage();
    eval("var root = nimbo_native.DomParser.root;"
         "var holder = document.createElement('div'); root.appendChild(holder);"
         "holder.style.left = '10'; holder.style.top = '20'; holder.style.transform = 'scale(2, 2)';"
         "var input = document.createElement('input'); holder.appendChild(input);"
         "input.style.left = '5'; input.style.top = '6'; input.style.width = '100'; input.style.height = '30';"
         "input.style.fontSize = '12px';"
         "input.setAttribute('maxlength', '8'); input.value = 'hi';"
         "var events = [];"
         "['focus', 'blur', 'input'].forEach(function (t) { input.addEventListener(t, function () { events.push(t); }); });"
         "input.focus();");
    EXPECT_EQ(evalString("var s = stand.shown[0]; [s.kind, s.id, s.info.text, s.info.maxLength, s.info.x, s.info.y,"
                         " s.info.w, s.info.h, s.info.inputType, s.info.font_size].join()"),
              "1,1,hi,8,20,32,200,60,text,24");
    eval("nimbo_native.textInput.notify(1, 'typed');"
         "nimbo_native.textInput.notify(2, 99);");
    EXPECT_EQ(evalString("input.value + ' ' + events.join()"), "typed focus,input");
    eval("nimbo_native.textInput.notify(2, 1);");
    EXPECT_EQ(evalString("events.join() + ' ' + stand.hidden"), "focus,input,blur 1");
    // Focusing a text area blurs the input first and shows kind 2 with a new id.
    eval("var area = document.createElement('textarea'); input.focus(); area.focus();");
    EXPECT_EQ(evalString("var last = stand.shown[stand.shown.length - 1]; last.kind + ' ' + last.id + ' ' + "
                         "events[events.length - 1] + ' ' + document.createElement('input').maxLength"),
              "2 3 blur -1");
    // A focused text area reports a new height; the editor's text colour starts black.
    eval("area.style.height = '40';");
    EXPECT_EQ(evalString("stand.bounds.join() + ' ' + stand.shown[0].info.font_color"), "{\"y\":0,\"height\":40} 0");
    // The limit is read from the attribute as the web reads it: one it cannot read is none,
    // so the editor takes any text.
    eval("var limits = ['', 'abc', '-3', ' 7', '+4', '10px', '2147483648'].map(function (text) {"
         "  area.setAttribute('maxlength', text); return area.maxLength; });"
         "var refused = 'none'; try { area.maxLength = -2; } catch (e) { refused = e.name; }"
         "input.setAttribute('maxlength', ''); input.focus();");
    EXPECT_EQ(evalString("limits.join() + ' ' + refused + ' ' + stand.shown[stand.shown.length - 1].info.maxLength"),
              "-1,-1,-1,7,4,10,-1 IndexSizeError -1");
}

TEST_F(WebGameTest, LocationPartsAndReloads) {
    startPage();
    eval("nimbo_native.launch('https://games.example:8443/play/index.html?level=2#top');");
    EXPECT_EQ(evalString("var l = location; [l.protocol, l.host, l.hostname, l.port, l.pathname, l.search, l.hash,"
                         " l.origin, l.href, document.location === l, document.URL].join()"),
              "https:,games.example:8443,games.example,8443,/play/index.html,?level=2,#top,"
              "https://games.example:8443,https://games.example:8443/play/index.html?level=2#top,true,"
              "https://games.example:8443/play/index.html?level=2#top");
    eval("location.search = 'level=3'; location.protocol = 'ftp'; location.port = '9000'; location.reload();");
    EXPECT_EQ(evalString("stand.reloads.join('|')"),
              "https://games.example:8443/play/index.html?level=3#top|"
              "https://games.example:9000/play/index.html?level=2#top|");
    EXPECT_TRUE(logged("JS:INFO:game reload"));
    eval("nimbo_native.launch('http://host');");
    EXPECT_EQ(evalString("location.pathname + ' ' + location.port"), "/ ");
}

TEST_F(WebGameTest, UnhandledRejectionsAreReportedOnceAtTheNextFrameCheck) {
    startPage();
    eval("var events = [];"
         "addEventListener('unhandledrejection', function (e) { events.push(e.reason.message + ' ' + (e.promise instanceof Promise)); });"
         "var lost = Promise.reject(new Error('lost'));"
         "var caught = Promise.reject(new Error('caught')); caught.catch(function () {});"
         "var chained = new Promise(function (resolve, reject) { reject(new Error('chained')); }).then(function () {});"
         "var order = []; Promise.resolve(1).then(function (v) { order.push('then ' + v); }); order.push('sync');");
    EXPECT_EQ(evalString("order.join()"), "sync,then 1");
    engine->tickPendingReject(true);
    EXPECT_EQ(evalString("events.sort().join('|')"), "chained true|lost true");
    EXPECT_EQ(evalString("stand.uncaught.map(function (r) { return r.message; }).sort().join()"), "chained,lost");
    engine->tickPendingReject(true);
    EXPECT_EQ(evalString("events.length"), "2");
}

// Reactions are microtasks: they run when the script task that queued them returns, before
// any later task (a timer due in the same frame among them), however long the chain.
TEST_F(WebGameTest, PromiseReactionsRunWhenTheirTaskReturnsBeforeTheNextTask) {
    startPage();
    eval("var order = [];"
         "setTimeout(function () { order.push('timeout'); }, 0);"
         "var chain = Promise.resolve(0);"
         "for (var i = 0; i < 100000; i++) chain = chain.then(function (v) { return v + 1; });"
         "chain.then(function (v) { order.push('chain ' + v); });"
         "new Promise(function (resolve) { resolve(new Promise(function (r) { r('thenable'); })); })"
         "  .then(function (v) { order.push(v); });"
         "order.push('sync');");
    EXPECT_EQ(evalString("order.join()"), "sync,thenable,chain 100000");
    eval("order = [];"
         "setTimeout(function () {"
         "  order.push('first');"
         "  Promise.resolve().then(function () { order.push('first then'); })"
         "    .then(function () { order.push('first then then'); });"
         "}, 0);"
         "setTimeout(function () { order.push('second'); }, 0);");
    advance(16);
    EXPECT_EQ(evalString("order.join()"), "timeout,first,first then,first then then,second");
    // A reaction that throws rejects its promise; the queue goes on.
    eval("order = [];"
         "Promise.resolve().then(function () { throw new Error('x'); }).catch(function (e) { order.push('caught ' + e.message); });"
         "Promise.resolve().then(function () { order.push('after'); });");
    EXPECT_EQ(evalString("order.join()"), "after,caught x");
}

TEST_F(WebGameTest, EncodeArgsDescribesValuesAndObjects) {
    startPage();
    EXPECT_EQ(evalString("var f = function named() {};"
                         "var e = new TypeError('bad');"
                         "var r = nimbo_native.encodeArgs(1, 's', true, null, undefined, f, Symbol('x'), [1, 2],"
                         "  new Float32Array(3), new Map([[1, 2]]), e, new Date(5));"
                         "JSON.stringify(r.a) + ' ' + r.o.map(function (o) { return o.k; }).join() + ' ' +"
                         " r.o[0].length + ' ' + r.o[0].p['1'] + ' ' + r.o[3].name + ':' + r.o[3].message"),
              "[1,\"s\",true,null,{\"t\":0},{\"t\":4,\"v\":\"named\"},{\"t\":8},{\"t\":6,\"v\":0},{\"t\":6,\"v\":1},"
              "{\"t\":6,\"v\":2},{\"t\":6,\"v\":3},{\"t\":6,\"v\":4}] 10,38,12,20,4 2 2 TypeError:bad");
    EXPECT_EQ(evalString("var many = []; for (var i = 0; i < 101; i++) many.push({});"
                         "var r2 = nimbo_native.encodeArgs.apply(null, many); r2.o.length + ' ' + JSON.stringify(r2.a[100])"),
              "100 {\"t\":6,\"v\":-1}");
    EXPECT_EQ(evalString("var thrower = {}; Object.defineProperty(thrower, 'x', { get: function () { throw new Error('no'); },"
                         " enumerable: true }); nimbo_native.encodeArgs(thrower).o[0].p.x"),
              "[Exception: no]");
}

TEST_F(WebGameTest, ConsoleSendsToTheNativeLogWithoutTheNativeConsole) {
    host.mode = 0;
    start();
    eval("nimbo_native.nativeConsole = false; nimbo_native.jsinspector = false;");
    webgametest::currentTimers() = &timers;
    std::string standIn = webgametest::readFile(std::string(NIMBO_WEBGAME_TEST_DIR) + "/StandIn.js");
    eval(standIn);
    ASSERT_TRUE(nimbo::BuiltinScripts::inflate());
    engine->runScript(nimbo::BuiltinScripts::source(nimbo::BuiltinScripts::kWebGameUrl),
                      nimbo::BuiltinScripts::kWebGameUrl, 1);
    eval("console.debug('d'); console.log('a', 1, { b: 2 }); console.warn('w'); console.error('e');"
         "console.assert(true, 'no'); console.assert(false, 'yes', 2);");
    EXPECT_EQ(evalString("calls.join('|')"), "log 0 d|log 1 a 1 {\"b\":2}|log 2 w|log 3 e|log 3 Assertion failed: yes 2");
}

}  // namespace

namespace {

TEST_F(WebGameTest, ArchivesLoadedThroughTheWindowReportSuccessOrFailure) {
    startPage(0);
    eval("var out = [];"
         "var answers = { 'ok.zip': [200, true], 'bad.zip': [200, false], 'gone.zip': [404] };"
         "nimbo_native.loadResource = function (url, listener) {"
         "  var a = answers[url];"
         "  listener.onHeader('{}', a[0]);"
         "  if (a[0] === 200) listener.onSuccess(url, '/local/' + url);"
         "  else listener.onError(JSON.stringify({ url: url, path: '', code: a[0] }));"
         "};"
         "nimbo_native.loadArchive = function (path) { out.push('open ' + path); return answers[path.slice(7)][1]; };"
         "['ok.zip', 'bad.zip', 'gone.zip'].forEach(function (url) {"
         "  nativeLoadArchive(url, { success: function () { out.push(url + ' success'); },"
         "                           error: function () { out.push(url + ' error'); } });"
         "});");
    EXPECT_EQ(evalString("out.join()"),
              "open /local/ok.zip,ok.zip success,open /local/bad.zip,bad.zip error,gone.zip error");
    EXPECT_TRUE(logged("JS:ERROR:Downloading gone.zip FAILED. errorCode: 404"));
}

// Events made with createEvent and its init functions reach the listeners; a click made so
// on an anchor (the download-by-anchor pattern) also saves its href under the download name,
// an object URL's Blob as its data (the stand-in's Base64 marks its text "b64:").
TEST_F(WebGameTest, CreatedEventsReachListenersAndAnAnchorClickSaves) {
    startPage();
    eval("var out = [];"
         "nimbo_native.saveToFile = function (name, href) { out.push('save ' + name + ' ' + href); };"
         "var a = document.createElement('a'); a.href = 'data:image/png;base64,AAAA'; a.download = 'shot.png';"
         "a.addEventListener('click', function (e) { out.push('click ' + e.clientX + ' ' + e.button + ' ' + e.bubbles); });"
         "var e = document.createEvent('MouseEvents');"
         "e.initMouseEvent('click', true, false, window, 0, 0, 0, 12, 0, false, false, false, false, 1, null);"
         "out.push(String(a.dispatchEvent(e)));"
         "var b = document.createElement('a'); b.download = 'blob.jpg';"
         "b.href = URL.createObjectURL(new Blob(['jpeg bytes'], { type: 'image/jpeg' }));"
         "b.dispatchEvent(new Event('MouseEvents'));"
         "var c = document.createElement('canvas');"
         "c.addEventListener('ready', function (ev) { out.push('ready ' + ev.target.tagName); });"
         "var r = document.createEvent('Event'); r.initEvent('ready', false, false); c.dispatchEvent(r);");
    EXPECT_EQ(evalString("out.join('|')"),
              "save shot.png data:image/png;base64,AAAA|click 12 1 true|true|"
              "save blob.jpg data:image/jpeg;base64,b64:jpeg bytes|ready CANVAS");
}

TEST_F(WebGameTest, EngineLibraryHooksEventsBlobsAndAnchors) {
    startPage(0);
    eval("var out = [];"
         "window.nimbo = { ExternalInterface: {"
         "  call: function (n, v) { out.push('lib call ' + n + ' ' + v); },"
         "  addCallback: function (n, f) { out.push('lib add ' + n + ' ' + typeof f); } } };"
         "closeLoadingView(); ExternalInterface.addCallback('cb', function () {});"
         "var e = document.createEvent('CustomEvent'); e.initCustomEvent('ping', false, true, 7);"
         "var div = document.createElement('div'); div.addEventListener('ping', function (ev) { out.push('ping ' + ev.detail); });"
         "out.push(String(div.dispatchEvent(e)), String(e instanceof Event), document.createEvent('Event').constructor === Event);"
         "nimbo_native.saveToFile = function (name, href) { out.push('save ' + name + ' ' + href); };"
         "var a = document.createElement('a'); a.setAttribute('download', 'shot.png'); a.setAttribute('href', 'data:x');"
         "a.dispatchEvent(new Event('MouseEvents'));"
         "var blob = new Blob(['h\u00e9', new Uint8Array([1, 2]), new Blob(['z']).constructor === Blob ? new Blob(['z']) : ''],"
         "                    { type: 'Image/PNG' });"
         "out.push('blob ' + blob.size + ' ' + blob.type);"
         "nimbo_native.alert = function (t) { out.push('native alert ' + JSON.stringify(t)); };"
         "alert('hey'); alert(); alert(undefined); alert(null);");
    // alert() without a message shows the empty text, as on the web.
    EXPECT_EQ(evalString("out.join('|')"),
              "lib call @nimboCustomGameStarted 1|lib add cb function|ping 7|true|true|true|"
              "save shot.png data:x|blob 6 image/png|native alert \"hey\"|native alert \"\"|native alert \"\"|"
              "native alert \"null\"");
    EXPECT_TRUE(logged("JS:INFO:alert hey"));
}

}  // namespace
