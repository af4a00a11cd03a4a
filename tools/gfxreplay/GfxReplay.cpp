/*
 * Replays a text fixture of display-list commands on a headless GL context and reads back the
 * drawn pixels, with PNG helpers for storing and loading pictures. replay tokenises each line and
 * creates a Scene on the size line that must come first. image, node and filter statements then
 * create renderer objects under script names. cmd arguments are packed into a buffer of 32-bit
 * words that frame hands to the renderer. Scene sets up process-wide state (canvas layout, GL
 * context, image system, task manager, native renderer) in start and tears it down in its
 * destructor.
 */
#include "tools/gfxreplay/GfxReplay.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "runtime/context/NativeContext.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/graphics/gl/GLContextIOS.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/OpenGLRenderer.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/services/files/HandleTable.h"

namespace gfxreplay {

namespace {

using namespace nimbo;

// Gives the canvas, the view and the style box the same W × H size at the origin with pixel ratio
// 1, so all their coordinates coincide.
void setLayout(int w, int h) {
    CanvasLayout::reset(nullptr);
    CanvasLayout::setDevicePixelRatio(1);
    CanvasLayout::setViewSize(w, h);
    CanvasLayout::setCanvasWidth(w);
    CanvasLayout::setCanvasHeight(h);
    CanvasLayout::setStyleWidth(w);
    CanvasLayout::setStyleHeight(h);
    CanvasLayout::setStyleLeft(0);
    CanvasLayout::setStyleTop(0);
}

// Splits a line into tokens; a quoted token keeps its quotes as a marker.
std::vector<std::string> tokens(const std::string& line) {
    // Whitespace separates tokens, and '#' ends the line only where a token would begin. A quoted
    // token is stored as '"' plus its contents without the closing quote: backslash-n becomes a
    // newline and a backslash before any other character keeps that character. An unterminated
    // quote runs to the end of the line.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string t;
        if (line[i] == '"') {
            t.push_back('"');
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    t.push_back(line[i] == 'n' ? '\n' : line[i]);
                } else {
                    t.push_back(line[i]);
                }
            }
            // Steps past the closing quote.
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.push_back(line[i++]);
        }
        out.push_back(t);
    }
    return out;
}

// The scene's process-wide state: GL, image system and the native renderer, torn down in
// reverse order.
class Scene {
public:
    // Order matters. The layout and layer bounds are set before the context lays out its
    // renderbuffers against the layer, and the context exists before WebGLHost, the image cache
    // and the renderer use it. shutdown runs before the factory is set and init is called, so any
    // renderer already running is replaced.
    bool start(int w, int h, std::string& error) {
        setLayout(w, h);
        layer_->setBounds(w, h);
        layer_->setFrameSink(std::make_shared<::gl::HeadlessFrameSink>());
        main_ = std::make_unique<GLContextIOS>();
        if (!main_->layoutRenderbuffers(layer_)) {
            error = "no GL context";
            return false;
        }
        WebGLHost::setMainContext(main_.get());
        runtime_ = std::make_unique<NativeContext>();
        runtime_->imageSystem = std::make_unique<ImageSystem>(runtime_.get());
        AsyncTaskManager::create();
        AsyncTaskManager::addWorker(runtime_.get());
        cache_ = std::make_unique<ImageCache>(main_.get());
        WebGLHost::setImageCache(cache_.get());
        NativeRenderer::shutdown();
        NativeRenderer::setRendererFactory([] { return std::make_unique<OpenGLRenderer>(); });
        NativeRenderer::init();
        NativeRenderer::resize(static_cast<float>(w), static_cast<float>(h));
        width_ = w;
        height_ = h;
        return true;
    }
    // Tears down roughly in reverse of start: the renderer, then each node still in the node table
    // that NativeRenderer::node still maps to it, then filters, bitmap data, images, cache, task
    // manager, GL context and layout. The guards on cache_ and runtime_ cover a Scene whose start
    // failed partway.
    ~Scene() {
        NativeRenderer::shutdown();
        std::vector<DisplayNode*> nodes;
        NativeRenderer::nodeTable().forEach([&](std::uint32_t, void* n) { nodes.push_back(static_cast<DisplayNode*>(n)); });
        for (DisplayNode* n : nodes)
            if (NativeRenderer::node(n->id) == n) NativeRenderer::destroyNode(n);
        NativeRenderer::nodeTable().reset();
        for (FilterData* f : filters_) NativeRenderer::releaseFilter(f);
        for (BitmapDataRef* ref : refs_) NativeRenderer::releaseBitmapData(ref);
        images_.clear();
        NativeRenderer::setRendererFactory(nullptr);
        if (cache_) WebGLHost::setImageCache(nullptr);
        cache_.reset();
        if (runtime_) AsyncTaskManager::destroy();
        runtime_.reset();
        main_.reset();
        WebGLHost::setMainContext(nullptr);
        SharedGLContext::resetForTesting();
        CanvasLayout::reset(nullptr);
    }

