/*
 * The process-wide entry point of the native renderer. A single lazily made State holds the handle
 * tables for nodes, bitmap data, filters, render buffers and custom images, plus the display list,
 * the backend, the font mapping and the update callbacks. init makes a fresh list and a backend
 * from the factory. update runs command buffers against the list, and render walks the list's root
 * at the canvas scale. Releases from script are deferred while a display list exists: ids or refs
 * are queued on it and destroyed at flushReleases. Without a list they are destroyed at once.
 * Text-field queries and coordinate conversions look nodes up by id and answer with fallback
 * values for unknown ids.
 */
#include "runtime/graphics/native/NativeRenderer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/DisplayListCommands.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NodeFactory.h"
#include "runtime/graphics/native/OpenGLRenderer.h"
#include "runtime/graphics/native/RendererBackend.h"
#include "runtime/services/files/HandleTable.h"

namespace nimbo {

namespace {

// Process-wide state, made on first use and kept for the process.
struct State {
    // Each table hands out the id an object is later looked up and removed by.
    HandleTable nodes, bitmapData, filters, renderBuffers, customImages;
    std::map<std::string, std::string> fontMapping;
    // This is created by the first addUpdateCallback and stays null until then.
    std::vector<UpdateCallback*>* updateCallbacks = nullptr;
    std::unique_ptr<DisplayList> displayList;
    std::unique_ptr<RendererBackend> renderer;
    // The GL back end until a test installs another (or none, for the stand-in).
    NativeRenderer::RendererFactory factory = [] { return std::make_unique<OpenGLRenderer>(); };
};

State& state() {
    // The State is allocated and not deleted, so the tables stay reachable from any call for the
    // rest of the process, including during static teardown.
    static State* s = new State();
    return *s;
}

std::unique_ptr<RendererBackend> makeRenderer() {
    State& s = state();
    if (s.factory) return s.factory();
    return std::make_unique<StandInRenderer>();
}

// Truncation to int for sizes from script: NaN gives 0, values beyond int are clamped.
int truncateToInt(float v) {
    if (std::isnan(v)) return 0;
    // 2147483520 is the largest float below 2^31, and converting anything at or above 2^31 to int
    // is undefined. For example, 3e9 gives 2147483647, while -1.7 truncates to -1.
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

// Cache targets belong to the renderer that made them: before it goes, they go back to it and
// each cached node draws its picture again into a target of the next renderer.
void releaseNodeCaches() {
    state().nodes.forEach([](std::uint32_t, void* object) {
        auto* node = static_cast<DisplayNode*>(object);
        if (!node->cache) return;
        node->releaseCache();
        // Marking the node dirty makes the next render draw its picture into a new target.
        node->dirty = true;
    });
}

std::string formatPoint(float x, float y) {
    char text[128];
    // %f keeps six decimals, so (10, 20.5) gives "10.000000,20.500000".
    std::snprintf(text, sizeof text, "%f,%f", static_cast<double>(x), static_cast<double>(y));
    return text;
}

}  // namespace

HandleTable& NativeRenderer::nodeTable() { return state().nodes; }
HandleTable& NativeRenderer::bitmapDataTable() { return state().bitmapData; }
HandleTable& NativeRenderer::filterTable() { return state().filters; }
HandleTable& NativeRenderer::renderBufferTable() { return state().renderBuffers; }
HandleTable& NativeRenderer::customImageTable() { return state().customImages; }

DisplayList* NativeRenderer::displayList() { return state().displayList.get(); }
RendererBackend* NativeRenderer::renderer() { return state().renderer.get(); }

void NativeRenderer::setRendererFactory(RendererFactory factory) { state().factory = std::move(factory); }

DisplayNode* NativeRenderer::node(std::int64_t id) { return state().nodes.get<DisplayNode>(id); }
BitmapData* NativeRenderer::bitmapData(std::int64_t id) { return state().bitmapData.get<BitmapData>(id); }
FilterData* NativeRenderer::filter(std::int64_t id) { return state().filters.get<FilterData>(id); }
RenderBufferBase* NativeRenderer::renderBuffer(std::int64_t id) {
    return state().renderBuffers.get<RenderBufferBase>(id);
}

// nr functions

void NativeRenderer::init() {
    State& s = state();
    // A second init replaces both objects; what the old list still holds is released first.
    if (s.renderer) releaseNodeCaches();
    if (s.displayList) s.displayList->flushReleases();
    s.displayList = std::make_unique<DisplayList>();
    // The old backend is destroyed before the new one is made, so the two never exist at once.
    s.renderer.reset();
    s.renderer = makeRenderer();
    s.renderer->initGL();
}

void NativeRenderer::resize(float width, float height) {
    // The layout gets the truncated pixel size, while the backend gets the unrounded one. Before
    // GL exists, the backend only stores the size for later.
    float w = width * CanvasLayout::canvasScaleX();
    float h = height * CanvasLayout::canvasScaleY();
    CanvasLayout::setCanvasWidth(truncateToInt(w));
    CanvasLayout::setCanvasHeight(truncateToInt(h));
    RendererBackend* r = renderer();
    if (!r) return;
    if (r->hasGL())
        r->resize(w, h);
    else
        r->setPendingSize(w, h);
}

void NativeRenderer::update(const void* data, size_t byteLength) {
    // Before init or after shutdown there is no list, and the data is ignored.
    if (DisplayList* list = displayList()) runCommands(*list, data, byteLength);
}

void NativeRenderer::updateCallbackList(float dt) {
    std::vector<UpdateCallback*>* list = state().updateCallbacks;
    if (!list) return;
    // The list is read again after each call: an entry that removes itself makes the next
    // one wait for the next pass.
    for (size_t i = 0; i < list->size(); ++i) (*list)[i]->update(dt);
}

void NativeRenderer::render() {
    RendererBackend* r = renderer();
    if (!r) return;
    r->begin();
    r->clear();
    DisplayList* list = displayList();
    if (list && list->root) {
        // The root is drawn scaled by the canvas scale with no translation. Without a root, an
        // error is logged but the frame is still begun, cleared and ended.
        r->render(list->root, Matrix2D{CanvasLayout::canvasScaleX(), 0, 0, CanvasLayout::canvasScaleY(), 0, 0});
    } else {
        Log::print(Log::Error, "%s render root is nullptr", "customRender");
    }
    r->end();
}

void NativeRenderer::renderDisplayObject(std::int32_t id, float scale, bool useOffset, float offsetX, float offsetY) {
    RendererBackend* r = renderer();
    DisplayNode* n = node(id);
    if (!r || !n) return;
    // The scaled offset moves the node's point (offsetX, offsetY) to the origin. For example,
    // scale 2 and offsetX 10 give tx = -20. Bounds are re-measured only in this case.
    Matrix2D m{scale, 0, 0, scale, 0, 0};
    if (useOffset) {
        m.tx = -offsetX * scale;
        m.ty = -offsetY * scale;
        n->bounds = n->measure(false);
    }
    r->begin();
    r->clear();
    r->render(n, m);
    r->end();
}

void NativeRenderer::renderDisplayObject2(std::int32_t id, float x, float y) {
    RendererBackend* r = renderer();
    DisplayNode* n = node(id);
    if (!r || !n) return;
    r->begin();
    r->clear();
    // This draws the node translated by (x, y) with no scaling.
    r->render(n, Matrix2D{1, 0, 0, 1, x, y});
    r->end();
}

void NativeRenderer::sendTextFieldData(std::int32_t, std::string_view) {
    Log::print(Log::Error, "%s DEPRECATE TEXTFIELD INTERFACE !! ", "sendTextFieldData");
}

std::string NativeRenderer::localToGlobal(std::int32_t id, float x, float y) {
    DisplayNode* n = node(id);
    // An unknown id gives "0,0" rather than an error.
    if (!n) return "0,0";
    Matrix2D m = n->worldMatrix();
    return formatPoint(m.mapX(x, y), m.mapY(x, y));
}

std::string NativeRenderer::globalToLocal(std::int32_t id, float x, float y) {
    DisplayNode* n = node(id);
    if (!n) return "0,0";
    // The inverse is stored on the node as well as used here.
    n->inverseWorldMatrix = invert(n->worldMatrix());
    const Matrix2D& m = n->inverseWorldMatrix;
    return formatPoint(m.mapX(x, y), m.mapY(x, y));
}

void NativeRenderer::getPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, void* dst,
                               size_t dstBytes) {
    // Without a backend, dst is left untouched.
    if (RendererBackend* r = renderer()) r->getPixels(x, y, width, height, dst, dstBytes);
}

void NativeRenderer::activeBuffer(std::int32_t id, std::int32_t width, std::int32_t height) {
    if (RendererBackend* r = renderer()) r->setActiveBuffer(id, width, height);
}

std::int32_t NativeRenderer::addCustomImageData(const void* bytes, size_t size, std::int32_t width,
                                                std::int32_t height, std::int32_t mipmapCount, std::int32_t format) {
    RendererBackend* r = renderer();
    // -1 tells the caller no image was added because no backend exists.
    if (!r) return -1;
    return r->addCustomImage(bytes, size, width, height, mipmapCount, format);
}

void NativeRenderer::setCustomFont(const std::string& name, const std::string& font) {
    // Setting a name again replaces its earlier font.
    state().fontMapping[name] = font;
}

std::string NativeRenderer::mappedFont(const std::string& name) {
    const auto& mapping = state().fontMapping;
    auto it = mapping.find(name);
    // Names with no mapping are returned unchanged.
    return it == mapping.end() ? name : it->second;
}

namespace {

DisplayNode* textNodeFor(const char* function, std::int32_t id) {
    if (!NativeRenderer::displayList()) {
        Log::print(Log::Warning, "%s no displaylist!", function);
        return nullptr;
    }
    DisplayNode* n = NativeRenderer::node(id);
    // Unknown ids and nodes that are not text nodes give null, which the callers turn into -1.
    return n && n->kind == kTextNode ? n : nullptr;
}

}  // namespace

float NativeRenderer::getTextFieldWidth(std::int32_t id) {
    DisplayNode* n = textNodeFor("getTextFieldWidth", id);
    return n ? n->getWidth() : -1;
}

float NativeRenderer::getTextFieldHeight(std::int32_t id) {
    DisplayNode* n = textNodeFor("getTextFieldHeight", id);
    return n ? n->getHeight() : -1;
}

float NativeRenderer::getTextWidth(std::int32_t id) {
    DisplayNode* n = textNodeFor("getTextWidth", id);
    if (!n) return -1;
    auto* metrics = dynamic_cast<TextFieldMetrics*>(n);
    // A text node without TextFieldMetrics gives 0, not -1.
    return metrics ? metrics->laidOutTextWidth() : 0;
}

float NativeRenderer::getTextHeight(std::int32_t id) {
    DisplayNode* n = textNodeFor("getTextHeight", id);
    if (!n) return -1;
    auto* metrics = dynamic_cast<TextFieldMetrics*>(n);
    return metrics ? metrics->laidOutTextHeight() : 0;
}

void NativeRenderer::shutdown() {
    State& s = state();
    s.fontMapping.clear();
    // Caches go back to the renderer while it still exists, and queued releases are flushed before
    // the list goes. The renderer is reset last. The handle tables themselves keep their entries.
    if (s.renderer) releaseNodeCaches();
    if (s.displayList) {
        s.displayList->flushReleases();
        s.displayList.reset();
    }
    s.renderer.reset();
}

// Script objects

DisplayNode* NativeRenderer::createNode(std::int32_t type, NodeOwner* owner) {
    // Type 13 becomes the list's root, replacing any earlier root, so it cannot be made without a
    // list.
    if (type == 13 && !displayList()) return nullptr;
    DisplayNode* n = NodeFactory::make(type);
    if (!n) return nullptr;
    n->id = static_cast<std::int32_t>(state().nodes.add(n));
    n->owner = owner;
    if (type == 13) displayList()->root = n;
    return n;
}

void NativeRenderer::releaseNode(DisplayNode* n) {
    if (!n) return;
    // With the owner cleared, destroyNode does not notify the script object of its own release.
    n->owner = nullptr;
    if (DisplayList* list = displayList())
        list->releasedNodes.push_back(n->id);
    else
        destroyNode(n);
}

void NativeRenderer::destroyNode(DisplayNode* n) {
    if (!n) return;
    if (NodeOwner* owner = n->owner) {
        n->owner = nullptr;
        // The owner is detached before the call, so it is notified at most once.
        owner->nodeDestroyed(n);
    }
    delete n;
}

BitmapDataRef* NativeRenderer::createBitmapData(ScriptObject* owner) {
    auto* data = new BitmapData();
    // BitmapData and its ref point to each other, and the caller receives the ref.
    data->ref = new BitmapDataRef(data);
    data->owner = owner;
    data->id = static_cast<std::int32_t>(state().bitmapData.add(data));
    return data->ref;
}

void NativeRenderer::releaseBitmapData(BitmapDataRef* ref) {
    if (!ref) return;
    // The data may already be destroyed, with the ref left empty.
    if (BitmapData* data = ref->get()) data->owner = nullptr;
    if (DisplayList* list = displayList()) {
        list->releasedBitmapData.push_back(ref);
        return;
    }
    if (BitmapData* data = ref->get()) destroyBitmapData(data);
    ref->release();
}

void NativeRenderer::destroyBitmapData(BitmapData* data) {
    if (!data) return;
    data->texture.reset();
    // Only positive ids are registered. Setting the id to -1 makes a second destroy skip the
    // table.
    if (data->id > 0) state().bitmapData.remove(data->id);
    data->id = -1;
    // The ref stays alive after the data is deleted, so its pointer is cleared.
    if (data->ref) data->ref->data_ = nullptr;
    delete data;
}

FilterData* NativeRenderer::createFilter(ScriptObject* owner) {
    auto* f = new FilterData();  // the table's reference
    f->owner = owner;
    f->id = static_cast<std::int32_t>(state().filters.add(f));
    f->addRef();  // the script object's reference
    return f;
}

void NativeRenderer::releaseFilter(FilterData* f) {
    // Once destroyed, a filter ignores further releases and destroys.
    if (!f || !f->alive()) return;
    f->owner = nullptr;
    if (DisplayList* list = displayList())
        list->releasedFilters.push_back(f->id);
    else
        destroyFilter(f);
}

void NativeRenderer::destroyFilter(FilterData* f) {
    if (!f || !f->alive()) return;
    state().filters.remove(f->id);
    // The filter is marked before dropping the table's reference, so any remaining reference sees
    // it as destroyed.
    f->markDestroyed();
    f->release();  // the table's reference
}

RenderBufferBase* NativeRenderer::createRenderBuffer(ScriptObject* owner) {
    RendererBackend* r = renderer();
    if (!r) return nullptr;
    RenderBufferBase* buffer = r->createRenderBuffer();
    // The buffer registered itself in the table in its constructor.
    if (buffer) buffer->owner = owner;
    return buffer;
}

void NativeRenderer::releaseRenderBuffer(std::int32_t id, ScriptObject* owner) {
    RenderBufferBase* buffer = renderBuffer(id);
    // Only the owning script object can release the buffer; any other caller is ignored.
    if (!buffer || buffer->owner != owner) return;
    buffer->owner = nullptr;
    queueRenderBufferRelease(id);
}

void NativeRenderer::queueRenderBufferRelease(std::int32_t id) {
    if (DisplayList* list = displayList()) {
        list->releasedRenderBuffers.push_back(id);
        return;
    }
    RenderBufferBase* buffer = renderBuffer(id);
    // A buffer that has been given an owner again is kept.
    if (buffer && !buffer->owner) delete buffer;
}

void NativeRenderer::releaseRenderTarget(RenderTarget* target) {
    if (!target) return;
    if (RendererBackend* r = renderer()) r->releaseRenderTarget(target);
}

void NativeRenderer::flushReleases() {
    if (DisplayList* list = displayList()) list->flushReleases();
}

void NativeRenderer::addUpdateCallback(UpdateCallback* callback) {
    State& s = state();
    // The list is made on first use and kept.
    if (!s.updateCallbacks) s.updateCallbacks = new std::vector<UpdateCallback*>();
    s.updateCallbacks->push_back(callback);
}

void NativeRenderer::removeUpdateCallback(UpdateCallback* callback) {
    std::vector<UpdateCallback*>* list = state().updateCallbacks;
    if (!list) return;
    // Only the first matching entry is removed, so a callback added twice stays once.
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (*it == callback) {
            list->erase(it);
            return;
        }
    }
}

// Render buffers register themselves in the table.

RenderBufferBase::RenderBufferBase() {
    id = static_cast<std::int32_t>(NativeRenderer::renderBufferTable().add(this));
}

RenderBufferBase::~RenderBufferBase() {
    // Ids from the table are positive, so a buffer with no id skips removal.
    if (id > 0) NativeRenderer::renderBufferTable().remove(id);
}

void StandInRenderer::end() { NativeRenderer::flushReleases(); }

StandInRenderer::~StandInRenderer() {
    // The buffers are collected first, because each destructor removes itself from the table,
    // which would change it during forEach.
    std::vector<RenderBufferBase*> buffers;
    NativeRenderer::renderBufferTable().forEach(
        [&](std::uint32_t, void* object) { buffers.push_back(static_cast<RenderBufferBase*>(object)); });
    for (RenderBufferBase* buffer : buffers) delete buffer;
}

}  // namespace nimbo
