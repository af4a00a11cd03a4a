// The script class CanvasRenderingContext2D on Mesa: its constructor functions, argument
// conversions and buffer checks, and the standard members that the built-in scripts install
// (colours, fonts, line width, image data, drawImage), down to the pixels.
#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "tests/runtime/graphics/canvas/CanvasScriptFixture.h"
#include "tests/support/TempDir.h"

namespace {

using canvastest::CanvasScriptTest;
using nimbo::BuiltinScripts;

TEST_F(CanvasScriptTest, ConstructorFunctionsAndTheClass) {
    std::string thrown;
    eval("new C()", &thrown);
    EXPECT_EQ(thrown.rfind("TypeError: Illegal constructor", 0), 0u) << thrown;
    EXPECT_EQ(evalNumber("C.getTextHeight('Arial', 'any text', 19, true, false)"), 19);
    eval("var off = C.create(false), on = C.create(true);");
    ASSERT_NE(native("off"), nullptr);
    EXPECT_FALSE(native("off")->onScreen());
    EXPECT_TRUE(native("on")->onScreen());
    EXPECT_EQ(native("on")->glContext(), main.get());
    // Both page scripts carry the members; they install themselves once.
    EXPECT_NE(BuiltinScripts::source(BuiltinScripts::kWebGameUrl).find("__canvasFacade"), std::string::npos);
    EXPECT_EQ(evalString("typeof off.fillStyle === 'string' && typeof off.getImageData"), "function");
    // A function called on a foreign object does nothing.
    EXPECT_EQ(evalString("String(C.prototype.toDataURL.call({}))"), "undefined");
}

// Colour texts as the web reads them: the "#" forms, rgb(a) and hsl(a) in the comma and the
// space syntax, every CSS colour word and "transparent"; a text that is no colour changes
// nothing (the style keeps its value, the getter too), with a console line. The functional
// forms' words are a browser's (the pages test paints some of them beside its pixels).
TEST_F(CanvasScriptTest, ColourStringsBecomeRgbaWords) {
    struct Case {
        const char* value;
        std::int64_t colour;  // -1: not a colour, nothing reaches the native side
        const char* logged;   // a line ending so, or none
    } cases[] = {
        {"'#f80'", 0xFF8800FF, nullptr},
        {"'#F80A'", 0xFF8800AA, nullptr},
        {"'#12345678'", 0x12345678, nullptr},
        {"'#00ff7f'", 0x00FF7FFF, nullptr},
        {"'#A0b1C2'", 0xA0B1C2FF, nullptr},
        {"'#FfF'", 0xFFFFFFFF, nullptr},
        {"'#12345g'", -1, "parseColorString failed: (#12345g)"},
        {"'#1 2'", -1, "parseColorString failed: (#1 2)"},
        {"'rgba(300, -5, 10, 0.5)'", 0xFF000A80, nullptr},
        {"'RGB( 1, 2, 3 )'", 0x010203FF, nullptr},
        {"'hsl(120, 100%, 50%)'", 0x00FF00FF, nullptr},
        {"'hsla(240, 100%, 50%, 0.5)'", 0x0000FF80, nullptr},
        {"'hsl(0, 0%, 50%)'", 0x808080FF, nullptr},      // channels rounded
        {"'hsl(400, 100%, 25%)'", 0x805500FF, nullptr},  // the hue goes round the circle
        {"'hsl(-0.25turn 100% 50%)'", 0x8000FFFF, nullptr},
        {"'hsl(200grad 100% 50%)'", 0x00FFFFFF, nullptr},
        {"'hsl(3.14159rad 100% 50%)'", 0x00FFFFFF, nullptr},
        {"'hsl(120deg 100% 25%)'", 0x008000FF, nullptr},
        {"'hsl(0 100 50)'", 0xFF0000FF, nullptr},  // numbers for percentages in the space syntax only
        {"'hsl(120 none 50%)'", 0x808080FF, nullptr},
        {"'hsl(120, 100%, 50%, 25%)'", 0x00FF0040, nullptr},
        {"'hsl(210, 60%, 70%)'", 0x85B3E0FF, nullptr},
        {"'hsl(185deg 102.5 20.7%)'", 0x00626BFF, nullptr},  // saturation over 100 in the space syntax
        {"'hsl(120, 150%, 50%)'", 0x00FF00FF, nullptr},
        {"'rgb(1 2 3)'", 0x010203FF, nullptr},
        {"'rgb(10%,20%,30%)'", 0x1A334DFF, nullptr},
        {"'rgb(1 2 3 / 50%)'", 0x01020380, nullptr},
        {"'rgb(1 2 3 / 0.25)'", 0x01020340, nullptr},
        {"'rgb(10% 20 30%)'", 0x1A144DFF, nullptr},  // mixed in the space syntax only
        {"'rgb(1.5, 2.5, 127.5)'", 0x020380FF, nullptr},
        {"'rgb(none 2 3 / none)'", 0x00020300, nullptr},
        {"'rgb(1 2 3 / 150%)'", 0x010203FF, nullptr},
        {"'rgba(1,2,3,50%)'", 0x01020380, nullptr},
        {"'rgb(1e1 2e1 3e-1)'", 0x0A1400FF, nullptr},
        {"'rgb(1 2 3'", 0x010203FF, nullptr},  // the end closes the parenthesis
        {"'rgb(1,2)'", -1, "parseColorString error: rgb(1,2) (wrong format)"},
        {"'rgb(1,2,3,4,5)'", -1, "parseColorString error: rgb(1,2,3,4,5) (wrong format)"},
        {"'rgb(10%, 20, 30%)'", -1, "parseColorString error: rgb(10%, 20, 30%) (wrong format)"},
        {"'rgb(none, 2, 3)'", -1, "parseColorString error: rgb(none, 2, 3) (wrong format)"},
        {"'rgb(1 2 3 4)'", -1, "parseColorString error: rgb(1 2 3 4) (wrong format)"},
        {"'rgb(1 2, 3)'", -1, "parseColorString error: rgb(1 2, 3) (wrong format)"},
        {"'rgb(1 2 3 /)'", -1, "parseColorString error: rgb(1 2 3 /) (wrong format)"},
        {"'rgb(1,2,3 / 0.5)'", -1, "parseColorString error: rgb(1,2,3 / 0.5) (wrong format)"},
        {"'rgb(1px 2 3)'", -1, "parseColorString error: rgb(1px 2 3) (wrong format)"},
        {"'rgb(1 2 3) 4'", -1, "parseColorString error: rgb(1 2 3) 4 (wrong format)"},
        {"'hsl(120, 100%, 50)'", -1, "parseColorString error: hsl(120, 100%, 50) (wrong format)"},
        {"'hsl(120, none, 50%)'", -1, "parseColorString error: hsl(120, none, 50%) (wrong format)"},
        {"'hsl(1constructor 50% 50%)'", -1, "parseColorString error: hsl(1constructor 50% 50%) (wrong format)"},
        {"'teal'", 0x008080FF, nullptr},
        {"'Red'", 0xFF0000FF, nullptr},  // names in any letter case
        {"' teal '", 0x008080FF, nullptr},
        // The CSS colour words beyond the basic sixteen, first and last of the list included.
        {"'gold'", 0xFFD700FF, nullptr},
        {"'aliceblue'", 0xF0F8FFFF, nullptr},
        {"'YellowGreen'", 0x9ACD32FF, nullptr},
        {"'rebeccapurple'", 0x663399FF, nullptr},
        {"'darkslategrey'", 0x2F4F4FFF, nullptr},
        {"'cornflowerblue'", 0x6495EDFF, nullptr},
        {"'transparent'", 0x00000000, nullptr},
        {"'#12'", -1, "parseColorString failed: (#12)"},
        {"'hsl(0, 100, 50%)'", -1, "parseColorString error: hsl(0, 100, 50%) (wrong format)"},
        {"42", -1, "parseColorString failed: (42)"},
        {"'not-a-colour'", -1, "parseColorString failed: (not-a-colour)"},
        {"'goldd'", -1, "parseColorString failed: (goldd)"},
        {"''", -1, "parseColorString failed: ()"},
        {"'constructor'", -1, "parseColorString failed: (constructor)"},  // not a word of the table's object
    };
    eval("var c = C.create(false), got = [];"
         "c.nativeSetFillStyle = function (v) { got.push(v); };"
         "c.nativeSetStrokeStyle = function (v) { got.push(v); };");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const char* member : {"fillStyle", "strokeStyle"}) {
            logLines.clear();
            eval(std::string("got = []; c.") + member + " = '#010203'; got = []; c." + member + " = " + c.value + ";");
            if (c.colour < 0) {
                EXPECT_EQ(evalNumber("got.length"), 0) << member;
                EXPECT_EQ(evalString(std::string("c.") + member), "#010203") << member;
            } else {
                ASSERT_EQ(evalNumber("got.length"), 1) << member;
                EXPECT_EQ(static_cast<std::uint32_t>(evalNumber("got[0]")), static_cast<std::uint32_t>(c.colour))
                    << member << std::hex << " " << evalNumber("got[0]");
            }
            if (c.logged) EXPECT_TRUE(loggedSuffix(c.logged)) << member;
            else EXPECT_TRUE(logLines.empty()) << member << ": " << logLines.front();
        }
    }
    // The word reaches the native context whole, and strokes take colours the same way.
    eval("var d = C.create(false); d.fillStyle = '#f80'; d.strokeStyle = 'rgba(0, 0, 255, 1)';");
    EXPECT_EQ(native("d")->fillColour(), 0xFF8800FFu);
    EXPECT_EQ(native("d")->strokeColour(), 0x0000FFFFu);
    // Drawn: an invalid text after gold leaves gold (not white); transparent paints nothing
    // over it.
    eval("var e = C.create(false); e.setCanvasWidth(4); e.setCanvasHeight(4);"
         "e.fillStyle = 'gold'; e.fillStyle = 'bogus'; e.fillRect(0, 0, 4, 4);"
         "e.fillStyle = 'transparent'; e.fillRect(0, 0, 4, 4);");
    EXPECT_EQ(evalString("Array.prototype.join.call(e.getImageData(1, 1, 1, 1).data, '/')"), "255/215/0/255");
}

