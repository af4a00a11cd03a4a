// Small canvas scenes drawn through the script members, each with the pixels the HTML
// canvas gives for it (straight RGBA, as getImageData reads them). Off-screen scenes are read
// with getImageData; on-screen scenes draw on the page's main canvas and are read from the
// screen after the display frame. The table is the canvas's picture contract: a change that
// makes the canvas faster must leave every scene as it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/runtime/graphics/canvas/CanvasScriptFixture.h"

namespace {

using canvastest::CanvasScriptTest;

// One expected pixel of a scene: the point to read, the straight 0xRRGGBBAA colour wanted there,
// and the allowed difference handed to canvastest::near, 3 unless the table gives another.
struct Probe {
    int x, y;
    std::uint32_t rgba;  // 0xRRGGBBAA, straight alpha
    int tolerance = 3;
};

// One row of the scene table. A null script stands for kStarPath followed by a fill, with the fill
// rule picked from the name, so renaming a star scene can change what it draws. The probes are
// read after the whole script has run and, for on-screen scenes, after one more display frame.
struct Scene {
    const char* name;
    // This flag also decides whether the canvas is made with C.create(true) and whether a probe
    // reads the screen and converts it back to straight colour, or asks getImageData.
    bool onScreen;       // the main canvas, read from the screen; else an off-screen canvas
    const char* script;  // draws on `c`, 64 × 64; `frame()` ends a display frame
    std::vector<Probe> probes;
};

using canvastest::kBlack;
using canvastest::kBlue;
using canvastest::kGreen;
using canvastest::kRed;
// Fully transparent: a probe expecting it passes only where the canvas read back holds nothing,
// within the probe's tolerance.
constexpr std::uint32_t kNone = 0;

// The corners of a five-pointed star around (32, 32), every second one joined.
const char* kStarPath =
    "c.beginPath();"
    "for (var k = 0; k < 5; k++) {"
    "  var a = -Math.PI / 2 + 2 * Math.PI * ((2 * k) % 5) / 5;"
    "  if (k === 0) c.moveTo(32 + 30 * Math.cos(a), 32 + 30 * Math.sin(a));"
    "  else c.lineTo(32 + 30 * Math.cos(a), 32 + 30 * Math.sin(a));"
    "}"
    "c.closePath(); c.fillStyle = 'red';";

// The table is a function-local static, built on the first call and kept for the rest of the run.
// The scenes run in this order in one script context, so a scene must define every variable it
// uses.
const std::vector<Scene>& scenes() {
    // Some expected values follow from the compositing sums. Two 0.5-alpha strokes give 0.5 + 0.5
    // × (1 − 0.5) = 0.75 alpha at the crossing, that is 191.25, hence 0xC0 with a tolerance of 2.
    // putImageData(d, 10, 20, 2, 3, 4, 2) copies columns 2 to 5 and rows 3 to 4 of d to x 12 to 15
    // and y 23 to 24, ignoring the transform and the alpha. The dirty rectangle (6, 6, −4, −2)
    // covers columns 2 to 5 and rows 4 to 5, which land at 42 to 45 and 44 to 45.
    static const std::vector<Scene> table = {
        {"a translucent fill reads back straight", false,
         "c.fillStyle = 'rgba(255, 0, 0, 0.5)'; c.fillRect(0, 0, 16, 16);",
         {{8, 8, 0xFF000080, 0}, {20, 8, kNone}}},
        {"a transparent put clears its rectangle", false,
         "c.fillStyle = 'red'; c.fillRect(0, 0, 32, 32);"
         "c.putImageData(c.createImageData(8, 8), 4, 4);",
         {{3, 3, kRed}, {4, 4, kNone}, {11, 11, kNone}, {12, 12, kRed}}},
        {"a translucent put replaces the pixels under it", false,
         "c.fillStyle = 'red'; c.fillRect(0, 0, 64, 64);"
         "var d = c.createImageData(4, 4); for (var i = 0; i < 64; i += 4) d.data.set([0, 0, 255, 128], i);"
         "c.putImageData(d, 40, 40);",
         {{41, 41, 0x0000FF80, 1}, {44, 44, kRed}}},
        {"a put with a dirty rectangle, untouched by the transform and the alpha", false,
         "var d = c.createImageData(8, 8); for (var i = 0; i < 256; i += 4) d.data.set([0, 0, 255, 255], i);"
         "c.translate(5, 5); c.scale(2, 2); c.globalAlpha = 0.5;"
         "c.putImageData(d, 10, 20, 2, 3, 4, 2);"
         "c.putImageData(d, 40, 40, 6, 6, -4, -2);",  // negative sizes count back from 6, 6
         {{12, 23, kBlue}, {15, 24, kBlue}, {11, 23, kNone}, {16, 23, kNone}, {12, 22, kNone}, {12, 25, kNone},
          {42, 44, kBlue}, {45, 45, kBlue}, {41, 44, kNone}, {42, 43, kNone}}},
        {"a put on the main canvas", true,
         "var d = c.createImageData(8, 8); for (var i = 0; i < 256; i += 4) d.data.set([0, 0, 255, 255], i);"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 64, 8);"
         "c.putImageData(d, 10, 20, 2, 3, 4, 2);"
         "c.putImageData(c.createImageData(4, 4), 0, 0);",
         {{12, 23, kBlue}, {15, 24, kBlue}, {11, 23, kNone}, {12, 25, kNone}, {2, 2, kNone}, {6, 2, kRed}}},
        {"two reads of one off-screen canvas", false,
         "c.fillStyle = 'red'; c.fillRect(0, 0, 8, 8); c.getImageData(0, 0, 1, 1);"
         "c.fillStyle = 'blue'; c.fillRect(16, 16, 8, 8); c.getImageData(0, 0, 1, 1);"
         "c.translate(32, 0); c.fillRect(16, 16, 8, 8);",
         {{4, 4, kRed}, {20, 20, kBlue}, {52, 20, kBlue}}},
        {"setting the size again blanks the picture", false,
         "c.fillStyle = 'red'; c.fillRect(0, 0, 8, 8); c.getImageData(0, 0, 1, 1);"
         "c.fillRect(16, 0, 8, 8); c.setCanvasWidth(64); c.fillRect(32, 0, 8, 8);",
         {{4, 4, kNone}, {20, 4, kNone}, {36, 4, kRed}}},
        {"the alpha set again after a restore", false,
         "c.save(); c.globalAlpha = 0.5; c.restore(); c.globalAlpha = 0.5;"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 8, 8);"
         "c.save(); c.fillStyle = 'blue'; c.globalAlpha = 1; c.restore(); c.fillRect(16, 0, 8, 8);",
         {{4, 4, 0xFF000080, 1}, {20, 4, 0xFF000080, 1}}},
        {"styles and alpha carry into the next display frame", true,
         "c.globalAlpha = 0.5; c.fillStyle = 'red'; c.save(); c.fillRect(0, 0, 8, 8); frame();"
         "c.globalAlpha = 1; c.restore(); c.fillRect(32, 0, 8, 8);"  // saved in the frame before
         "c.globalAlpha = 0.5; c.fillRect(16, 0, 8, 8);",
         {{4, 4, kNone}, {20, 4, 0xFF000080, 1}, {36, 4, 0xFF000080, 1}}},
        {"the default fill and stroke are black", false,
         "c.fillRect(0, 0, 8, 8); c.beginPath(); c.moveTo(16, 4); c.lineTo(40, 4); c.lineWidth = 2; c.stroke();",
         {{4, 4, kBlack}, {28, 4, kBlack}, {28, 6, kNone}}},
        {"an image takes its alpha from the global alpha, not from the fill", false,
         "c.fillStyle = 'rgba(0, 0, 255, 0.5)';"
         "var image = c.createImageData(4, 4); for (var i = 0; i < 64; i += 4) image.data.set([255, 0, 0, 255], i);"
         "var b = C.create(false); b.setCanvasWidth(4); b.setCanvasHeight(4); b.putImageData(image, 0, 0);"
         "c.drawImage({ context: b }, 0, 0); c.globalAlpha = 0.5; c.drawImage({ context: b }, 16, 0);",
         {{2, 2, kRed}, {18, 2, 0xFF000080, 1}}},
        {"a canvas drawn into a canvas, each draw as it was then", false,
         "var b = C.create(false); b.setCanvasWidth(8); b.setCanvasHeight(8);"
         "b.fillStyle = 'red'; b.fillRect(0, 0, 8, 8);"
         "c.drawImage({ context: b }, 0, 16);"
         "b.clearRect(0, 0, 8, 8); b.fillStyle = 'blue'; b.fillRect(0, 0, 4, 4);"
         "c.drawImage({ context: b }, 16, 16);"
         "c.drawImage({ context: b }, 0, 0, 4, 4, 32, 16, 16, 16);"
         "c.drawImage({ context: c }, 0, 16, 8, 8, 48, 16, 8, 8);",  // the canvas itself
         {{4, 20, kRed}, {18, 18, kBlue}, {22, 22, kNone}, {40, 24, kBlue}, {52, 20, kRed}}},
        {"a WebGL canvas drawn into a canvas, upright", false,
         "var g = N.WebGLRenderingContext.create(false); g.setCanvasWidth(8); g.setCanvasHeight(8);"
         "g.clearColor(0, 1, 0, 1); g.clear(16384);"
         "g.enable(3089); g.scissor(0, 4, 8, 4); g.clearColor(1, 0, 0, 1); g.clear(16384);"  // the top half
         "c.drawImage({ context: g }, 48, 48);",
         {{52, 49, kRed}, {52, 54, kGreen}, {46, 50, kNone}}},
        {"the main canvas drawn into a canvas", true,
         "c.fillStyle = 'blue'; c.fillRect(0, 0, 64, 8); frame();"
         "var o = C.create(false); o.setCanvasWidth(64); o.setCanvasHeight(64);"
         "o.drawImage({ context: c }, 0, 0); c.drawImage({ context: o }, 0, 32);",
         {{4, 36, kBlue}, {4, 44, kNone}, {4, 4, kNone}}},
        {"clearRect clears exactly its rectangle", false,
         "c.fillStyle = 'red'; c.fillRect(0, 0, 32, 32); c.clearRect(8, 8, 8, 8);",
         {{7, 7, kRed}, {8, 8, kNone}, {15, 15, kNone}, {16, 16, kRed}, {16, 8, kRed}, {8, 16, kRed},
          {7, 15, kRed}, {15, 7, kRed}}},
        {"clearRect on the main canvas", true,
         "c.fillStyle = 'red'; c.fillRect(0, 0, 32, 32); c.clearRect(8, 8, 8, 8);",
         {{7, 7, kRed}, {8, 8, kNone}, {15, 15, kNone}, {16, 16, kRed}, {16, 8, kRed}, {8, 16, kRed}}},
        {"two translucent strokes crossing composite the crossing twice", false,
         "c.strokeStyle = 'rgba(255, 0, 0, 0.5)'; c.lineWidth = 4;"
         "c.beginPath(); c.moveTo(0, 32); c.lineTo(64, 32); c.stroke();"
         "c.beginPath(); c.moveTo(32, 0); c.lineTo(32, 64); c.stroke();"
         // One path crossing itself is one shape: its crossing once.
         "c.beginPath(); c.moveTo(0, 52); c.lineTo(64, 52); c.moveTo(52, 0); c.lineTo(52, 64); c.stroke();",
         {{32, 32, 0xFF0000C0, 2}, {10, 32, 0xFF000080, 1}, {32, 10, 0xFF000080, 1}, {52, 52, 0xFF000080, 1}}},
        {"two translucent fills overlapping", false,
         "c.fillStyle = 'rgba(0, 0, 255, 0.5)'; c.fillRect(0, 0, 20, 20); c.fillRect(10, 10, 20, 20);",
         {{15, 15, 0x0000FFC0, 2}, {5, 5, 0x0000FF80, 1}, {25, 25, 0x0000FF80, 1}}},
        {"strokes of two widths keep their own edges", false,
         "c.strokeStyle = 'blue'; c.lineWidth = 2;"
         "c.beginPath(); c.moveTo(0, 8); c.lineTo(64, 8); c.stroke();"
         "c.lineWidth = 6; c.beginPath(); c.moveTo(0, 32); c.lineTo(64, 32); c.stroke();",
         {{32, 29, kBlue}, {32, 34, kBlue}, {32, 27, kNone}, {32, 7, kBlue}}},
        {"a ring made of two opposite arcs", false,
         "c.fillStyle = 'red'; c.beginPath();"
         "c.arc(32, 32, 24, 0, 2 * Math.PI, false); c.arc(32, 32, 12, 0, 2 * Math.PI, true); c.fill();",
         {{32, 32, kNone}, {32, 14, kRed}, {50, 32, kRed}, {32, 4, kNone}}},
        {"a ring of two sub-paths drawn opposite", false,
         "c.fillStyle = 'red'; c.beginPath();"
         "c.moveTo(56, 32); c.arc(32, 32, 24, 0, 2 * Math.PI, false);"
         "c.moveTo(44, 32); c.arc(32, 32, 12, 0, 2 * Math.PI, true); c.fill();",
         {{32, 32, kNone}, {32, 14, kRed}, {14, 32, kRed}, {60, 32, kNone}}},
        {"two sub-paths drawn alike: non-zero fills the middle, even-odd makes a hole", false,
         "c.fillStyle = 'red'; c.beginPath(); c.rect(0, 0, 28, 28); c.rect(7, 7, 14, 14); c.fill();"
         "c.beginPath(); c.rect(32, 32, 28, 28); c.rect(39, 39, 14, 14); c.fill('evenodd');",
         {{14, 14, kRed}, {3, 14, kRed}, {46, 46, kNone}, {35, 46, kRed}}},
        {"a self-intersecting star, non-zero", false, nullptr,  // kStarPath, then fill()
         {{32, 32, kRed}, {32, 12, kRed}, {43, 15, kNone}, {20, 15, kNone}}},
        {"a self-intersecting star, even-odd", false, nullptr,  // kStarPath, then fill('evenodd')
         {{32, 32, kNone}, {32, 12, kRed}, {43, 15, kNone}, {20, 15, kNone}}},
        {"nested clips intersect", false,
         "c.beginPath(); c.rect(0, 0, 40, 40); c.clip(); c.beginPath(); c.rect(20, 20, 40, 40); c.clip();"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 64, 64);",
         {{30, 30, kRed}, {10, 10, kNone}, {50, 50, kNone}, {50, 30, kNone}}},
        {"a clip lasts across a read of the canvas", false,
         "c.beginPath(); c.rect(16, 16, 16, 16); c.clip(); c.getImageData(0, 0, 1, 1);"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 64, 64);",
         {{20, 20, kRed}, {40, 40, kNone}, {8, 8, kNone}}},
        {"a clip lasts into the next display frame, until its restore", true,
         "c.save(); c.beginPath(); c.rect(16, 16, 16, 16); c.clip(); frame();"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 64, 64); c.restore(); c.fillStyle = 'blue'; c.fillRect(48, 48, 8, 8);",
         {{20, 20, kRed}, {40, 40, kNone}, {52, 52, kBlue}}},
        {"clearRect under a clip clears inside it alone", false,
         "c.fillStyle = 'blue'; c.fillRect(0, 0, 64, 64); c.save(); c.beginPath(); c.rect(0, 0, 32, 64); c.clip();"
         "c.clearRect(0, 0, 64, 32); c.restore();",
         {{8, 8, kNone}, {48, 8, kBlue}, {8, 48, kBlue}, {48, 48, kBlue}}},
        {"a picture clipped to a circle once stays round, drawn every frame", true,
         "var a = C.create(false); a.setCanvasWidth(32); a.setCanvasHeight(32);"
         "a.beginPath(); a.arc(16, 16, 16, 0, 2 * Math.PI); a.clip();"
         "for (var i = 0; i < 6; i++) { a.fillStyle = i % 2 ? 'red' : 'blue'; a.fillRect(0, 0, 32, 32);"
         "  c.clearRect(0, 0, 64, 64); c.drawImage({ context: a }, 0, 0); if (i < 5) frame(); }"
         "c.drawImage({ context: a }, 32, 32);",
         {{1, 1, kNone}, {16, 16, kRed}, {30, 2, kNone}, {33, 33, kNone}, {48, 48, kRed}}},
        {"a whole circle stroked translucent under a clip", false,
         "c.beginPath(); c.rect(0, 0, 32, 64); c.clip();"
         "c.strokeStyle = 'rgba(255, 0, 0, 0.5)'; c.lineWidth = 6;"
         "c.beginPath(); c.arc(32, 32, 20, 0, 2 * Math.PI); c.stroke();",
         {{12, 32, 0xFF000080}, {52, 32, kNone}, {32, 32, kNone}, {20, 32, kNone}}},
        {"a whole circle stroked on the screen", true,
         "c.strokeStyle = 'red'; c.lineWidth = 6; c.beginPath(); c.arc(32, 32, 20, 0, 2 * Math.PI); c.stroke();",
         {{12, 32, kRed}, {32, 52, kRed}, {52, 32, kRed}, {32, 32, kNone}, {32, 57, kNone}}},
        {"arcs with an argument that is no finite number add nothing", false,
         "c.strokeStyle = 'red'; c.lineWidth = 6; c.beginPath(); c.arc(32, 32, 20, 0, Infinity);"
         "c.arc(NaN, 32, 20, 0, 2 * Math.PI); c.arc(32, 32, 20, NaN, 1); c.stroke();",
         {{12, 32, kNone}, {52, 32, kNone}, {32, 12, kNone}, {20, 32, kNone}}},
        {"a radial gradient between two circles around one centre", false,
         "var g = c.createRadialGradient(32, 32, 8, 32, 32, 24);"
         "g.addColorStop(0, 'red'); g.addColorStop(1, 'blue'); c.fillStyle = g; c.fillRect(0, 0, 64, 64);",
         {{32, 32, kRed}, {47, 32, 0x870077FF, 4}, {63, 32, kBlue}, {0, 0, kBlue}}},
        {"a radial gradient from a focus inside its end circle", false,
         "var g = c.createRadialGradient(16, 32, 0, 32, 32, 24);"
         "g.addColorStop(0, 'red'); g.addColorStop(1, 'blue'); c.fillStyle = g; c.fillRect(0, 0, 64, 64);",
         {{16, 32, kRed, 8}, {24, 32, 0xC80036FF, 4}, {8, 32, 0x0F00EFFF, 4}}},
    };
    // Handing back a reference is sound because the static outlives every caller.
    return table;
}

