/*
 * Binds the four script handle classes to the native renderer. Each constructor asks
 * NativeRenderer for its native part, and each destructor hands that part back. Each ScriptClass
 * description is a function-local static, built on the first call to scriptClass(). Every class
 * gets a nativeId getter, and NativeFilter also gets setFilterData. registerNativeRendererClasses
 * installs the classes with constructor functions that build the C++ object from the call's
 * arguments.
 */
#include "runtime/graphics/native/NativeRendererClasses.h"

#include "runtime/core/script/ScriptClass.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RendererBackend.h"

namespace nimbo {

// --- NrNode ---

NrNode::NrNode(std::int32_t type) : node_(NativeRenderer::createNode(type, this)) {}

// A null node_ means the node is already gone (nodeDestroyed cleared it), so nothing is released
// twice.
NrNode::~NrNode() {
    if (node_) NativeRenderer::releaseNode(node_);
}

void NrNode::nodeDestroyed(DisplayNode* node) {
    // Only the node this object holds clears the pointer; a call for some other node leaves it
    // untouched.
    if (node == node_) node_ = nullptr;
}

// A particle system's finite emission has ended: the script's node hears "oncomplete".
void NrNode::notifyComplete() {
    // The call's result is not used, but it still has to be released.
    NativeValue result = callMethod(NativeValue::Undefined, "oncomplete", 0, nullptr);
    NativeValue::release(result);
}

void NrNode::memoryTaken(std::size_t bytes) {
    reportMemoryCost(bytes);
}

// Once the node has been destroyed, the script sees -1 instead of a stale id.
std::int32_t NrNode::nativeId() const { return node_ ? node_->id : -1; }

void NrNode::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

// --- NativeBitmapData ---

NativeBitmapData::NativeBitmapData() : ref_(NativeRenderer::createBitmapData(this)) {}

NativeBitmapData::~NativeBitmapData() { NativeRenderer::releaseBitmapData(ref_); }

std::int32_t NativeBitmapData::nativeId() const {
    // Both links can be empty: a missing ref or a destroyed record gives -1.
    BitmapData* data = ref_ ? ref_->get() : nullptr;
    return data ? data->id : -1;
}

void NativeBitmapData::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

// --- NativeFilter ---

NativeFilter::NativeFilter() : filter_(NativeRenderer::createFilter(this)) {}

NativeFilter::~NativeFilter() {
    // A filter that was never made has nothing to hand back.
    if (!filter_) return;
    NativeRenderer::releaseFilter(filter_);
    // The renderer is told first, and then the one reference this object holds is dropped.
    filter_->release();
}

std::int32_t NativeFilter::nativeId() const { return filter_ ? filter_->id : -1; }

void NativeFilter::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

// --- NativeRenderBuffer ---

NativeRenderBuffer::NativeRenderBuffer() {
    // With no renderer, id_ keeps -1 and the destructor skips the release.
    if (RenderBufferBase* buffer = NativeRenderer::createRenderBuffer(this)) id_ = buffer->id;
}

NativeRenderBuffer::~NativeRenderBuffer() {
    if (id_ >= 0) NativeRenderer::releaseRenderBuffer(id_, this);
}

void NativeRenderBuffer::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

// --- Script classes ---

namespace {

template <class T>
JSValueRef getNativeId(T& self, ScriptCall& call) {
    return call.number(self.nativeId());
}

JSValueRef callSetFilterData(NativeFilter& self, ScriptCall& call) {
    // A missing argument reads as the text "undefined".
    if (FilterData* filter = self.filter()) filter->setFilterData(call.toString(0), call.toString(1), call.toString(2));
    return call.undefined();
}

NrNode* constructNode(ScriptCall& call) { return new NrNode(call.toInt(0)); }
NativeBitmapData* constructBitmapData(ScriptCall&) { return new NativeBitmapData(); }
NativeFilter* constructFilter(ScriptCall&) { return new NativeFilter(); }
NativeRenderBuffer* constructRenderBuffer(ScriptCall&) { return new NativeRenderBuffer(); }

template <class T, T* (*Construct)(ScriptCall&)>
void install(JSContextRef ctx, JSObjectRef target) {
    // A null target only forces the class to be created, without putting a constructor anywhere.
    if (target)
        T::scriptClass().install(ctx, target, bindConstructor<T, Construct>);
    else
        T::scriptClass().classRef();
}

}  // namespace

ScriptClass& NrNode::scriptClass() {
    static ScriptClass cls("NrNode", {}, {{"nativeId", bindGetter<NrNode, getNativeId<NrNode>>}});
    return cls;
}

ScriptClass& NativeBitmapData::scriptClass() {
    static ScriptClass cls("NativeBitmapData", {},
                           {{"nativeId", bindGetter<NativeBitmapData, getNativeId<NativeBitmapData>>}});
    return cls;
}

ScriptClass& NativeFilter::scriptClass() {
    static ScriptClass cls("NativeFilter", {{"setFilterData", bindMethod<NativeFilter, callSetFilterData>}},
                           {{"nativeId", bindGetter<NativeFilter, getNativeId<NativeFilter>>}});
    return cls;
}

ScriptClass& NativeRenderBuffer::scriptClass() {
    static ScriptClass cls("NativeRenderBuffer", {},
                           {{"nativeId", bindGetter<NativeRenderBuffer, getNativeId<NativeRenderBuffer>>}});
    return cls;
}

// The call order fixes the installation order.
void registerNativeRendererClasses(JSContextRef ctx, JSObjectRef target) {
    install<NrNode, constructNode>(ctx, target);
    install<NativeBitmapData, constructBitmapData>(ctx, target);
    install<NativeFilter, constructFilter>(ctx, target);
    install<NativeRenderBuffer, constructRenderBuffer>(ctx, target);
}

}  // namespace nimbo