TEST_F(CanvasScriptTest, FontSetsTheFamilyOnceThenSizeAndStyle) {
    eval("var c = C.create(false), calls = [];"
         "c.nativeSetFontPath = function (p) { calls.push('path ' + p); };"
         "c.nativeSetFontInfo = function (s, b, i) { calls.push('info ' + s + ' ' + b + ' ' + i); };"
         "c.font = 'bold 24px Arial, sans-serif';"
         "c.font = 'bold 24px Arial, sans-serif';"
         "c.font = 'italic 12px Arial, sans-serif';"
         "c.font = 'bold Arial';"    // no size: nothing
         "c.font = 'bold 24px';"     // no family: nothing
         "N.registerFontMapping('Mapped', 'fonts/m.ttf');"
         "c.font = '9px Mapped';");
    EXPECT_EQ(evalString("calls.join('|')"),
              "path Arial, sans-serif|info 24 true false|info 24 true false|info 12 false true|"
              "path fonts/m.ttf|info 9 false false");
    // With the native renderer on, the mapping also goes to the renderer's fonts.
    eval("var renderer = []; N.nrSetCustomFont = function (n, f) { renderer.push(n + '=' + f); };"
         "N.registerFontMapping('Plain', 'a.ttf'); nativeRender = true; N.registerFontMapping('Drawn', 'b.ttf');");
    EXPECT_EQ(evalString("renderer.join()"), "Drawn=b.ttf");
    // Through the native context.
    eval("var d = C.create(false); d.font = 'bold 30px serif';");
    EXPECT_FLOAT_EQ(native("d")->fontSize(), 30);
    EXPECT_TRUE(native("d")->bold());
    EXPECT_EQ(native("d")->textStyle().fontPath, "serif");
    // A registered family is found first in a list, and taken as written where CSS would
    // read no family (a file's name, a font loader's answer).
    eval("calls = []; c.font = '9px Mapped, serif'; N.registerFontMapping('my.font', 'fonts/x.ttf');"
         "c.font = '9px my.font'; c.font = '9px my.font, serif';");
    EXPECT_EQ(evalString("calls.join('|')"), "path fonts/m.ttf|info 9 false false|path fonts/x.ttf|info 9 false false");
}

