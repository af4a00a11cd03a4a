#pragma once
// The handful of JavaScriptCore handle types that the engine's headers mention. They are the
// engine's own opaque pointer types, declared here so that headers stay free of the engine's
// headers; .cpp files that call the engine include <JavaScriptCore/JavaScript.h> themselves.
#include <cstddef>

typedef const struct OpaqueJSContextGroup* JSContextGroupRef;
typedef const struct OpaqueJSContext* JSContextRef;
typedef struct OpaqueJSContext* JSGlobalContextRef;
typedef struct OpaqueJSString* JSStringRef;
typedef struct OpaqueJSClass* JSClassRef;
typedef const struct OpaqueJSValue* JSValueRef;
typedef struct OpaqueJSValue* JSObjectRef;

typedef JSValueRef (*JSObjectCallAsFunctionCallback)(JSContextRef ctx, JSObjectRef function,
                                                     JSObjectRef thisObject, size_t argumentCount,
                                                     const JSValueRef arguments[], JSValueRef* exception);
typedef JSObjectRef (*JSObjectCallAsConstructorCallback)(JSContextRef ctx, JSObjectRef constructor,
                                                         size_t argumentCount, const JSValueRef arguments[],
                                                         JSValueRef* exception);
typedef JSValueRef (*JSObjectGetPropertyCallback)(JSContextRef ctx, JSObjectRef object,
                                                  JSStringRef propertyName, JSValueRef* exception);
typedef bool (*JSObjectSetPropertyCallback)(JSContextRef ctx, JSObjectRef object, JSStringRef propertyName,
                                            JSValueRef value, JSValueRef* exception);
