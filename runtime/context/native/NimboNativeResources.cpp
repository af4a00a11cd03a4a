#include "runtime/context/native/NimboNativeResources.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "runtime/context/NativeContext.h"
#include "runtime/context/native/ScriptRequestListener.h"
#include "runtime/core/foundation/ByteBuffer.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/TextEncoding.h"
#include "runtime/core/script/TypedArrayView.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/ResourceCache.h"
#include "runtime/services/net/HttpTask.h"
#include "runtime/services/net/Network.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {
namespace {

// The request body: a string's UTF-8 bytes (all of them: a NUL is a character like any
// other), or the bytes of a typed array or ArrayBuffer; any other value sends none.
void takeBody(ScriptCall& c, size_t index, RequestInfo& info) {
    JSValueRef value = c.arg(index);
    if (!value) return;
    if (ScriptValue::typeOf(c.ctx, value) == ScriptValue::String) {
        std::string text = ScriptValue::toStdString(c.ctx, value);
        if (!text.empty()) info.body.copyFrom(text.data(), text.size());
        return;
    }
    TypedArrayView view(c, index);
    if (view.data && view.byteLength) info.body.copyFrom(view.data, view.byteLength);
}

// Header lines whose name or value holds a line break would let a script write further
// header lines (or a body) into the request: they are left out.
void dropBrokenHeaders(RequestInfo& info) {
    auto broken = [](const std::string& line) { return line.find_first_of("\r\n") != std::string::npos; };
    size_t before = info.headers.size();
    info.headers.erase(std::remove_if(info.headers.begin(), info.headers.end(), broken), info.headers.end());
    if (info.headers.size() != before)
        Log::print(Log::Error, "NimboNative: %zu request header(s) with a line break refused", before - info.headers.size());
}

// Header values are bytes. A value whose characters all lie within U+0000 to U+00FF (the
// only ones XMLHttpRequest lets through) goes out as one byte per character, as the web
// sends it, not as its UTF-8; a value with a wider character keeps its UTF-8.
void latin1HeaderValues(RequestInfo& info) {
    for (std::string& line : info.headers) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string bytes;
        if (utf8ToLatin1(line.substr(colon + 1), bytes)) line = line.substr(0, colon + 1) + bytes;
    }
}

// The method argument as the request's code and, for any other method, its verb in upper
// case. False when it is no string, no HTTP method token or a method that browsers refuse
// to send (CONNECT, TRACE, TRACK).
bool takeMethod(ScriptCall& c, size_t index, RequestInfo& info) {
    JSValueRef value = c.arg(index);
    if (!value || ScriptValue::typeOf(c.ctx, value) != ScriptValue::String) return false;
    std::string text = ScriptValue::toStdString(c.ctx, value);
    info.method = requestMethodCode(text);
    if (info.method != RequestInfo::Other) return true;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::toupper(ch); });
    info.verb = text;
    return RequestInfo::isValidVerb(text) && !RequestInfo::isForbiddenVerb(text);
}

// Makes the call throw an Error with the message.
JSValueRef throwError(ScriptCall& c, const std::string& message) {
    JSValueRef text = ScriptValue::makeString(c.ctx, message);
    JSObjectRef error = JSObjectMakeError(c.ctx, 1, &text, nullptr);
    if (c.exception) *c.exception = error;
    return JSValueMakeUndefined(c.ctx);
}

enum class Started { Request, NoMethod };