// A value in single quotes for a script.
std::string jsString(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

// The font shorthand as the web reads it: what ctx.font gives back (as Chromium gave it back
// for each value) and the size and styles text is measured with. A value that is no font
// keeps the one before, here "italic 7px monospace".
TEST_F(CanvasScriptTest, FontShorthandReadsAsTheWebReadsIt) {
    struct Case {
        const char* value;
        const char* font;  // null: no font
        float size;
        bool bold, italic;
    } cases[] = {
        {"bold 20px/1.5 sans-serif", "bold 20px sans-serif", 20, true, false},
        {"12px/normal serif", "12px serif", 12, false, false},
        {"20pt serif", "26.6667px serif", 80.0f / 3, false, false},
        {"1.5em serif", "15px serif", 15, false, false},
        {"150% serif", "15px serif", 15, false, false},
        {"2rem serif", "20px serif", 20, false, false},
        {"1in serif", "96px serif", 96, false, false},
        {"10mm serif", "37.7953px serif", 37.795277f, false, false},
        {"8Q serif", "7.55906px serif", 7.5590553f, false, false},
        {"medium serif", "16px serif", 16, false, false},
        {"xxx-large serif", "48px serif", 48, false, false},
        {"smaller serif", "8.33333px serif", 25.0f / 3, false, false},
        {"1e6px serif", "10000px serif", 10000, false, false},
        {"+12px serif", "12px serif", 12, false, false},
        {"0px serif", "0px serif", 0, false, false},
        {"BOLD 20PX SERIF", "bold 20px serif", 20, true, false},
        {"Bold Italic 12px serif", "italic bold 12px serif", 12, true, true},
        {"small-caps bold italic 12px serif", "italic bold small-caps 12px serif", 12, true, true},
        {"oblique 12px serif", "italic 12px serif", 12, false, true},
        {"600 12px serif", "600 12px serif", 12, true, false},
        {"500 12px serif", "500 12px serif", 12, false, false},
        {"lighter 12px serif", "100 12px serif", 12, false, false},
        {"bolder 12px serif", "bold 12px serif", 12, true, false},
        {"condensed 12px serif", "12px serif", 12, false, false},
        {"normal normal normal normal 12px serif", "12px serif", 12, false, false},
        {"12px  Arial ,  SANS-SERIF", "12px Arial, sans-serif", 12, false, false},
        {"12px 'Times New Roman'", "12px \"Times New Roman\"", 12, false, false},
        {"12px foo  bar", "12px \"foo bar\"", 12, false, false},
        {"12px \"a\",b", "12px a, b", 12, false, false},
        {"12px \"serif\"", "12px \"serif\"", 12, false, false},
        {"12px \\31 x", "12px \"1x\"", 12, false, false},
        {"NaNpx serif", nullptr, 0, false, false},
        {"-5px serif", nullptr, 0, false, false},
        {"bold 24px", nullptr, 0, false, false},
        {"bold Arial", nullptr, 0, false, false},
        {"12 px serif", nullptr, 0, false, false},
        {"12.px serif", nullptr, 0, false, false},
        {"italic italic 12px serif", nullptr, 0, false, false},
        {"normal normal normal normal normal 12px serif", nullptr, 0, false, false},
        {"1001 12px serif", nullptr, 0, false, false},
        {"12px/1.5/2 serif", nullptr, 0, false, false},
        {"12px 3d serif", nullptr, 0, false, false},
        {"12px serif,", nullptr, 0, false, false},
        {"12px serif bold", nullptr, 0, false, false},
        {"12px inherit", nullptr, 0, false, false},
        {"", nullptr, 0, false, false},
    };
    eval("var c = C.create(false);");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        eval("c.font = '10px sans-serif'; c.font = 'italic 7px monospace'; c.font = " + jsString(c.value) + ";");
        const std::string font = c.font ? c.font : "italic 7px monospace";
        EXPECT_EQ(evalString("c.font"), font);
        nimbo::CanvasRenderingContext2D* canvas = native("c");
        EXPECT_NEAR(canvas->fontSize(), c.font ? c.size : 7, 1e-3f);
        EXPECT_EQ(canvas->bold(), c.font ? c.bold : false);
        EXPECT_EQ(canvas->italic(), c.font ? c.italic : true);
        // Text measures as in the font given back (its size to six digits), and only a size
        // of 0 measures nothing.
        const double width = evalNumber("c.measureText('Hello').width");
        EXPECT_EQ(width > 0, !c.font || c.size > 0) << width;
        eval("c.font = '10px sans-serif'; c.font = " + jsString(font) + ";");
        EXPECT_NEAR(evalNumber("c.measureText('Hello').width"), width, width * 1e-5);
    }
}

// The keyword and colour members keep what the web keeps: a value that is none of their
// keywords (compared as written) or no colour changes nothing; colours read back as the web
// prints them, the members start at the web's defaults and follow save and restore.
TEST_F(CanvasScriptTest, MembersKeepOnlyValuesTheWebTakes) {
    struct Case {
        const char* member;
        const char* value;
        const char* reads;
    } cases[] = {
        {"lineCap", "round", "round"},      {"lineCap", "Round", "butt"},
        {"lineCap", "bogus", "butt"},       {"lineJoin", "bevel", "bevel"},
        {"lineJoin", "bogus", "miter"},     {"textAlign", "center", "center"},
        {"textAlign", "Left", "left"},      {"textAlign", "end", "end"},
        {"textBaseline", "top", "top"},     {"textBaseline", "Top", "alphabetic"},
        {"textBaseline", "", "alphabetic"}, {"fillStyle", "red", "#ff0000"},
        {"fillStyle", "bogus", "#000000"},  {"fillStyle", "rgba(255,0,0,0.5)", "rgba(255, 0, 0, 0.5)"},
        {"fillStyle", "#f008", "rgba(255, 0, 0, 0.533)"},
        {"fillStyle", "#12345678", "rgba(18, 52, 86, 0.47)"},
        {"fillStyle", "rgba(0,0,0,0.001)", "rgba(0, 0, 0, 0)"},
        {"fillStyle", "hsl(120,100%,50%)", "#00ff00"},
        {"strokeStyle", "BLUE", "#0000ff"}, {"strokeStyle", "nope", "#000000"},
        {"shadowColor", "red", "#ff0000"},  {"shadowColor", "nope", "rgba(0, 0, 0, 0)"},
        {"shadowColor", "rgba(1,2,3,0.25)", "rgba(1, 2, 3, 0.25)"},
    };
    for (const Case& c : cases) {
        const std::string member = std::string("c.") + c.member;
        eval("var c = C.create(false); " + member + " = " + jsString(c.value) + ";");
        EXPECT_EQ(evalString(member), c.reads) << c.member << " = " << c.value;
    }
    // A keyword the web refuses reaches no native setter: the one before stays in force.
    eval("var d = C.create(false); d.textAlign = 'right'; d.textBaseline = 'top'; d.lineCap = 'round';"
         "d.textAlign = 'Left'; d.textBaseline = 'Bottom'; d.lineCap = 'flat';");
    EXPECT_EQ(native("d")->textAlign(), nimbo::kAlignRight);
    EXPECT_EQ(native("d")->textBaseline(), nimbo::kBaselineTop);
    // Saved and restored with the rest.
    eval("d.save(); d.lineJoin = 'round'; d.shadowColor = 'red'; d.restore();");
    EXPECT_EQ(evalString("d.lineJoin + ' ' + d.shadowColor"), "miter rgba(0, 0, 0, 0)");
}

