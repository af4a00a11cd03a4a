#pragma once
// The script handle classes of the native renderer on `nimbo_native`: NrNode (a display-list
// node of a script type), NativeBitmapData (a bitmap-data record), NativeFilter (a filter
// with its shader texts) and NativeRenderBuffer (a render target of the renderer). Each JS
// object owns its native part, exposes its id as `nativeId` for the renderer's command
// buffers and, when collected, hands the part back to the renderer (queued for removal while
// a display list exists, freed at once otherwise). Main thread only.
#include <cstddef>
#include <cstdint>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTypes.h"
#include "runtime/graphics/native/DisplayNode.h"

namespace nimbo {

class BitmapDataRef;
class FilterData;
class ScriptClass;

class NrNode : public ScriptObject, public NodeOwner {
public:
    explicit NrNode(std::int32_t type);
    ~NrNode() override;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    void nodeDestroyed(DisplayNode* node) override;
    void notifyComplete() override;
    void memoryTaken(std::size_t bytes) override;
    // The node's id in the node table; -1 when the type has no node or the node was destroyed.
    std::int32_t nativeId() const;
    DisplayNode* node() const { return node_; }

private:
    DisplayNode* node_ = nullptr;
};

class NativeBitmapData : public ScriptObject {
public:
    NativeBitmapData();
    ~NativeBitmapData() override;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    // The record's id; -1 once the record was destroyed.
    std::int32_t nativeId() const;

private:
    BitmapDataRef* ref_ = nullptr;
};

class NativeFilter : public ScriptObject {
public:
    NativeFilter();
    ~NativeFilter() override;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    std::int32_t nativeId() const;
    FilterData* filter() const { return filter_; }

private:
    FilterData* filter_ = nullptr;  // one reference
};

class NativeRenderBuffer : public ScriptObject {
public:
    NativeRenderBuffer();
    ~NativeRenderBuffer() override;
    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;
    // -1 when no renderer could make a render target.
    std::int32_t nativeId() const { return id_; }

private:
    std::int32_t id_ = -1;
};

// Installs NrNode, NativeBitmapData, NativeFilter and NativeRenderBuffer on target, in this
// order (none: only makes the classes).
void registerNativeRendererClasses(JSContextRef ctx, JSObjectRef target);

}  // namespace nimbo
