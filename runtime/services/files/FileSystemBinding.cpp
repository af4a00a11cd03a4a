/*
 * Exposes FileSystem to JavaScriptCore scripts as an "fs" object set on a target object. Each js
 * function reads its arguments by position from the ScriptCall and wraps the callbacks argument in
 * CallbacksArg. It then forwards to the FileSystem operation of the same name, which reports back
 * through that object. Most return undefined. downloadFile and uploadFile return their request id
 * as a number, and toDiskPath returns its path string.
 */
#include "runtime/services/files/FileSystemBinding.h"

#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/files/FileSystem.h"

namespace nimbo {

namespace {

// The callbacks argument with one plain reference for the call; none unless an object.
class CallbacksArg {
public:
    // A missing or non-object argument leaves object_ empty, so FileSystem receives null and
    // reports nothing. object_ is released with the CallbacksArg at the end of each js function.
    CallbacksArg(const ScriptCall& call, size_t i) {
        JSValueRef v = call.arg(i);
        if (v && JSValueIsObject(call.ctx, v)) object_ = ObjectRef<ScriptObject>::adopt(ScriptObject::fromScript(call.ctx, v));
    }
    ScriptObject* get() const { return object_.get(); }

private:
    ObjectRef<ScriptObject> object_;
};

// The bytes of any typed array or ArrayBuffer; empty for anything else.
std::string bytesArg(const ScriptCall& call, size_t i) {
    JSValueRef v = call.arg(i);
    // A missing argument counts as no typed array, so a string passed to a Bin entry yields empty
    // bytes, not its text.
    int type = v ? ScriptValue::typedArrayType(call.ctx, v) : kScriptNotTypedArray;
    if (type == kScriptNotTypedArray) return {};
    ScriptValue::TypedArrayData data = ScriptValue::getTypedArrayData(call.ctx, v, type);
    // The byteLength bytes of the view are copied into the returned string; a null data pointer
    // gives empty.
    return data.data ? std::string(static_cast<const char*>(data.data), data.byteLength) : std::string();
}

// Arguments are path, callbacks, then async flag. When data, a second path or a flag comes second,
// the callbacks move to index 2 and the async flag to index 3.
JSValueRef jsAccess(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    FileSystem::access(c.toString(0), cb.get(), c.toBool(2));
    return c.undefined();
}

JSValueRef jsAppendFileString(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    // The String variants pass the script text as the bytes, while the Bin variants pass a typed
    // array's bytes through bytesArg.
    FileSystem::appendFile(c.toString(0), c.toString(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsAppendFileBin(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::appendFile(c.toString(0), bytesArg(c, 1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsWriteFileString(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::writeFile(c.toString(0), c.toString(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsWriteFileBin(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::writeFile(c.toString(0), bytesArg(c, 1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsReadFile(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    // Argument 2 is the binary mode; 1 asks for an ArrayBuffer.
    FileSystem::readFile(c.toString(0), c.toInt(2), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsRenameFile(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::rename(c.toString(0), c.toString(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsSaveFile(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::saveFile(c.toString(0), c.toString(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsStatFile(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    // Argument 1 is the recursive flag, ahead of the callbacks at index 2.
    FileSystem::stat(c.toString(0), c.toBool(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsUnlink(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    FileSystem::unlink(c.toString(0), cb.get(), c.toBool(2));
    return c.undefined();
}

JSValueRef jsMkdir(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::mkdir(c.toString(0), c.toBool(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsRmdir(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::rmdir(c.toString(0), c.toBool(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsReadDir(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    FileSystem::readDir(c.toString(0), cb.get(), c.toBool(2));
    return c.undefined();
}

JSValueRef jsGetSavedFileList(ScriptCall& c) {
    CallbacksArg cb(c, 0);
    // The callbacks are the only argument, and no async flag is read, since this operation always
    // runs on a worker.
    FileSystem::getSavedFileList(cb.get());
    return c.undefined();
}

JSValueRef jsRemoveSavedFile(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    FileSystem::removeSavedFile(c.toString(0), cb.get());
    return c.undefined();
}

JSValueRef jsUnzipFile(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    // No async flag is read for unzipFile: the call takes only the archive path, the target folder
    // and the callbacks.
    FileSystem::unzipFile(c.toString(0), c.toString(1), cb.get());
    return c.undefined();
}

JSValueRef jsCopyFile(ScriptCall& c) {
    CallbacksArg cb(c, 2);
    FileSystem::copyFile(c.toString(0), c.toString(1), cb.get(), c.toBool(3));
    return c.undefined();
}

JSValueRef jsDownloadFile(ScriptCall& c) {
    CallbacksArg cb(c, 3);
    // reportErrors keeps its default of false here, and the request id, or -1, is returned as a JS
    // number.
    return c.number(static_cast<double>(FileSystem::downloadFile(c.toString(0), c.toString(1), c.toString(2), cb.get())));
}

JSValueRef jsDownloadSubpack(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    // c.has(2) lets scripts omit the expectation; it is then passed as an empty string.
    FileSystem::downloadSubpack(c.toString(0), cb.get(), c.has(2) ? c.toString(2) : std::string());
    return c.undefined();
}

JSValueRef jsUploadFile(ScriptCall& c) {
    CallbacksArg cb(c, 5);
    // Arguments are url, file path, field name, header JSON and form-data JSON, with the callbacks
    // at index 5.
    long id = FileSystem::uploadFile(c.toString(0), c.toString(1), c.toString(2), c.toString(3), c.toString(4), cb.get());
    return c.number(static_cast<double>(id));
}

JSValueRef jsLoadFileWithSrc(ScriptCall& c) {
    CallbacksArg cb(c, 1);
    // Argument 2 is needsDiskFile, which asks for a package entry to be copied to disk.
    FileSystem::loadFileWithSrc(c.toString(0), cb.get(), c.toBool(2));
    return c.undefined();
}

// Runs synchronously: a package entry is copied out before the string returns, and an empty string
// means no usable path.
JSValueRef jsToDiskPath(ScriptCall& c) { return c.string(FileSystem::toDiskPath(c.toString(0))); }

}  // namespace

void registerFileSystem(JSContextRef ctx, JSObjectRef target) {
    // A null target registers nothing.
    if (!target) return;
    // The table is static, built once and shared by every context registered afterwards.
    static const ScriptFunctionEntry functions[] = {
        {"access", bindFunction<jsAccess>},
        {"appendFileString", bindFunction<jsAppendFileString>},
        {"appendFileBin", bindFunction<jsAppendFileBin>},
        {"writeFileString", bindFunction<jsWriteFileString>},
        {"writeFileBin", bindFunction<jsWriteFileBin>},
        {"readFile", bindFunction<jsReadFile>},
        {"renameFile", bindFunction<jsRenameFile>},
        {"saveFile", bindFunction<jsSaveFile>},
        {"statFile", bindFunction<jsStatFile>},
        {"unlink", bindFunction<jsUnlink>},
        {"mkdir", bindFunction<jsMkdir>},
        {"rmdir", bindFunction<jsRmdir>},
        {"readDir", bindFunction<jsReadDir>},
        {"getSavedFileList", bindFunction<jsGetSavedFileList>},
        {"removeSavedFile", bindFunction<jsRemoveSavedFile>},
        {"unzipFile", bindFunction<jsUnzipFile>},
        {"copyFile", bindFunction<jsCopyFile>},
        {"downloadFile", bindFunction<jsDownloadFile>},
        {"downloadSubpack", bindFunction<jsDownloadSubpack>},
        {"uploadFile", bindFunction<jsUploadFile>},
        {"loadFileWithSrc", bindFunction<jsLoadFileWithSrc>},
        {"toDiskPath", bindFunction<jsToDiskPath>},
    };
    JSObjectRef fs = ScriptValue::makeObject(ctx);
    // The count comes from the array size, so adding an entry to the table needs no other change.
    ScriptValue::defineFunctions(ctx, fs, functions, sizeof functions / sizeof functions[0]);
    ScriptValue::setProperty(ctx, target, "fs", fs);
}

}  // namespace nimbo