TEST_F(CanvasScriptTest, RememberedMembersSkipUnchangedValues) {
    eval("var c = C.create(false), calls = [];"
         "['nativeSetTextBaseline', 'nativeSetTextAlign', 'nativeSetGlobalAlpha', 'nativeSetLineWidth',"
         " 'nativeSetLineCap'].forEach(function (name) {"
         "  c[name] = function (v) { calls.push(name.substring(9) + ' ' + v); }; });"
         "c.textBaseline = 'alphabetic'; c.textBaseline = 'top'; c.textBaseline = 'top';"
         "c.textAlign = 'left'; c.textAlign = 'center';"
         "c.globalAlpha = 1; c.globalAlpha = 0.5; c.globalAlpha = 0.5;"
         "c.lineWidth = '3'; c.lineWidth = 'wide'; c.lineWidth = [4]; c.lineWidth = 0; c.lineWidth = -1;"
         "c.lineWidth = NaN; c.lineWidth = {};"
         "c.lineCap = 'round'; c.lineCap = 'square'; c.lineCap = 'other';");
    EXPECT_EQ(evalString("calls.join('|')"),
              "TextBaseline top|TextAlign center|GlobalAlpha 0.5|LineWidth 3|LineWidth 4|LineCap 1|LineCap 2");
    EXPECT_EQ(evalString("c.textBaseline + ' ' + c.textAlign + ' ' + c.globalAlpha"), "top center 0.5");
    // Each canvas keeps its own members, however the sets of two canvases interleave.
    eval("var d = C.create(false); d.textAlign = 'right'; c.textAlign = 'left'; d.globalAlpha = 0.25;");
    EXPECT_EQ(evalString("c.textAlign + ' ' + d.textAlign + ' ' + c.globalAlpha + ' ' + d.globalAlpha"),
              "left right 0.5 0.25");
}

// The members remembered in script and the native state restore together, so that a value
// set again after a restore is not skipped.
TEST_F(CanvasScriptTest, RememberedMembersFollowSaveAndRestore) {
    eval("var c = C.create(false); c.font = '12px serif'; c.save();"
         "c.textAlign = 'right'; c.textBaseline = 'top'; c.font = 'bold 20px mono'; c.globalAlpha = 0.3;"
         "c.lineWidth = 5; c.fillStyle = 'red'; c.restore(); c.restore();");
    EXPECT_EQ(evalString("[c.textAlign, c.textBaseline, c.font, c.globalAlpha, c.lineWidth, c.fillStyle].join()"),
              "left,alphabetic,12px serif,1,1,#000000");
    nimbo::CanvasRenderingContext2D* canvas = native("c");
    EXPECT_EQ(canvas->textAlign(), nimbo::kAlignLeft);
    EXPECT_EQ(canvas->textBaseline(), nimbo::kBaselineAlphabetic);
    EXPECT_EQ(canvas->textStyle().fontPath, "serif");
    EXPECT_FLOAT_EQ(canvas->fontSize(), 12);
    EXPECT_EQ(canvas->fillColour(), 0x000000FFu);
    eval("c.textAlign = 'right'; c.font = 'bold 20px mono';");
    EXPECT_EQ(canvas->textAlign(), nimbo::kAlignRight);
    EXPECT_EQ(canvas->textStyle().fontPath, "mono");
    EXPECT_TRUE(canvas->bold());
}

// Saves with nothing changed between them are kept as a count, in script and natively; a
// restore still gives back the state of its own save, at any depth.
TEST_F(CanvasScriptTest, NestedSavesRestoreTheStateOfTheirOwnSave) {
    eval("var c = C.create(false); var seen = [];"
         "function note() { seen.push(c.globalAlpha + '/' + c.textAlign); }"
         "c.save(); c.save();"                                 // two saves of the start
         "c.globalAlpha = 0.5; c.translate(10, 0);"
         "c.save(); c.save(); c.save();"                       // three of alpha 0.5
         "c.textAlign = 'right'; c.restore(); note();"
         "c.restore(); note();"
         "c.scale(2, 2); c.textAlign = 'center'; c.restore(); note();"
         "c.restore(); note();"
         "c.restore(); note();"
         "c.restore(); note();");                              // one more than there were
    EXPECT_EQ(evalString("seen.join(' ')"), "0.5/left 0.5/left 0.5/left 1/left 1/left 1/left");
    nimbo::CanvasRenderingContext2D* canvas = native("c");
    EXPECT_FLOAT_EQ(canvas->currentTransform()[0], 1);
    EXPECT_FLOAT_EQ(canvas->currentTransform()[4], 0);
    EXPECT_EQ(canvas->textAlign(), nimbo::kAlignLeft);
    // The transform of a save three deep comes back after inner changes.
    eval("c.translate(5, 0); c.save(); c.save(); c.save(); c.translate(7, 0); c.restore(); c.restore();");
    EXPECT_FLOAT_EQ(canvas->currentTransform()[4], 5);
    eval("c.scale(3, 3); c.restore();");
    EXPECT_FLOAT_EQ(canvas->currentTransform()[0], 1);
    EXPECT_FLOAT_EQ(canvas->currentTransform()[4], 5);
}

// Line widths are drawn at their width, fractions too, as a browser covers the pixels; a
// width that is not above 0 or not finite keeps the one before. Vertical red lines on
// white, read along a row (values a browser gives, within antialiasing's margin).
TEST_F(CanvasScriptTest, FractionalLineWidthsDrawAtTheirWidth) {
    eval("function column(width, x) {"
         "  var c = C.create(false); c.setCanvasWidth(16); c.setCanvasHeight(16);"
         "  c.fillStyle = 'white'; c.fillRect(0, 0, 16, 16);"
         "  c.strokeStyle = 'red'; c.lineWidth = width;"
         "  c.beginPath(); c.moveTo(x, 0); c.lineTo(x, 16); c.stroke();"
         "  return c.getImageData(0, 8, 16, 1).data;"
         "}");
    // The green channel tells the coverage: 255 where the line leaves white, 0 under it.
    auto green = [&](const std::string& call, int x) {
        return static_cast<int>(evalNumber("(" + call + ")[4 * " + std::to_string(x) + " + 1]"));
    };
    // 0.5 wide in the middle of column 8: half of it (a browser reads 255,128,128).
    EXPECT_NEAR(green("column(0.5, 8.5)", 8), 128, 24);
    EXPECT_EQ(green("column(0.5, 8.5)", 7), 255);
    EXPECT_EQ(green("column(0.5, 8.5)", 9), 255);
    // 0.5 wide on the edge between columns 7 and 8: a quarter of each (192).
    EXPECT_NEAR(green("column(0.5, 8)", 7), 192, 24);
    EXPECT_NEAR(green("column(0.5, 8)", 8), 192, 24);
    // 2.7 wide at x = 8: columns 7 and 8 whole, 0.35 of columns 6 and 9 (166).
    EXPECT_EQ(green("column(2.7, 8)", 7), 0);
    EXPECT_EQ(green("column(2.7, 8)", 8), 0);
    EXPECT_NEAR(green("column(2.7, 8)", 6), 166, 30);
    EXPECT_NEAR(green("column(2.7, 8)", 9), 166, 30);
    EXPECT_EQ(green("column(2.7, 8)", 5), 255);
    // 1 wide at x = 8.5 fills column 8 alone.
    EXPECT_EQ(green("column(1, 8.5)", 8), 0);
    EXPECT_EQ(green("column(1, 8.5)", 7), 255);
    // Widths that are not above 0 or not finite keep the one before, in script and natively.
    eval("var d = C.create(false); d.lineWidth = 0.25;"
         "d.lineWidth = 0; d.lineWidth = -2; d.lineWidth = NaN; d.lineWidth = Infinity; d.lineWidth = 'x';");
    EXPECT_EQ(evalNumber("d.lineWidth"), 0.25);
    eval("d.nativeSetLineWidth(NaN); d.nativeSetLineWidth(-1); d.nativeSetLineWidth(0); d.lineWidth = 3;"
         "d.nativeSetLineWidth(Infinity);");
    EXPECT_EQ(evalNumber("d.lineWidth"), 3);
}