    // Pixel (x, y) takes c1 when x / cell + y / cell is even, else c2, each colour split
    // big-endian into R, G, B, A. With cell 4, pixel (5, 1) gives 1 + 0 = 1, so c2. The pixels are
    // loaded through a PNG data URL.
    std::int32_t image(int w, int h, int cell, std::uint32_t c1, std::uint32_t c2, std::string& error) {
        std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t c = ((x / cell + y / cell) % 2 == 0) ? c1 : c2;
                std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c >> 24, p[1] = c >> 16, p[2] = c >> 8, p[3] = c;
            }
        }
        auto image = ObjectRef<Image>::adopt(new Image());
        image->loadByBase64(encodePngDataUrl(rgba.data(), w, h, false, 0, 0));
        // The picture is decoded on a worker; its result comes through the main-thread queue.
        for (int i = 0; i < 1000 && !image->loaded(); ++i) {
            AsyncTaskManager::runMainThreadCallbacks();
            if (!image->loaded()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // After 1000 polls of about 2 ms each, roughly two seconds, the load counts as failed and
        // -1 reports it.
        if (!image->loaded()) {
            error = "image did not load";
            return -1;
        }
        // The bitmap data names the image by its id, and the Image object is held in images_ until
        // the scene is destroyed.
        BitmapDataRef* ref = NativeRenderer::createBitmapData(nullptr);
        refs_.push_back(ref);
        ref->get()->sourceKind = BitmapData::kImage;
        ref->get()->sourceId = static_cast<std::int32_t>(image->imageId());
        images_.push_back(std::move(image));
        return ref->get()->id;
    }
    std::int32_t filter() {
        FilterData* f = NativeRenderer::createFilter(nullptr);
        filters_.push_back(f);
        return f->id;
    }
    // Returns -1 when the renderer makes no node of that type. Nodes are not recorded here,
    // because the destructor walks the renderer's node table.
    std::int32_t node(int type) {
        DisplayNode* n = NativeRenderer::createNode(type, nullptr);
        return n ? n->id : -1;
    }
    // words is a two-word header followed by commands. Only when it holds more than the header is
    // word 1 set to the total word count and the buffer sent as count × 4 bytes, so a header plus
    // three command words sends words[1] = 5 and 20 bytes. Either way it is reset to {0, 2} and a
    // frame is rendered.
    void frame(std::vector<std::int32_t>& words) {
        if (words.size() > 2) {
            words[1] = static_cast<std::int32_t>(words.size());
            NativeRenderer::update(words.data(), words.size() * 4);
        }
        words.assign({0, 2});
        NativeRenderer::render();
    }
    // getPixels yields the bottom row first, and the copy flips the rows so Picture starts with
    // the top row. With height 4, output row 0 comes from source row 3.
    void read(Picture& out) {
        out.width = width_;
        out.height = height_;
        std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
        NativeRenderer::getPixels(0, 0, width_, height_, rows.data(), rows.size());
        out.rgba.resize(rows.size());
        size_t stride = static_cast<size_t>(width_) * 4;
        for (int y = 0; y < height_; ++y)
            std::memcpy(&out.rgba[y * stride], &rows[(height_ - 1 - y) * stride], stride);
    }

private:
    std::shared_ptr<::gl::CAEAGLLayer> layer_ = ::gl::CAEAGLLayer::create();
    std::unique_ptr<GLContextIOS> main_;
    std::unique_ptr<NativeContext> runtime_;
    std::unique_ptr<ImageCache> cache_;
    std::vector<ObjectRef<Image>> images_;
    std::vector<BitmapDataRef*> refs_;
    std::vector<FilterData*> filters_;
    int width_ = 0, height_ = 0;
};

// Packs the text into whole 32-bit words with at least one zero byte after it, text.size() / 4 + 1
// words in all, so "abc" takes one word and "abcd" two, the second all zero. Bytes go in memory
// order, so the word values follow the host's byte order.
void putText(std::vector<std::int32_t>& words, const std::string& text) {
    size_t n = text.size() / 4 + 1;
    std::vector<char> bytes(n * 4, 0);
    std::memcpy(bytes.data(), text.data(), text.size());
    for (size_t k = 0; k < n; ++k) {
        std::int32_t w;
        std::memcpy(&w, bytes.data() + k * 4, 4);
        words.push_back(w);
    }
}

}  // namespace