// Extends the script fixture with a global frame() function for scripts and with pixel probes. A
// probe reads the screen for on-screen scenes and calls getImageData through the script for
// off-screen ones.
class CanvasScenesTest : public CanvasScriptTest {
protected:
    // The base SetUp must run first, because it provides ctx and main. current_ is set before
    // frame() is registered, so a script calling it always finds this fixture.
    void SetUp() override {
        CanvasScriptTest::SetUp();
        current_ = this;
        // The same JavaScriptCore string names both the function and the global property. It is
        // created here, so it is released once both have used it.
        JSStringRef name = JSStringCreateWithUTF8CString("frame");
        JSObjectRef frame = JSObjectMakeFunctionWithCallback(ctx, name, &CanvasScenesTest::endFrame);
        JSObjectSetProperty(ctx, JSContextGetGlobalObject(ctx), name, frame, kJSPropertyAttributeNone, nullptr);
        JSStringRelease(name);
    }
    // current_ is cleared before the base teardown, so a frame() call arriving later does nothing
    // instead of reaching a fixture that is gone.
    void TearDown() override {
        current_ = nullptr;
        CanvasScriptTest::TearDown();
    }

    // JavaScriptCore takes a plain function pointer with no user data here, so the callback
    // reaches the fixture through the static current_. It ignores its arguments and always returns
    // undefined.
    static JSValueRef endFrame(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
        if (current_) current_->main->endFrame();
        return JSValueMakeUndefined(ctx);
    }

