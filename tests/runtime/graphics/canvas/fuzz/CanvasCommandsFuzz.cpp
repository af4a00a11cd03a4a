// Fuzzes the canvas 2D commands the script facade sends (styles, text, paths, images, pixel
// access and export) on an on-screen and an off-screen canvas drawn on Mesa. Pixel buffers
// are sized as the binding checks them (4 x w x h bytes, exactly, so that a write past them
// shows); sizes, coordinates and angles run through extreme values. Fonts come from the
// fixed mapping only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/text/FontRegistry.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "support/FuzzInput.h"

using namespace nimbo;
using testsupport::FuzzInput;

namespace {

// Built once and shared by every input: a 32×32 layer with a headless frame sink, a main GL
// context laid out on it, and two canvases, created with true and false, each sized 32×32.
struct World {
    std::shared_ptr<gl::CAEAGLLayer> layer = gl::CAEAGLLayer::create();
    std::unique_ptr<GLContextIOS> main;
    ObjectRef<CanvasRenderingContext2D> canvases[2];

    World() {
        // Drops all log output, so failing canvas calls do not flood the fuzzer's output.
        Log::setSystemLogSink([](int, std::string_view, std::string_view) {});
        text::FontSetup fonts;
        text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", fonts);
        fonts.useFontconfig = false;
        text::FontRegistry::configureShared(fonts);
        // Each process gets its own work directory (pid 1234 gives /tmp/nimbo-fuzz-canvas-1234/),
        // so fuzzers running in parallel do not share it.
        FileUtils::shared().setWorkDirectory("/tmp/nimbo-fuzz-canvas-" + std::to_string(::getpid()) + "/");
        FileSystem::initRoots(true);
        // The page layout is reset and set to the same 32×32 as the layer and canvases.
        CanvasLayout::reset(nullptr);
        CanvasLayout::setViewSize(32, 32);
        CanvasLayout::setCanvasWidth(32);
        CanvasLayout::setCanvasHeight(32);
        layer->setBounds(32, 32);
        layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
        main = std::make_unique<GLContextIOS>();
        main->layoutRenderbuffers(layer);
        // The main context is registered before the canvases are created, so they are created with
        // one in place.
        WebGLHost::setMainContext(main.get());
        canvases[0] = ObjectRef<CanvasRenderingContext2D>::adopt(CanvasRenderingContext2D::create(true));
        canvases[1] = ObjectRef<CanvasRenderingContext2D>::adopt(CanvasRenderingContext2D::create(false));
        for (auto& c : canvases) {
            c->setCanvasWidth(32);
            c->setCanvasHeight(32);
        }
    }
};

// Takes in.bytes(24) as raw bytes, so the string can hold any byte value, NUL included.
std::string text(FuzzInput& in) {
    std::vector<std::uint8_t> bytes = in.bytes(24);
    return std::string(bytes.begin(), bytes.end());
}

// Whether a script could hand a pixel array for w x h pixels (the binding takes none
// shorter); larger sizes are the binding's to refuse, not this program's to allocate.
bool fitsBuffer(int w, int h) { return w > 0 && h > 0 && std::int64_t(w) * h <= 1 << 16; }

// The next byte modulo 24 picks one command group. For example, 47 % 24 = 23 falls to the default
// case, which resizes the canvas. Every other argument is read from the input in the order the
// call's arguments are evaluated.
void step(CanvasRenderingContext2D& c, FuzzInput& in) {
    switch (in.byte() % 24) {
        case 0: c.setTransform(in.number(), in.number(), in.number(), in.number(), in.number(), in.number()); break;
        case 1: c.rotate(in.number()); c.scale(in.number(), in.number()); c.translate(in.number(), in.number()); break;
        case 2: if (in.flag()) c.save(); else c.restore(); break;
        case 3: c.nativeSetFillStyle(in.word()); c.nativeSetStrokeStyle(in.word()); break;
        case 4: {
            std::vector<std::uint8_t> bytes = in.bytes(96);
            // The style kind runs from -1 to 2, past its likely values at the low end, with the
            // pattern bytes and their count as given.
            c.nativeSetFillStyle(in.range(-1, 2), bytes.data(), static_cast<int>(bytes.size()));
            break;
        }
        case 5:
            c.nativeSetLineWidth(in.number());
            c.nativeSetLineCap(in.range(-1, 3));
            c.nativeSetGlobalAlpha(in.number());
            break;
        // The number is scaled by 8 to reach large font sizes.
        case 6: c.nativeSetFontInfo(in.number() * 8, in.flag(), in.flag()); break;
        case 7:
            c.nativeSetTextBaseline(text(in));
            c.nativeSetTextAlign(text(in));
            break;
        case 8: c.fillText(text(in), in.number(), in.number()); break;
        case 9: c.strokeText(text(in), in.number(), in.number()); break;
        case 10: c.nativeGetTextWidth(text(in)); c.fitTextLength(text(in), in.number()); break;
        case 11: c.beginPath(); c.moveTo(in.number(), in.number()); break;
        case 12: c.lineTo(in.number(), in.number()); c.quadraticCurveTo(in.number(), in.number(), in.number(), in.number()); break;
        case 13:
            c.bezierCurveTo(in.number(), in.number(), in.number(), in.number(), in.number(), in.number());
            break;
        // The end angle is scaled by 100, so arcs of many turns are drawn.
        case 14: c.nativeArc(in.number(), in.number(), in.number(), in.number(), in.number() * 100, in.flag()); break;
        case 15: c.rect(in.number(), in.number(), in.number(), in.number()); c.closePath(); break;
        case 16: if (in.flag()) c.fill(); else c.stroke(); break;
        case 17: c.clip(); break;
        case 18:
            c.fillRect(in.number(), in.number(), in.number(), in.number());
            c.clearRect(in.number(), in.number(), in.number(), in.number());
            break;
        case 19: {
            // As the binding: only with a buffer of 4 x w x h bytes.
            int x = in.range(-8, 40), y = in.range(-8, 40), w = in.range(-2, 40), h = in.range(-2, 40);
            if (fitsBuffer(w, h)) {
                std::vector<std::uint8_t> out(4u * static_cast<unsigned>(w) * static_cast<unsigned>(h));
                c.nativeGetImageData(x, y, w, h, out.data());
            }
            break;
        }
        case 20: {
            int w = in.range(-2, 24), h = in.range(-2, 24);
            if (fitsBuffer(w, h)) {
                // Every byte is 0x80, so the pixels put are a fixed, non-zero value; the last four
                // ranges give the dirty rectangle, which can fall outside the source.
                std::vector<std::uint8_t> data(4u * static_cast<unsigned>(w) * static_cast<unsigned>(h), 0x80);
                c.nativePutImageData(data.data(), w, h, in.range(-8, 40), in.range(-8, 40), in.range(-4, 30),
                                     in.range(-4, 30), in.range(-4, 30), in.range(-4, 30));
            }
            break;
        }
        case 21: c.toDataURL(); break;
        case 22:
            // Exports a region whose origin and sizes may lie outside the canvas or be negative.
            c.toTempFilePathSync(in.range(-8, 40), in.range(-8, 40), in.range(-2, 40), in.range(-2, 40),
                                 in.range(-2, 40), in.range(-2, 40), in.flag(), in.number());
            break;
        default:
            if (in.flag()) {
                // Sizes run from -2 to 48; the reset after each input puts back 32.
                c.setCanvasWidth(in.range(-2, 48));
            } else {
                c.setCanvasHeight(in.range(-2, 48));
            }
            break;
    }
}

}  // namespace

// Each input drives at most 64 steps, then returns both canvases to a fixed starting point.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The World is built on the first call and reused for every later input; it is never deleted.
    static World* world = new World();
    FuzzInput in(data, size);
    for (int steps = 0; steps < 64 && !in.done(); ++steps) {
        // The low bit of one byte picks the canvas; step then reads its own bytes.
        CanvasRenderingContext2D& c = *world->canvases[in.byte() & 1];
        step(c, in);
    }
    for (auto& c : world->canvases) {
        // At most 64 saves an input: restore them all, so the state stack does not grow.
        for (int k = 0; k < 64; ++k) c->restore();
        // Pending on-screen drawing is flushed before the canvas is reset.
        c->flushOnScreen();
        // The identity transform and the 32×32 size put back what World set, so the next input
        // starts from the same transform and size.
        c->setTransform(1, 0, 0, 1, 0, 0);
        c->setCanvasWidth(32);
        c->setCanvasHeight(32);
    }
    return 0;
}