// globalAlpha outside 0..1, or not a number, is ignored and the value before stays, for the
// getter and for what is drawn; through the native function too.
TEST_F(CanvasScriptTest, GlobalAlphaOutOfRangeKeepsTheOneBefore) {
    eval("var c = C.create(false); c.setCanvasWidth(4); c.setCanvasHeight(4); var seen = [];"
         "c.globalAlpha = 0.5;"
         "[NaN, -1, 1.5, Infinity, 'x', undefined].forEach(function (v) { c.globalAlpha = v; seen.push(c.globalAlpha); });"
         "c.nativeSetGlobalAlpha(NaN); c.nativeSetGlobalAlpha(-1); c.nativeSetGlobalAlpha(2);"
         "c.fillStyle = 'blue'; c.fillRect(0, 0, 4, 4);"
         "c.globalAlpha = '0'; seen.push(c.globalAlpha); c.fillStyle = 'red'; c.fillRect(0, 0, 4, 4);"
         "c.globalAlpha = 1; seen.push(c.globalAlpha);");
    EXPECT_EQ(evalString("seen.join()"), "0.5,0.5,0.5,0.5,0.5,0.5,0,1");
    // Blue at half alpha; the red drawn at 0 left nothing.
    std::string pixel = evalString("Array.prototype.join.call(c.getImageData(1, 1, 1, 1).data, '/')");
    EXPECT_TRUE(pixel == "0/0/255/128" || pixel == "0/0/255/127") << pixel;
}

// A drawing, path or transform call with an argument that is not a finite number is ignored,
// as on the web: NaN is not read as 0. Each script runs on a red 8 x 8 canvas with a blue fill
// style; the pixel at (4, 4) tells what drew.
TEST_F(CanvasScriptTest, CallsWithNumbersThatAreNotFiniteAreIgnored) {
    const struct {
        const char* script;
        const char* pixel;
    } cases[] = {
        {"c.fillRect(NaN, 0, 8, 8)", "255,0,0,255"},
        {"c.fillRect(0, 0, Infinity, 8)", "255,0,0,255"},
        {"c.fillRect(0, 0, 8, undefined)", "255,0,0,255"},
        {"c.clearRect(0, NaN, 8, 8)", "255,0,0,255"},
        {"c.beginPath(); c.rect(0, 0, NaN, 8); c.fill()", "255,0,0,255"},
        // The transform stays as it was, so the whole canvas turns blue.
        {"c.translate(NaN, 0); c.fillRect(0, 0, 8, 8)", "0,0,255,255"},
        {"c.scale(1, -Infinity); c.fillRect(0, 0, 8, 8)", "0,0,255,255"},
        {"c.rotate(NaN); c.fillRect(0, 0, 8, 8)", "0,0,255,255"},
        {"c.setTransform(NaN, 0, 0, 1, 0, 0); c.fillRect(0, 0, 8, 8)", "0,0,255,255"},
        {"c.transform(1, 0, 0, 1, Infinity, 0); c.fillRect(0, 0, 8, 8)", "0,0,255,255"},
        // A point that is not finite is left out of the path: the square still closes.
        {"c.beginPath(); c.moveTo(0, 0); c.lineTo(8, 0); c.lineTo(NaN, 3); c.lineTo(8, 8); c.lineTo(0, 8); c.fill()",
         "0,0,255,255"},
    };
    for (const auto& test : cases) {
        eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8);"
             "c.fillStyle = 'red'; c.fillRect(0, 0, 8, 8); c.fillStyle = 'blue';" +
             std::string(test.script) + ";");
        EXPECT_EQ(evalString("Array.prototype.join.call(c.getImageData(4, 4, 1, 1).data)"), test.pixel)
            << test.script;
    }
}

// arc with a negative radius is an IndexSizeError, in Chromium's words, and adds nothing to
// the path; a radius that is no finite number is ignored before the sign is looked at, and
// -0 is no negative radius.
TEST_F(CanvasScriptTest, ArcWithANegativeRadiusIsAnIndexSizeError) {
    eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8); c.fillStyle = 'blue';"
         "function arcThrows(r) {"
         "  try { c.beginPath(); c.arc(4, 4, r, 0, 7); c.fill(); return 'drew'; }"
         "  catch (e) { return e.name + ': ' + e.message; } }");
    std::string thrown = evalString("arcThrows(-5)");
    EXPECT_EQ(thrown, "IndexSizeError: Failed to execute 'arc' on 'CanvasRenderingContext2D': The radius provided (-5) "
                      "is negative.");
    EXPECT_EQ(evalString("Array.prototype.join.call(c.getImageData(4, 4, 1, 1).data)"), "0,0,0,0");
    EXPECT_EQ(evalString("[arcThrows(-Infinity), arcThrows(NaN), arcThrows(-0)].join()"), "drew,drew,drew");
    EXPECT_EQ(evalString("arcThrows('4')"), "drew");
    EXPECT_EQ(evalString("Array.prototype.join.call(c.getImageData(4, 4, 1, 1).data)"), "0,0,255,255");
}