// url, method, headers, body, binary, listener, timeout. Gives the request id, or -1 when
// nothing started or a local copy answered; an invalid method starts nothing and is the
// caller's to throw.
Started startRequest(ScriptCall& c, bool bypassCache, bool sync, long* id) {
    *id = -1;
    CoreObject* listener = CoreObject::fromScript(c.ctx, c.arg(5));
    if (!listener) return Started::Request;
    auto* info = new RequestInfo();
    if (!takeMethod(c, 1, *info)) {
        delete info;
        listener->releaseRef();
        return Started::NoMethod;
    }
    NativeContext* runtime = NativeContext::current();
    if (!runtime || !runtime->network) {
        delete info;
        listener->releaseRef();
        return Started::Request;
    }
    info->url = c.toString(0);
    if (bypassCache && info->method == RequestInfo::Get) info->method = RequestInfo::GetNoCache;
    // The page's requests follow the HTTP caching of what they fetch; the two-argument
    // loadResource of images, sounds and scripts keeps the local copy once it has one.
    if (info->method == RequestInfo::Get) info->checkCacheFreshness = true;
    info->addHeadersFromJson(c.toString(2));
    latin1HeaderValues(*info);
    dropBrokenHeaders(*info);
    takeBody(c, 3, *info);
    if (c.threw()) {
        // A body the call refuses (a view of a resizable buffer) sends nothing.
        delete info;
        listener->releaseRef();
        return Started::Request;
    }
    info->bytesWanted = c.toBool(4);
    info->timeout = c.toUInt(6);
    auto* scriptListener = new ScriptRequestListener(info->url, listener);
    listener->releaseRef();
    *id = sync ? runtime->network->requestSync(info, scriptListener) : runtime->network->request(info, scriptListener);
    return Started::Request;
}

// Runs startRequest for a binding: the request id as a number (undefined for the
// synchronous form), or the error of an invalid method.
JSValueRef requestCall(ScriptCall& c, bool bypassCache, bool sync) {
    long id = -1;
    if (startRequest(c, bypassCache, sync, &id) == Started::NoMethod)
        return throwError(c, "invalid HTTP method: " + c.toString(1));
    return sync ? c.undefined() : c.number(static_cast<double>(id));
}

// ---- local reads

struct ReadTask {
    bool success = false;
    ByteBuffer data;
    std::string path;
    int kind = 0;  // 1 binary, else text
    std::string charset;
};

// Listener objects of reads under way on a worker, by read number (main thread only). The
// workers never touch them: a read that a stopped worker drops leaves only its entry here.
std::map<uint64_t, ScriptRef<CoreObject>>& pendingReads() {
    static auto* reads = new std::map<uint64_t, ScriptRef<CoreObject>>();
    return *reads;
}

void readLocal(ReadTask& task) {
    FileUtils& files = FileUtils::shared();
    task.success = files.isFileExist(task.path);
    if (task.success)
        task.data = files.getFileData(task.path, task.kind == 1, task.charset.empty() ? nullptr : task.charset.c_str());
}

void deliverRead(CoreObject* listener, ReadTask& task) {
    JSContextRef ctx = listener ? listener->scriptContext() : nullptr;
    if (!ctx) return;
    ScriptRef<CoreObject> keep(listener);
    NativeValue arg;
    const char* method = "onSuccess";
    if (!task.success) {
        method = "onError";
        arg = NativeValue::makeString("");
    } else if (task.kind == 1) {
        JSObjectRef buffer = ScriptValue::makeTypedArray(ctx, kScriptArrayBuffer, task.data.data(), task.data.size(), false);
        arg = buffer ? NativeValue::makeRaw(buffer) : NativeValue::null();
    } else if (task.data.isNull()) {
        arg = NativeValue::null();
    } else {
        arg = NativeValue::makeString(reinterpret_cast<const char*>(task.data.data()), task.data.size());
    }
    NativeValue result = listener->callMethod(0, method, 1, &arg);
    NativeValue::release(result);
    NativeValue::release(arg);
}

}  // namespace

int requestMethodCode(const std::string& method) {
    std::string lower = method;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (lower == "get") return RequestInfo::Get;
    if (lower == "post") return RequestInfo::Post;
    if (lower == "head") return RequestInfo::Head;
    if (lower == "put") return RequestInfo::Put;
    return RequestInfo::Other;
}

