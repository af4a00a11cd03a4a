#pragma once
// NativeRenderer: the facade of the native display-list renderer that the script calls
// (the nr functions of `nimbo_native` and the classes NrNode, NativeBitmapData,
// NativeFilter and NativeRenderBuffer bind to it), with the process-wide id tables, the
// current DisplayList and renderer, the font mapping and the per-frame update callbacks.
// Main (JavaScript) thread only.
//
// How the pieces plug in:
// - Renderer back end: RendererBackend (RendererBackend.h) is everything the facade and
//   the display list ask of the renderer: init, sizes, begin/clear/render/end, targets,
//   read-back, custom images, render buffers (RenderBufferBase) and cache targets. init()
//   makes the renderer through the factory: the GL back end (OpenGLRenderer) by default,
//   another one given to setRendererFactory, or with an empty factory a StandInRenderer
//   that draws nothing. The back end's end() runs its commands and then calls
//   NativeRenderer::flushReleases().
// - Bitmap-data textures: BitmapData::texture holds a BitmapTexture, the back end's
//   texture holder, made by the back end on first use and dropped with the record.
// - Node kinds: NodeFactory.cpp maps script types to classes. Types whose class is not
//   built yet get a plain node (or container) of the right kind, so every command still
//   parses and the tree still works; a kind class replaces its entry and overrides the
//   DisplayNode hooks (applyCommand, graphics, armatureBox, sizes, measureContent).
// - Text nodes answer the text queries through TextFieldMetrics.
// - Script classes hold: NrNode its DisplayNode (it is a NodeOwner, told when command 140
//   destroys the node); NativeBitmapData a BitmapDataRef; NativeFilter a FilterRef;
//   NativeRenderBuffer the render buffer's id. Their finalizers call the release functions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/graphics/native/Matrix2D.h"

namespace nimbo {

class BitmapData;
class BitmapDataRef;
class DisplayList;
class DisplayNode;
class FilterData;
class HandleTable;
class NodeOwner;
class RenderBufferBase;
struct RenderTarget;
class RendererBackend;
class ScriptObject;

// What a text node reports to the text queries.
class TextFieldMetrics {
public:
    virtual ~TextFieldMetrics() = default;
    virtual float laidOutTextWidth() = 0;
    virtual float laidOutTextHeight() = 0;
};

// A per-frame update (particle systems register one while they run).
class UpdateCallback {
public:
    virtual ~UpdateCallback() = default;
    virtual void update(float dtMilliseconds) = 0;
};

class NativeRenderer {
public:
    using RendererFactory = std::function<std::unique_ptr<RendererBackend>()>;

    // The nr functions.
    static void init();
    static void setRenderMode(std::int32_t mode) {}
    static void resize(float width, float height);
    static void update(const void* data, size_t byteLength);
    static void updateCallbackList(float dt);
    static void render();
    static void renderDisplayObject(std::int32_t id, float scale, bool useOffset, float offsetX, float offsetY);
    static void renderDisplayObject2(std::int32_t id, float x, float y);
    static void sendTextFieldData(std::int32_t id, std::string_view text);
    static std::string localToGlobal(std::int32_t id, float x, float y);
    static std::string globalToLocal(std::int32_t id, float x, float y);
    static void getPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, void* dst,
                          size_t dstBytes);
    static void activeBuffer(std::int32_t id, std::int32_t width, std::int32_t height);
    static std::int32_t addCustomImageData(const void* bytes, size_t size, std::int32_t width,
                                           std::int32_t height, std::int32_t mipmapCount, std::int32_t format);
    static void setCustomFont(const std::string& name, const std::string& font);
    static float getTextFieldWidth(std::int32_t id);
    static float getTextFieldHeight(std::int32_t id);
    static float getTextWidth(std::int32_t id);
    static float getTextHeight(std::int32_t id);

    // Player stop: clears the font mapping, flushes and deletes the display list, deletes
    // the renderer. Nodes stay with their NrNode objects.
    static void shutdown();

    // The back end's factory (OpenGLRenderer at first); an empty one gives the stand-in.
    static void setRendererFactory(RendererFactory factory);
    static DisplayList* displayList();
    static RendererBackend* renderer();

    // The id tables: nodes, bitmap data, filters, render buffers, custom images.
    static HandleTable& nodeTable();
    static HandleTable& bitmapDataTable();
    static HandleTable& filterTable();
    static HandleTable& renderBufferTable();
    static HandleTable& customImageTable();

    // Lookups: none for 0, negative, out-of-range or free ids.
    static DisplayNode* node(std::int64_t id);
    static BitmapData* bitmapData(std::int64_t id);
    static FilterData* filter(std::int64_t id);
    static RenderBufferBase* renderBuffer(std::int64_t id);

    // Script objects. Each create gives the object its native part; each release is the
    // script object's finalizer: with a display list the native part waits in a release
    // list until flushReleases, without one it is destroyed now.
    static DisplayNode* createNode(std::int32_t type, NodeOwner* owner);
    static void releaseNode(DisplayNode* node);
    // The handle carries the script object's reference.
    static BitmapDataRef* createBitmapData(ScriptObject* owner);
    static void releaseBitmapData(BitmapDataRef* ref);
    // The filter with one reference for the script object (kept in its FilterRef).
    static FilterData* createFilter(ScriptObject* owner);
    static void releaseFilter(FilterData* filter);
    // None without a renderer.
    static RenderBufferBase* createRenderBuffer(ScriptObject* owner);
    static void releaseRenderBuffer(std::int32_t id, ScriptObject* owner);
    // A render buffer the render walk no longer needs (cache and offscreen targets).
    static void queueRenderBufferRelease(std::int32_t id);

    // Destroy now (commands 140, 142, 172, and the flush).
    static void destroyNode(DisplayNode* node);
    static void destroyFilter(FilterData* filter);
    static void destroyBitmapData(BitmapData* data);
    // A node's cache target goes back to the renderer.
    static void releaseRenderTarget(RenderTarget* target);

    // After a frame's render commands ran.
    static void flushReleases();

    // The font used in place of `name` (the name itself when unmapped).
    static std::string mappedFont(const std::string& name);

    // The per-frame update list, in registration order.
    static void addUpdateCallback(UpdateCallback* callback);
    static void removeUpdateCallback(UpdateCallback* callback);
};

}  // namespace nimbo