    // The screen keeps premultiplied colour; image data is straight.
    static std::uint32_t straight(std::uint32_t premultiplied) {
        // Zero alpha returns 0 at once. This avoids dividing by zero, and it matches image data,
        // where a fully transparent pixel has no colour.
        const unsigned a = premultiplied & 0xFF;
        if (a == 0) return 0;
        std::uint32_t out = a;
        // Each of the red, green and blue bytes is divided by alpha with rounding, by adding a/2
        // first. For example, 0x80000080 has a = 128 and red 128, and (128 × 255 + 64) / 128 =
        // 255, which gives 0xFF000080. std::min caps channels larger than alpha at 255.
        for (int shift = 8; shift < 32; shift += 8) {
            unsigned c = (premultiplied >> shift) & 0xFF;
            out |= std::min(255u, (c * 255 + a / 2) / a) << shift;
        }
        return out;
    }

    // Either path returns the same 0xRRGGBBAA layout that Probe expects, so the two kinds of scene
    // can be compared alike.
    std::uint32_t probe(const Scene& scene, const Probe& p) {
        // screenPixel is given the canvas coordinates unchanged.
        if (scene.onScreen) return straight(screenPixel(p.x, p.y));
        // 96 bytes hold the format with two ints of any value; snprintf would truncate rather than
        // overflow.
        char read[96];
        // The script joins the four bytes of the 1 × 1 image data into "r,g,b,a", which is easy to
        // parse from the evaluated string.
        std::snprintf(read, sizeof read, "Array.prototype.join.call(c.getImageData(%d, %d, 1, 1).data)", p.x, p.y);
        unsigned r = 0, g = 0, b = 0, a = 0;
        // If the text does not parse, the channels it did not reach stay 0. A failed read then
        // shows up as a mismatch and not as leftover data.
        std::sscanf(evalString(read).c_str(), "%u,%u,%u,%u", &r, &g, &b, &a);
        return (r << 24) | (g << 16) | (b << 8) | a;
    }