// loadResource(url, listener) loads as a text GET, and the seven-argument form as it is
// asked; both return the request id (-1 when a local copy answers), with which
// abortNetworkTask cancels it (an image whose source changed cancels the old one's). Any
// other argument count does nothing.
JSValueRef nimboLoadResource(ScriptCall& c) {
    if (c.argc == 7) return requestCall(c, false, false);
    if (c.argc != 2) return c.undefined();
    CoreObject* listener = CoreObject::fromScript(c.ctx, c.arg(1));
    if (!listener) return c.undefined();
    long id = -1;
    NativeContext* runtime = NativeContext::current();
    if (runtime && runtime->network) {
        auto* info = new RequestInfo();
        info->url = c.toString(0);
        info->method = RequestInfo::Get;
        id = runtime->network->request(info, new ScriptRequestListener(info->url, listener));
    }
    listener->releaseRef();
    return c.number(static_cast<double>(id));
}

// An eighth argument true answers a GET as httpRequest does: in memory, never from or into
// the URL's local copy (a request the page made with headers of its own: a range, a
// condition).
JSValueRef nimboLoadResourceSync(ScriptCall& c) { return requestCall(c, c.toBool(7), true); }

JSValueRef nimboHttpRequest(ScriptCall& c) { return requestCall(c, true, false); }

JSValueRef nimboAbortNetworkTask(ScriptCall& c) {
    double id = c.toNumber(0);
    if (!(id >= 0)) return c.undefined();  // negative ids and NaN
    NativeContext* runtime = NativeContext::current();
    if (runtime && runtime->network) runtime->network->abort(static_cast<long>(c.toInt(0)));
    return c.undefined();
}

// readResource(url, listener, kind, async, errorPage): onSuccess with the bytes (kind 1) or
// the text, or onError with "" when the resource is not local. With errorPage, what is read
// is the error page that the last request of the url was answered with (kept apart from the
// resource's copy).
JSValueRef nimboReadResource(ScriptCall& c) {
    CoreObject* listener = CoreObject::fromScript(c.ctx, c.arg(1));
    if (!listener) return c.undefined();
    auto task = std::make_shared<ReadTask>();
    task->kind = c.toInt(2);
    bool async = c.toBool(3);
    bool errorPage = c.toBool(4);
    std::string url = c.toString(0);
    NativeContext* runtime = NativeContext::current();
    if (ResourceCache* cache = runtime ? runtime->resourceCache() : nullptr) {
        ResolvedResource resolved;
        if (cache->resolveUrl(url, &resolved)) {
            bool overHttp = resolved.kind == ResolvedResource::Cache || resolved.kind == ResolvedResource::None;
            if (errorPage) {
                // Error pages come only over HTTP, and their headers are not kept.
                if (overHttp) task->path = apartBodyPathFor(resolved.path);
            } else {
                task->path = resolved.path;
                // Only a copy that came over HTTP has a charset: that of its stored headers.
                if (overHttp) task->charset = cache->getCachedCharset(url);
            }
        }
    }

    if (async && AsyncTaskManager::exists() && AsyncTaskManager::workerCount() > 0) {
        static uint64_t lastRead = 0;
        uint64_t number = ++lastRead;
        pendingReads()[number] = listener;
        listener->releaseRef();
        AsyncTaskManager::postTask(
            [number, task](void*) {
                auto it = pendingReads().find(number);
                if (it == pendingReads().end()) return;
                ScriptRef<CoreObject> held = std::move(it->second);
                pendingReads().erase(it);
                deliverRead(held.get(), *task);
            },
            nullptr, [task] { readLocal(*task); },
            // A read the runtime's stop dropped lets go of its listener.
            [number](void*) { pendingReads().erase(number); });
        return c.undefined();
    }
    readLocal(*task);
    {
        ScriptRef<CoreObject> held(listener);
        listener->releaseRef();
        deliverRead(held.get(), *task);
    }
    return c.undefined();
}

}  // namespace nimbo
