#pragma once
// FsTask: one file-system operation of a script. It is made on the main thread with the
// script's callbacks object (kept alive while the task lives), does its work in run() (on
// a worker when posted, else at once) and reports in complete() on the main thread:
// onError with a numeric code, or onSuccess.
#include <cstddef>
#include <string>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

class FsTask {
public:
    // Error codes reported through onError.
    enum Code {
        NoSuchFile = 1,
        SavedFileMissing = 2,
        NotDirectory = 3,
        DirectoryNotEmpty = 4,
        IllegalOnDirectory = 5,
        PermissionDenied = 6,
        AlreadyExists = 7,
        NotPermitted = 8,
    };

    FsTask(ScriptObject* callbacks, std::string path);
    virtual ~FsTask();
    FsTask(const FsTask&) = delete;
    FsTask& operator=(const FsTask&) = delete;

    // Main thread: onError with the code when one is set, else onSuccess without arguments.
    virtual void complete();
    // The work; touches only the file system and the task's own fields.
    virtual void run() = 0;

    int code() const { return code_; }
    // Tasks made and not yet freed, in the whole process.
    static size_t liveTasks();

protected:
    void callSuccess(int argc = 0, const NativeValue* args = nullptr);
    void callSuccessWithText(const std::string& text);
    void callError(int code);
    // The script context of the callbacks object (for values made here), or none.
    JSContextRef context() const;

    ScriptRef<ScriptObject> callbacks_;
    int code_ = 0;
    std::string path_;
};

}  // namespace nimbo