// fillText and strokeText draw nothing at a position, or with a maximum width, that is no
// finite number, nor with a maximum width of 0 or less (null is 0, a text that is no number
// NaN); an undefined one is none. A line wider than its maximum width is condensed to it,
// placed by its alignment as a line of that width.
TEST_F(CanvasScriptTest, TextDrawsAsTheWebPlacesAndFitsIt) {
    eval("function inked(draw) {"
         "  var c = C.create(false); c.setCanvasWidth(64); c.setCanvasHeight(40);"
         "  c.font = '24px sans-serif'; c.fillStyle = 'black'; c.strokeStyle = 'black';"
         "  draw(c);"
         "  var d = c.getImageData(0, 0, 64, 40).data, left = -1, right = -1;"
         "  for (var x = 0; x < 64; x++)"
         "    for (var y = 0; y < 40; y++)"
         "      if (d[4 * (y * 64 + x) + 3] > 0) { if (left < 0) left = x; right = x; break; }"
         "  return left < 0 ? 'nothing' : left + ',' + right;"
         "}");
    enum Drawn { kNothing, kWhole, kWithin };
    const struct {
        const char* call;
        Drawn drawn;
        int left, right;  // kWithin: the columns the ink keeps within
    } cases[] = {
        {"c.fillText('HH', 4, 30)", kWhole},
        {"c.strokeText('HH', 4, 30)", kWhole},
        {"c.fillText('HH', 4, 30, undefined)", kWhole},
        {"c.fillText('HH', 4, 30, 1000)", kWhole},
        {"c.fillText('HH', NaN, 30)", kNothing},
        {"c.fillText('HH', 4, Infinity)", kNothing},
        {"c.fillText('HH', -Infinity, 30)", kNothing},
        {"c.strokeText('HH', 4, NaN)", kNothing},
        {"c.fillText('HH', 4, 30, NaN)", kNothing},
        {"c.fillText('HH', 4, 30, Infinity)", kNothing},
        {"c.fillText('HH', 4, 30, -Infinity)", kNothing},
        {"c.fillText('HH', 4, 30, 0)", kNothing},
        {"c.fillText('HH', 4, 30, -5)", kNothing},
        {"c.fillText('HH', 4, 30, null)", kNothing},
        {"c.fillText('HH', 4, 30, 'wide')", kNothing},
        {"c.strokeText('HH', 4, 30, NaN)", kNothing},
        {"c.fillText('HH', 4, 30, 10)", kWithin, 3, 15},
        {"c.textAlign = 'right'; c.fillText('HH', 60, 30, 10)", kWithin, 49, 61},
        {"c.textAlign = 'center'; c.strokeText('HH', 32, 30, 10)", kWithin, 25, 39},
    };
    for (const auto& test : cases) {
        const std::string inked = evalString(std::string("inked(function (c) { ") + test.call + "; })");
        if (test.drawn == kNothing) {
            EXPECT_EQ(inked, "nothing") << test.call;
            continue;
        }
        int left = -1, right = -1;
        ASSERT_EQ(std::sscanf(inked.c_str(), "%d,%d", &left, &right), 2) << test.call << ": " << inked;
        if (test.drawn == kWhole) {
            EXPECT_LE(left, 6) << test.call;
            EXPECT_GT(right, 30) << test.call;
        } else {
            EXPECT_GE(left, test.left) << test.call;
            EXPECT_LE(right, test.right) << test.call;
            EXPECT_GT(right - left, 6) << test.call;  // condensed, not gone
        }
    }
}

// A canvas line never breaks: measureText takes the whitespace controls as spaces, and a NUL
// as the missing-glyph box of the font, as the other control characters.
TEST_F(CanvasScriptTest, WhitespaceControlsMeasureAsSpaces) {
    eval("var c = C.create(false); c.font = '20px sans-serif'; function w(t) { return c.measureText(t).width; }");
    const double space = evalNumber("w('a b')");
    for (const char* text : {"'a\\tb'", "'a\\nb'", "'a\\rb'", "'a\\fb'", "'a\\vb'"})
        EXPECT_EQ(evalNumber(std::string("w(") + text + ")"), space) << text;
    EXPECT_EQ(evalNumber("w('a\\r\\nb')"), evalNumber("w('a  b')"));
    EXPECT_EQ(evalNumber("w('a\\0b')"), evalNumber("w('a\\u0001b')"));
    EXPECT_GT(evalNumber("w('a\\0b')"), evalNumber("w('ab')"));
}

TEST_F(CanvasScriptTest, ImageDataRoundTripsThroughScript) {
    eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8);"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 1, 1);"
         "var image = c.getImageData(0, 0, 2, 1);");
    EXPECT_EQ(evalString("image.width + 'x' + image.height + ' ' + Array.prototype.join.call(image.data)"),
              "2x1 255,0,0,255,0,0,0,0");
    // A plain array is written back element by element.
    eval("var plain = [9, 9, 9, 9]; c.nativeGetImageData(0, 0, 1, 1, plain);");
    EXPECT_EQ(evalString("plain.join()"), "255,0,0,255");

    // createImageData, then putImageData with a dirty rectangle: pixels 2 and 3 of the data
    // (blue) land where they lie in the data placed at (4, 4); without one, all of it.
    eval("var blue = c.createImageData(4, 1);"
         "blue.data.set([0, 0, 255, 255, 0, 0, 255, 255], 8);"
         "c.putImageData(blue, 4, 4, 2, 0, 2, 1);"
         "c.putImageData(blue, 0, 6);"
         "c.putImageData(null, 0, 0);"
         "var out = c.getImageData(0, 4, 8, 3).data;");
    EXPECT_EQ(evalString("Array.prototype.slice.call(out, 16, 32).join()"), "0,0,0,0,0,0,0,0,0,0,255,255,0,0,255,255");
    EXPECT_EQ(evalString("Array.prototype.slice.call(out, 64, 80).join()"), "0,0,0,0,0,0,0,0,0,0,255,255,0,0,255,255");
}

// Image data sizes are numbers as the web converts them: a negative size counts from the
// other edge, 0 is an IndexSizeError, and image data given to createImageData gives its size.
TEST_F(CanvasScriptTest, ImageDataSizesAreNumbers) {
    eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8);"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 1, 1);"
         "function shape(d) { return typeof d.width + ' ' + d.width + 'x' + d.height + ' ' + d.data.length; }");
    EXPECT_EQ(evalString("shape(c.createImageData(-2, '3'))"), "number 2x3 24");
    EXPECT_EQ(evalString("shape(c.createImageData(c.createImageData(4, 1)))"), "number 4x1 16");
    EXPECT_EQ(evalString("shape(c.createImageData({ valueOf: function () { return 2; } }, 1.9))"), "number 2x1 8");
    // One pixel to the left of x = 1 is the red one.
    EXPECT_EQ(evalString("var left = c.getImageData(1, 0, -1, 1); shape(left) + ' ' + Array.prototype.join.call(left.data)"),
              "number 1x1 4 255,0,0,255");
    for (const char* call : {"c.createImageData(0, 4)", "c.createImageData(4, 0)", "c.getImageData(0, 0, 0, 1)"}) {
        std::string thrown;
        eval(call, &thrown);
        EXPECT_NE(thrown.find("is 0"), std::string::npos) << call << ": " << thrown;
    }
}

// Integer arguments read as the web reads them, modulo 2^32 with the infinities as 0: a
// dirty width of Infinity puts nothing, and an x of Infinity, 1e300 or 2^64 reads from 0, where
// a saturating 64-bit reading made them -1.
TEST_F(CanvasScriptTest, IntegerArgumentsPastTheirRangeReadAsTheWebReadsThem) {
    eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8);"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 1, 1);"
         "var blue = c.createImageData(4, 1);"
         "for (var i = 0; i < 16; i += 4) blue.data.set([0, 0, 255, 255], i);");
    const struct {
        const char* script;
        const char* pixels;
    } cases[] = {
        {"c.putImageData(blue, 0, 2, 2, 0, Infinity, 1); out = c.getImageData(0, 2, 4, 1).data",
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
        {"c.nativeGetImageData(Infinity, 0, 1, 1, out)", "255,0,0,255"},
        {"c.nativeGetImageData(1e300, -Infinity, 1, 1, out)", "255,0,0,255"},
        {"c.nativeGetImageData(2 ** 64, 0, 1, 1, out)", "255,0,0,255"},
    };
    for (const auto& test : cases) {
        eval("var out = [0, 0, 0, 0];" + std::string(test.script));
        EXPECT_EQ(evalString("Array.prototype.join.call(out)"), test.pixels) << test.script;
    }
}