    // The fixture whose test is running, used only by endFrame. It is null outside SetUp to
    // TearDown.
    static CanvasScenesTest* current_;
};

// Starts null, so frame() is a no-op until a fixture has set it up.
CanvasScenesTest* CanvasScenesTest::current_ = nullptr;

// All scenes run inside one test, so each failure message names its scene, and a failing scene
// does not stop the scenes after it.
TEST_F(CanvasScenesTest, EachSceneGivesTheBrowsersPixels) {
    for (const Scene& scene : scenes()) {
        // Star scenes share kStarPath. Only the words "even-odd" in the name choose
        // fill('evenodd') over the default non-zero fill().
        std::string script = scene.script ? scene.script : std::string(kStarPath);
        if (!scene.script)
            script += std::string(scene.name).find("even-odd") != std::string::npos ? "c.fill('evenodd');" : "c.fill();";
        // Each scene gets a fresh canvas bound to c and sized 64 × 64 before its own script runs.
        // The probe coordinates assume that size.
        eval(std::string("var c = C.create(") + (scene.onScreen ? "true" : "false") +
             "); c.setCanvasWidth(64); c.setCanvasHeight(64);");
        eval(script);
        // Without this final frame the screen would show only what the last frame() call ended,
        // and drawing after it would be missed.
        if (scene.onScreen) main->endFrame();
        for (const Probe& p : scene.probes) {
            // The probe reads one pixel per call, so a scene with many probes makes that many
            // separate reads, each through getImageData or the screen.
            const std::uint32_t actual = probe(scene, p);
            // The message prints both colours in hex beside the scene name and point, so a
            // mismatch can be traced straight to its table row.
            EXPECT_TRUE(canvastest::near(actual, p.rgba, p.tolerance))
                << scene.name << " at " << p.x << "," << p.y << std::hex << ": 0x" << actual << ", expected 0x" << p.rgba;
        }
    }
}

}  // namespace