// words starts as the two-word header frame expects, and pending marks cmd words not yet sent by a
// frame. Any stoi, stoul, stof or stoll failure inside the try becomes "bad number" at the current
// line.
bool replay(const std::string& text, const std::string& baseName, Picture& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    std::unique_ptr<Scene> scene;
    std::map<std::string, std::int32_t> names;
    std::vector<std::int32_t> words{0, 2};
    bool pending = false;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = baseName + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    try {
        while (std::getline(lines, line)) {
            ++lineNumber;
            std::vector<std::string> t = tokens(line);
            if (t.empty()) continue;
            const std::string& op = t[0];
            if (op == "size") {
                // A second size fails because scene already exists.
                if (scene || t.size() != 3) return fail("size must come first, with width and height");
                int w = std::stoi(t[1]), h = std::stoi(t[2]);
                if (w < 1 || h < 1 || w > 1024 || h > 1024) return fail("size out of range");
                scene = std::make_unique<Scene>();
                if (!scene->start(w, h, error)) return fail(error);
                continue;
            }
            if (!scene) return fail("size must come first");
            // A statement whose argument count does not match its form falls through to "cannot
            // read". Reusing a name overwrites its id.
            if (op == "image" && t.size() == 7) {
                int w = std::stoi(t[2]), h = std::stoi(t[3]), cell = std::stoi(t[4]);
                if (w < 1 || h < 1 || w > 1024 || h > 1024 || cell < 1) return fail("image size out of range");
                // Colours parse as hex with or without 0x, and the result is cast to 32 bits.
                std::int32_t id = scene->image(w, h, cell, static_cast<std::uint32_t>(std::stoul(t[5], nullptr, 16)),
                                               static_cast<std::uint32_t>(std::stoul(t[6], nullptr, 16)), error);
                if (id < 0) return fail(error);
                names[t[1]] = id;
            } else if (op == "node" && t.size() == 3) {
                std::int32_t id = scene->node(std::stoi(t[2]));
                if (id < 0) return fail("no node of type " + t[2]);
                names[t[1]] = id;
            } else if (op == "filter" && t.size() == 2) {
                names[t[1]] = scene->filter();
            } else if (op == "cmd" && t.size() >= 2) {
                // Each argument becomes one or more words. A quoted token is packed by putText
                // without its marker quote, and $NAME is the id bound earlier. A token holding
                // '.', 'e' or 'E' and not starting with 0x is a float stored by its bit pattern,
                // so 1.5 becomes 0x3FC00000. Anything else is an integer whose base stoll picks
                // from its prefix, truncated to 32 bits.
                for (size_t k = 1; k < t.size(); ++k) {
                    const std::string& a = t[k];
                    if (a[0] == '"') {
                        putText(words, a.substr(1));
                    } else if (a[0] == '$') {
                        auto it = names.find(a.substr(1));
                        if (it == names.end()) return fail("unknown name " + a);
                        words.push_back(it->second);
                    } else if (a.rfind("0x", 0) != 0 && a.find_first_of(".eE") != std::string::npos) {
                        float f = std::stof(a);
                        std::int32_t w;
                        std::memcpy(&w, &f, 4);
                        words.push_back(w);
                    } else {
                        words.push_back(static_cast<std::int32_t>(std::stoll(a, nullptr, 0)));
                    }
                }
                pending = true;
            } else if (op == "frame" && t.size() == 1) {
                scene->frame(words);
                pending = false;
            } else {
                return fail("cannot read \"" + line + "\"");
            }
        }
    } catch (const std::exception&) {
        return fail("bad number");
    }
    if (!scene) {
        error = baseName + ": no size";
        return false;
    }
    // Any cmd words still pending are sent here before the pixels are read.
    if (pending || words.size() <= 2) scene->frame(words);
    scene->read(out);
    return true;
}

// The file's path names the fixture in error messages.
bool replayFile(const std::string& path, Picture& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return replay(text.str(), path, out, error);
}

// The picture's RGBA rows and size go to the runtime's image writer, whose result is returned.
bool writePng(const std::string& path, const Picture& picture) {
    return nimbo::writeImageFile(path, picture.rgba.data(), picture.width, picture.height, false, picture.width,
                                 picture.height, 4, 1, false);
}

// Decodes to four channels per pixel, copies the pixels into out and releases the decoder's buffer
// with free. out is left untouched when the file cannot be opened or decoded.
bool readPng(const std::string& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::uint8_t* pixels = nimbo::decodePngWithLibpng(bytes.data(), bytes.size(), &w, &h, 4);
    if (!pixels) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    std::free(pixels);
    return true;
}

}  // namespace gfxreplay