// An exception thrown while a call's arguments are converted reaches the page, and the call
// does nothing.
TEST_F(CanvasScriptTest, ExceptionsFromArgumentConversionsReachThePage) {
    const char* calls[] = {
        "c.fillRect(bad, 0, 8, 8)", "c.clearRect(0, bad, 8, 8)", "c.translate(bad, 0)", "c.scale(1, bad)",
        "c.rotate(bad)", "c.setTransform(bad, 0, 0, 1, 0, 0)", "c.moveTo(bad, 0)", "c.rect(0, 0, bad, 8)",
        "c.bezierCurveTo(0, 0, 0, 0, bad, 0)", "c.arc(bad, 0, 1, 0, 1)", "c.fillText('a', bad, 4)",
        "c.strokeText('a', 0, bad)", "c.drawImage({ context: other }, bad, 0)", "c.getImageData(bad, 0, 1, 1)",
        "c.putImageData(c.createImageData(1, 1), bad, 0)", "c.globalAlpha = bad", "c.lineWidth = bad",
        "c.measureText({ toString: function () { throw new Error('boom'); } })",
    };
    for (const char* call : calls) {
        eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8);"
             "c.fillStyle = 'red'; c.fillRect(0, 0, 8, 8); c.fillStyle = 'blue';"
             "var other = C.create(false); other.setCanvasWidth(8); other.setCanvasHeight(8);"
             "var bad = { valueOf: function () { throw new Error('boom'); } };");
        std::string thrown;
        eval(std::string(call) + "; c.fillRect(0, 0, 8, 8);", &thrown);
        EXPECT_EQ(thrown.rfind("Error: boom", 0), 0u) << call << ": " << thrown;
        EXPECT_EQ(evalString("Array.prototype.join.call(c.getImageData(4, 4, 1, 1).data)"), "255,0,0,255") << call;
    }
}

// A dash list of finite, non-negative lengths is kept (an odd one doubled); any other, and a
// list claiming more entries than a dash pattern needs, changes nothing and is not read
// through.
TEST_F(CanvasScriptTest, LineDashesAreCheckedAndBounded) {
    eval("var c = C.create(false); var reads = 0;"
         "var huge = new Proxy([], { get: function (t, k) { if (k === 'length') return 1e9; reads++; return 1; } });");
    EXPECT_EQ(evalString("c.setLineDash([1, 2, 3]); c.getLineDash().join()"), "1,2,3,1,2,3");
    EXPECT_EQ(evalString("c.setLineDash([4, -1]); c.setLineDash([4, NaN]); c.getLineDash().join()"), "1,2,3,1,2,3");
    EXPECT_EQ(evalString("c.setLineDash(huge); c.getLineDash().length + ' ' + reads"), "6 0");
    EXPECT_EQ(evalString("c.setLineDash([]); c.getLineDash().length"), "0");
}

TEST_F(CanvasScriptTest, ShortPixelBuffersAreRefused) {
    eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8);"
         "c.fillStyle = 'red'; c.fillRect(0, 0, 8, 8);"
         "var short = new Uint8Array(15); short.fill(7);"
         "c.nativeGetImageData(0, 0, 2, 2, short);"
         "c.nativePutImageData(new Uint8Array(15), 2, 2, 0, 0, 0, 0, 2, 2);"
         "c.nativeGetImageData(0, 0, -1, 2, short);");
    EXPECT_EQ(evalString("Array.prototype.every.call(short, function (b) { return b === 7; })"), "true");
    EXPECT_TRUE(loggedSuffix("nativeGetImageData: the pixel buffer holds 15 bytes, 2 x 2 pixels need 16"));
    EXPECT_TRUE(loggedSuffix("nativePutImageData: the pixel buffer holds 15 bytes, 2 x 2 pixels need 16"));
    // The canvas is still all red: the short put drew nothing.
    EXPECT_EQ(evalString("Array.prototype.join.call(c.getImageData(0, 0, 1, 1).data)"), "255,0,0,255");
}

TEST_F(CanvasScriptTest, DrawImageChecksItsArguments) {
    eval("var c = C.create(false), drawn = [];"
         "c.nativeDrawImage = function () { drawn.push(arguments.length); };"
         "var element = { nativeImage: new N.Image() };");
    std::string thrown;
    eval("c.drawImage(element, 1, 2, 3, 4, 5, 6)", &thrown);
    EXPECT_EQ(thrown.rfind("Error: ARGUMENTS_NUMBER_ERR", 0), 0u) << thrown;
    eval("c.drawImage(null, 0, 0)", &thrown);
    EXPECT_EQ(thrown.rfind("Error: INVALID_STATE_ERR", 0), 0u) << thrown;
    eval("c.drawImage(element, 0, 0); c.drawImage(element, 0, 0, 1, 1); c.drawImage(element, 0, 0, 1, 1, 0, 0, 1, 1);"
         "c.drawImage(new N.Image(), 0, 0); c.drawImage({}, 0, 0, 1, 1, 1, 1);");
    EXPECT_EQ(evalString("drawn.join()"), "3,5,9,3");
    // As the web checks them: a number that is not finite draws nothing, before a picture that
    // failed to load or a canvas with a side of 0 throws.
    eval("drawn = []; var broken = { nativeImage: new N.Image(), $broken: true };"
         "var flat = { tagName: 'CANVAS', width: 0, height: 150 };"
         "c.drawImage(element, NaN, 0); c.drawImage(element, 0, 0, Infinity, 1); c.drawImage(element, 0, 'x');"
         "c.drawImage(broken, 0, -Infinity); c.drawImage(flat, NaN, 0);");
    EXPECT_EQ(evalString("drawn.join()"), "");
    for (const char* call : {"c.drawImage(broken, 0, 0)", "c.drawImage(flat, 0, 0, 1, 1, 0, 0, 1, 1)"}) {
        eval(call, &thrown);
        EXPECT_EQ(thrown.rfind("InvalidStateError: Failed to execute 'drawImage'", 0), 0u) << call << ": " << thrown;
    }
    // The native function with a count of its own draws nothing (and logs nothing).
    eval("var d = C.create(false); d.nativeDrawImage(element.nativeImage, 0, 0, 4);");
    EXPECT_FALSE(loggedSuffix("nativeDrawImage: image is null"));
    eval("d.nativeDrawImage({}, 0, 0);");
    EXPECT_TRUE(loggedSuffix("nativeDrawImage: image is null"));
}

