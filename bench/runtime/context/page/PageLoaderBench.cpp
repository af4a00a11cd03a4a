// The entry-page loader on a page of 200 inline scripts between paragraphs: the parse,
// the tree built node by node and the script steps, with scripts that do nothing, with
// each script evaluated by JavaScriptCore, and with each script writing a paragraph that
// is parsed at its place; and on a page of 200,000 nested elements, whose tree is capped in
// depth.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/context/page/DomDocument.h"
#include "runtime/context/page/DomParser.h"
#include "runtime/context/page/PageHost.h"

namespace {

std::string pageOf200Scripts() {
    std::string page = "<!DOCTYPE html><html><head><title>bench</title></head><body>\n";
    for (int i = 0; i < 200; ++i)
        page += "<p class='row'>paragraph " + std::to_string(i) + "</p>\n<script>var v" + std::to_string(i) + " = " +
                std::to_string(i) + ";</script>\n";
    return page + "</body></html>";
}

enum class Mode { Nothing, Evaluate, Write };

// Runs inline scripts as the mode says; counts them.
struct BenchHost : nimbo::PageHost {
    explicit BenchHost(Mode mode) : nimbo::PageHost(nullptr), mode(mode) {
        if (mode == Mode::Evaluate) context = JSGlobalContextCreate(nullptr);
    }
    ~BenchHost() override {
        if (context) JSGlobalContextRelease(context);
    }
    void runInlineScript(const std::string& source, const std::string&, int line) override {
        ++scripts;
        if (mode == Mode::Evaluate) {
            JSStringRef text = JSStringCreateWithUTF8CString(source.c_str());
            JSEvaluateScript(context, text, nullptr, nullptr, line, nullptr);
            JSStringRelease(text);
        } else if (mode == Mode::Write) {
            document->write("<p class='written'>written</p>");
        }
    }
    void onPageLoaded() override { loaded = true; }

    Mode mode;
    JSGlobalContextRef context = nullptr;
    nimbo::DomDocument* document = nullptr;
    int scripts = 0;
    bool loaded = false;
};

void loadPage(benchmark::State& state, Mode mode) {
    const std::string page = pageOf200Scripts();
    for (auto _ : state) {
        nimbo::ObjectRef<nimbo::DomParser> parser = nimbo::ObjectRef<nimbo::DomParser>::adopt(new nimbo::DomParser());
        auto host = std::make_unique<BenchHost>(mode);
        BenchHost* h = host.get();
        parser->setPageHost(std::move(host));
        h->document = parser->document();
        parser->document()->start("http://bench.test/index.html", page);
        if (h->scripts != 200 || !h->loaded) state.SkipWithError("the page did not load");
        benchmark::DoNotOptimize(parser->document()->nodeCount());
    }
    state.SetItemsProcessed(state.iterations() * 200);
}

void BM_PageNested200000Deep(benchmark::State& state) {
    std::string page = "<!DOCTYPE html><html><body>";
    for (int i = 0; i < 200000; ++i) page += "<div>";
    page += "x";
    for (int i = 0; i < 200000; ++i) page += "</div>";
    page += "</body></html>";
    for (auto _ : state) {
        nimbo::DomDocument document(nullptr);
        document.start("http://bench.test/deep.html", page);
        if (!document.finished()) state.SkipWithError("the page did not load");
        benchmark::DoNotOptimize(document.nodeCount());
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}

void BM_PageOf200InlineScripts(benchmark::State& state) { loadPage(state, Mode::Nothing); }
void BM_PageOf200InlineScriptsEvaluated(benchmark::State& state) { loadPage(state, Mode::Evaluate); }
void BM_PageOf200WritingScripts(benchmark::State& state) { loadPage(state, Mode::Write); }

}  // namespace

BENCHMARK(BM_PageOf200InlineScripts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageOf200InlineScriptsEvaluated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageOf200WritingScripts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageNested200000Deep)->Unit(benchmark::kMillisecond);
