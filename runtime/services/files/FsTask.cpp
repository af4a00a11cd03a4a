/*
 * Holds what every file task shares: a process-wide count of live tasks, the default completion,
 * and the calls into the script's onSuccess and onError. Each call first checks the callbacks
 * object and does nothing once it is gone.
 */
#include "runtime/services/files/FsTask.h"

#include <atomic>

namespace nimbo {

namespace {
std::atomic<size_t> g_liveTasks{0};
}  // namespace

FsTask::FsTask(ScriptObject* callbacks, std::string path) : path_(std::move(path)) {
    callbacks_ = callbacks;
    ++g_liveTasks;
}

FsTask::~FsTask() { --g_liveTasks; }

size_t FsTask::liveTasks() { return g_liveTasks.load(); }

void FsTask::complete() {
    if (code_ != 0) callError(code_);
    else callSuccess();
}

void FsTask::callSuccess(int argc, const NativeValue* args) {
    ScriptObject* callbacks = callbacks_.get();
    if (!callbacks) return;
    // The script function's return value is released unused.
    NativeValue result = callbacks->callMethodByIndex(0, kNameOnSuccess, argc, args);
    NativeValue::release(result);
}

void FsTask::callSuccessWithText(const std::string& text) {
    NativeValue arg = NativeValue::makeString(text);
    callSuccess(1, &arg);
    NativeValue::release(arg);
}

void FsTask::callError(int code) {
    ScriptObject* callbacks = callbacks_.get();
    if (!callbacks) return;
    NativeValue arg = NativeValue::makeNumber(code);
    NativeValue result = callbacks->callMethodByIndex(0, kNameOnError, 1, &arg);
    NativeValue::release(result);
}

JSContextRef FsTask::context() const {
    ScriptObject* callbacks = callbacks_.get();
    return callbacks ? callbacks->scriptContext() : nullptr;
}

}  // namespace nimbo