TEST_F(CanvasScriptTest, GradientsArePackedForTheNativeFill) {
    eval("var c = C.create(false), got;"
         "c.nativeSetFillStyle = function (kind, buffer) { got = [kind, buffer]; };"
         "var g = c.createRadialGradient(1, 2, 3, 4, 5, 6); g.addColorStop(0.5, '#0000ff');"
         "c.fillStyle = g;"
         "var floats = new Float32Array(got[1]), words = new Uint32Array(got[1]);");
    EXPECT_EQ(evalString("got[0] + ' ' + got[1].byteLength + ' ' + Array.prototype.slice.call(floats, 0, 7).join()"
                         " + ' ' + words[7].toString(16)"),
              "1 32 1,2,3,4,5,6,0.5 ffff");
    eval("g.kind = 5; got = null; c.fillStyle = g;");
    EXPECT_EQ(evalString("String(got)"), "null");
    EXPECT_TRUE(loggedSuffix("unsupport gradient type"));

    // A linear gradient from red to blue across a real canvas.
    eval("var d = C.create(false); d.setCanvasWidth(16); d.setCanvasHeight(4);"
         "var lg = d.createLinearGradient(0, 0, 16, 0); lg.addColorStop(0, 'red'); lg.addColorStop(1, 'blue');"
         "d.fillStyle = lg; d.fillRect(0, 0, 16, 4);"
         "var px = d.getImageData(0, 0, 16, 1).data;");
    EXPECT_GT(evalNumber("px[0]"), 200);
    EXPECT_LT(evalNumber("px[2]"), 50);
    EXPECT_LT(evalNumber("px[60]"), 50);
    EXPECT_GT(evalNumber("px[62]"), 200);
}

TEST_F(CanvasScriptTest, DataUrlAndTextWidthFromScript) {
    eval("var c = C.create(false); c.setCanvasWidth(5); c.setCanvasHeight(3); c.fillRect(0, 0, 1, 1);"
         "var url = c.toDataURL();");
    EXPECT_EQ(evalString("url.substring(0, 22)"), "data:image/png;base64,");
    eval("c.font = '20px sans-serif';");
    EXPECT_GT(evalNumber("c.measureText('wide text').width"), evalNumber("c.measureText('w').width"));
}

TEST_F(CanvasScriptTest, CanvasElementsExportThroughTheirContext) {
    eval("var E = N.HTMLCanvasElement.prototype, args;"
         "var fake = { toTempFilePathSync: function () { args = Array.prototype.slice.call(arguments); return 'p'; } };"
         "var element = { width: 30, height: 20, getContext: function () { return fake; } };"
         "E.toTempFilePathSync.call(element, {});"
         "var defaults = args.join();"
         "E.toTempFilePathSync.call(element, { x: 1, y: 2, width: 10, destHeight: 5, fileType: 'jpg', quality: 0.5 });"
         "var given = args.join();"
         "E.toTempFilePathSync.call(element, { quality: 0 }); var zero = args[7];"
         "E.toTempFilePathSync.call(element, { quality: 3 }); var three = args[7];");
    EXPECT_EQ(evalString("defaults"), "0,0,30,20,30,20,false,1");
    EXPECT_EQ(evalString("given"), "1,2,10,20,10,5,true,0.5");
    EXPECT_EQ(evalString("zero + ' ' + three"), "1 1");

    // A real canvas through toTempFilePath's callbacks.
    testsupport::TempDir dir;
    nimbo::FileUtils::shared().setWorkDirectory(dir.path() + "/");
    nimbo::FileSystem::initRoots(false);
    eval("var c = C.create(false); c.setCanvasWidth(8); c.setCanvasHeight(8); c.fillRect(0, 0, 8, 8);"
         "var real = { width: 8, height: 8, getContext: function () { return c; },"
         "  toTempFilePathSync: E.toTempFilePathSync }, answers = [];"
         "E.toTempFilePath.call(real, { fileType: 'jpg',"
         "  success: function (r) { answers.push(r.errMsg + ' ' + r.tempFilePath.substring(0, 15)); },"
         "  complete: function (r) { answers.push('complete'); } });");
    EXPECT_EQ(evalString("answers.join()"), "canvasToTempFilePath:ok user://tmp/tmp_,complete");
    nimbo::FileUtils::shared().reset();
}

// An off-screen canvas, red above and blue below, copied into the bound WebGL texture and
// drawn on a quad over the whole screen: its top row is texture row 0, so with the unpack
// flip the quad shows the canvas upright.
TEST_F(CanvasScriptTest, CopyShowsTheCanvasOnAWebGLQuad) {
    eval(R"(
var canvas = C.create(false); canvas.setCanvasWidth(8); canvas.setCanvasHeight(8);
function paint() {
    canvas.fillStyle = 'red'; canvas.fillRect(0, 0, 8, 4);
    canvas.fillStyle = 'blue'; canvas.fillRect(0, 4, 8, 4);
}
var gl = N.WebGLRenderingContext.create(true);
gl.setCanvasWidth(64); gl.setCanvasHeight(64); gl.viewport(0, 0, 64, 64);
function shader(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s);
    if (gl.getShaderParameter(s, 35713) !== true) throw gl.getShaderInfoLog(s);
    return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(35633, 'attribute vec2 p; varying vec2 t;' +
    'void main() { t = (p + 1.0) * 0.5; gl_Position = vec4(p, 0.0, 1.0); }'));
gl.attachShader(program, shader(35632, 'precision mediump float; uniform sampler2D s; varying vec2 t;' +
    'void main() { gl_FragColor = texture2D(s, t); }'));
gl.bindAttribLocation(program, 0, 'p');
gl.linkProgram(program);
gl.useProgram(program);
var buffer = gl.createBuffer();
gl.bindBuffer(34962, buffer);
gl.bufferData(34962, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), 35044);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, 5126, false, 0, 0);
var texture = gl.createTexture();
gl.bindTexture(3553, texture);
gl.texParameteri(3553, 10241, 9728); gl.texParameteri(3553, 10240, 9728);
gl.texParameteri(3553, 10242, 33071); gl.texParameteri(3553, 10243, 33071);
var pixels = new Uint8Array(64 * 64 * 4);
function show() {
    gl.bindTexture(3553, texture);
    canvas.copyTexImage2DToCurrentTexture(3553, 0, 6408);
    gl.clearColor(0, 1, 0, 1); gl.clear(16384);
    gl.drawArrays(5, 0, 4);
    gl.readPixels(0, 0, 64, 64, 6408, 5121, pixels);
}
// Rows of the screen from the bottom.
function at(row) { var i = (row * 64 + 32) * 4; return [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]].join(' '); }
paint(); show();
var plain = [at(4), at(60)];
gl.pixelStorei(0x9240, true);
paint(); show();
var flipped = [at(4), at(60)];
)");
    EXPECT_EQ(evalString("gl.getError()"), "0");
    EXPECT_EQ(evalString("plain.join()"), "255 0 0 255,0 0 255 255");
    EXPECT_EQ(evalString("flipped.join()"), "0 0 255 255,255 0 0 255");
}

}  // namespace
