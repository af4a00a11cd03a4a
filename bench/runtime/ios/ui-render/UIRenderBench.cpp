// Drawing the platform's screens per frame: a tree of 200 views of which 50 are labels.
//  - Record: walking the unchanged tree into drawing operations (text images cached), the
//    work the player does every frame while a screen is up.
//  - RecordAndDraw: the same plus laying the picture over a 750×1334 framebuffer on Mesa's
//    software rasteriser (unchanged: the cached picture, one draw call; a glFinish per
//    frame so the GL work is counted).
//  - RedrawEveryFrame: one view changes colour every frame, so the whole picture is drawn
//    again through the path renderer before it is laid over.
//  - SmallViewOverGame: one 50×50 floating button over the 750×1334 game, unchanged, laid
//    over the game's frame every frame.
//  - EmptyTree: the cost of a frame with no screen over the game.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/gl/EAGLContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "runtime/ios/NimboUIOverlay.h"

namespace {

constexpr int kWidth = 375, kHeight = 667;
constexpr double kScale = 2;

// 10 panels of 20 views each: a rounded, bordered panel holding 14 plain boxes and 5 labels.
std::shared_ptr<ui::View> makeTree() {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    int views = 1, labels = 0;
    for (int p = 0; p < 10; ++p) {
        auto panel = ui::make<ui::View>(ui::Rect{8, 8 + p * 65.0, kWidth - 16, 60});
        panel->setBackgroundColor(ui::Color::rgba(0.1, 0.2, 0.3, 0.9));
        panel->layer().setCornerRadius(8);
        panel->layer().setBorderWidth(1);
        panel->layer().setBorderColor(ui::Color::whiteColor());
        root->addSubview(panel);
        ++views;
        for (int i = 0; i < 19 && views < 200; ++i, ++views) {
            if (i % 4 == 0 && labels < 50) {
                auto label = ui::make<ui::Label>(ui::Rect{4 + (i / 4) * 70.0, 4, 66, 20});
                label->setText("Item " + std::to_string(p * 19 + i) + " 金币");
                label->setFont(ui::Font::systemFont(12));
                label->setTextColor(ui::Color::whiteColor());
                panel->addSubview(label);
                ++labels;
            } else {
                auto box = ui::make<ui::View>(ui::Rect{4 + i * 18.0, 32, 16, 16});
                box->setBackgroundColor(ui::Color::rgba(i / 19.0, 0.5, 1 - i / 19.0));
                box->layer().setCornerRadius(i % 2 ? 4 : 0);
                panel->addSubview(box);
            }
        }
    }
    return root;
}

struct GLTarget {
    static constexpr int W = int(kWidth * kScale), H = int(kHeight * kScale);
    GLTarget() {
        context = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
        ok = context && gl::EAGLContext::setCurrentContext(context);
        if (!ok) return;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, W, H);
        glGenRenderbuffers(1, &stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, W, H);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    }
    ~GLTarget() {
        if (!ok) return;
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &stencil);
        glDeleteRenderbuffers(1, &colour);
        gl::EAGLContext::setCurrentContext(nullptr);
    }
    std::shared_ptr<gl::EAGLContext> context;
    bool ok = false;
    GLuint colour = 0, stencil = 0, framebuffer = 0;
};

void Record(benchmark::State& state) {
    foundation::RunLoop::resetMain();
    auto tree = makeTree();
    ui::ViewRenderer renderer(kScale);
    renderer.update({tree.get()});
    for (auto _ : state) {
        bool changed = renderer.update({tree.get()});
        benchmark::DoNotOptimize(changed);
    }
    state.counters["ops"] = double(renderer.ops().size());
}
BENCHMARK(Record)->Unit(benchmark::kMicrosecond);

void RecordAndDraw(benchmark::State& state) {
    foundation::RunLoop::resetMain();
    GLTarget target;
    if (!target.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    auto tree = makeTree();
    {
        nimbo::NimboUIOverlay overlay(kScale);
        for (auto _ : state) {
            overlay.renderer().update({tree.get()});
            overlay.draw(target.framebuffer, GLTarget::W, GLTarget::H);
            glFinish();
        }
        state.counters["drawCalls"] = overlay.lastDrawCalls();
        overlay.releaseGL();
    }
}
BENCHMARK(RecordAndDraw)->Unit(benchmark::kMillisecond);

void RedrawEveryFrame(benchmark::State& state) {
    foundation::RunLoop::resetMain();
    GLTarget target;
    if (!target.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    auto tree = makeTree();
    ui::View* changing = tree->subviews().front().get();
    {
        nimbo::NimboUIOverlay overlay(kScale);
        int frame = 0;
        for (auto _ : state) {
            changing->setBackgroundColor(ui::Color::rgba(0.1, 0.2, (++frame % 2) ? 0.3 : 0.4, 0.9));
            overlay.renderer().update({tree.get()});
            overlay.draw(target.framebuffer, GLTarget::W, GLTarget::H);
            glFinish();
        }
        state.counters["drawCalls"] = overlay.lastDrawCalls();
        overlay.releaseGL();
    }
}
BENCHMARK(RedrawEveryFrame)->Unit(benchmark::kMillisecond);

void SmallViewOverGame(benchmark::State& state) {
    foundation::RunLoop::resetMain();
    GLTarget target;
    if (!target.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    auto root = ui::make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    auto button = ui::make<ui::View>(ui::Rect{10, 200, 50, 50});
    button->setBackgroundColor(ui::Color::rgba(0.2, 0.6, 1, 0.9));
    button->layer().setCornerRadius(25);
    root->addSubview(button);
    {
        nimbo::NimboUIOverlay overlay(kScale);
        for (auto _ : state) {
            overlay.renderer().update({root.get()});
            overlay.draw(target.framebuffer, GLTarget::W, GLTarget::H);
            glFinish();
        }
        state.counters["drawCalls"] = overlay.lastDrawCalls();
        overlay.releaseGL();
    }
}
BENCHMARK(SmallViewOverGame)->Unit(benchmark::kMillisecond);

void EmptyTree(benchmark::State& state) {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    nimbo::NimboUIOverlay overlay(kScale);
    for (auto _ : state) {
        overlay.renderer().update({root.get()});
        benchmark::DoNotOptimize(overlay.draw(1, GLTarget::W, GLTarget::H));
    }
}
BENCHMARK(EmptyTree);

}  // namespace
