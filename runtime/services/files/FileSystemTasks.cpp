// The file-system operations of scripts: one FsTask subclass per operation, and the
// FileSystem functions that make and dispatch them.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include <JavaScriptCore/JavaScript.h>

#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/files/FilePath.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/FsTask.h"
#include "runtime/services/files/ZipFile.h"

namespace nimbo {

namespace {

// Only the exact names "." and ".." match, so a name such as "..x" or ".hidden" is passed on to
// the caller.
bool isDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Calls `each` with the name of every entry of the folder but "." and ".."; false when
// the folder cannot be opened.
bool forEachEntry(const std::string& folder, const std::function<void(const char*)>& each) {
    // Names come in the order readdir yields them, unsorted and without the folder prefix. When
    // the folder cannot be opened, each is never called, and only the false return tells this
    // apart from an empty folder.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (struct dirent* entry = ::readdir(dir))
        if (!isDotEntry(entry->d_name)) each(entry->d_name);
    ::closedir(dir);
    return true;
}

// "[" + items (each ending in a comma) with the last comma turned into "]".
std::string closeList(std::string text) {
    // The size check keeps the opening "[" from being replaced: "[" alone becomes "[]", and
    // "[\"a\",\"b\"," becomes "[\"a\",\"b\"]".
    if (text.size() > 1 && text.back() == ',') text.back() = ']';
    else text += ']';
    return text;
}

// Succeeds when the game path names either a file or a folder, since both exists() and
// isDirectory() are tried. It reports through the default complete(), so onSuccess gets no
// arguments.
class AccessTask : public FsTask {
public:
    using FsTask::FsTask;
    void run() override {
        FilePath p = FilePath::parse(path_);
        if (!p.exists() && !p.isDirectory()) code_ = NoSuchFile;
    }
};

// One task serves both appendFile and writeFile, and append_ picks which rules apply. The bytes
// are held by value in the task, so the caller's string need not outlive it.
class WriteTask : public FsTask {
public:
    WriteTask(ScriptObject* callbacks, std::string path, std::string bytes, bool append)
        : FsTask(callbacks, std::move(path)), bytes_(std::move(bytes)), append_(append) {}
    void run() override {
        FilePath p = FilePath::parse(path_);
        FileUtils& files = FileUtils::shared();
        // Appending needs an existing plain file. A folder gives IllegalOnDirectory before
        // existence is checked, a missing file gives NoSuchFile, and any append failure is
        // reported as PermissionDenied.
        if (append_) {
            if (p.isDirectory()) code_ = IllegalOnDirectory;
            else if (!p.exists()) code_ = NoSuchFile;
            else if (!files.appendFile(p.diskPath, bytes_.data(), bytes_.size())) code_ = PermissionDenied;
            return;
        }
        // A full write refuses only paths FilePath marks Invalid. Any failure of writeFile comes
        // back as PermissionDenied.
        if (p.kind == FilePath::Invalid) {
            code_ = PermissionDenied;
            return;
        }
        if (!files.writeFile(p.diskPath, bytes_.data(), bytes_.size())) code_ = PermissionDenied;
    }

private:
    std::string bytes_;
    bool append_;
};

class MkdirTask : public FsTask {
public:
    MkdirTask(ScriptObject* callbacks, std::string path, bool recursive)
        : FsTask(callbacks, std::move(path)), recursive_(recursive) {}
    void run() override {
        FilePath p = FilePath::parse(path_);
        FileUtils& files = FileUtils::shared();
        // Folders may be made only under User paths.
        if (p.kind != FilePath::User) code_ = PermissionDenied;
        else if (!recursive_ && !files.isDirectoryExist(parentPathOf(p.diskPath))) code_ = NoSuchFile;
        else if (files.isFileExist(p.diskPath) || files.isDirectoryExist(p.diskPath)) code_ = AlreadyExists;
        else if (!files.createDirectory(p.diskPath)) code_ = PermissionDenied;
    }

private:
    bool recursive_;
};

class RmdirTask : public FsTask {
public:
    RmdirTask(ScriptObject* callbacks, std::string path, bool recursive)
        : FsTask(callbacks, std::move(path)), recursive_(recursive) {}
    void run() override {
        FilePath p = FilePath::parse(path_);
        // A missing folder reports NoSuchFile before its kind is looked at. Only User folders
        // other than a root may be removed, and any removePath failure, whatever its cause, is
        // reported as DirectoryNotEmpty.
        if (!p.isDirectory()) code_ = NoSuchFile;
        else if (p.kind != FilePath::User || FileSystem::isRoot(p.diskPath)) code_ = PermissionDenied;
        else if (!FileSystem::removePath(p.diskPath, recursive_)) code_ = DirectoryNotEmpty;
    }

private:
    bool recursive_;
};

class ReadDirTask : public FsTask {
public:
    using FsTask::FsTask;
    void run() override {
        FilePath p = FilePath::parse(path_);
        // The result is a JSON array of quoted entry names, one level deep, such as
        // ["a.txt","sub"]. A path that is a file gives NotDirectory and a missing one gives
        // NoSuchFile, both before the User-kind check.
        if (!p.isDirectory()) {
            code_ = p.exists() ? NotDirectory : NoSuchFile;
            return;
        }
        if (p.kind != FilePath::User) {
            code_ = PermissionDenied;
            return;
        }
        std::string text = "[";
        if (!forEachEntry(p.diskPath, [&](const char* name) { text += quoteJsonString(name) + ","; })) return;
        result_ = closeList(std::move(text));
    }
    void complete() override {
        // Unlike the default complete(), success carries the JSON text as its single argument.
        if (code_) return callError(code_);
        callSuccessWithText(result_);
    }

private:
    std::string result_;
};

class ReadFileTask : public FsTask {
public:
    // binary_ is true only for the value 1, so any other number reads as text.
    ReadFileTask(ScriptObject* callbacks, std::string path, int binary)
        : FsTask(callbacks, std::move(path)), binary_(binary == 1) {}
    void run() override {
        FilePath p = FilePath::parse(path_);
        if (!p.exists()) code_ = NoSuchFile;
        else data_ = p.readData(binary_);
    }
    void complete() override {
        if (code_) return callError(code_);
        // arg starts as null, so an empty text file reaches onSuccess as null rather than as "".
        NativeValue arg = NativeValue::null();
        if (binary_) {
            JSContextRef ctx = context();
            // Without a script context, as when the callbacks object is gone, no callback is made
            // at all.
            if (!ctx) return;
            JSObjectRef buffer = ScriptValue::makeTypedArray(ctx, kScriptArrayBuffer, data_.data(), data_.size(), false);
            // If the ArrayBuffer cannot be made, onSuccess still runs, with null.
            arg = buffer ? NativeValue::makeRaw(buffer) : NativeValue::null();
        } else if (data_.size() > 0) {
            std::string_view bytes = data_.view();
            // The text stops at the first NUL byte: bytes "ab\0cd" reach the script as "ab".
            const void* nul = std::memchr(bytes.data(), 0, bytes.size());
            size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()) : bytes.size();
            arg = NativeValue::makeString(bytes.data(), length);
        }
        callSuccess(1, &arg);
        // arg is released after the call on every branch, the null one included.
        NativeValue::release(arg);
    }

private:
    bool binary_;
    ByteBuffer data_;
};

class RenameTask : public FsTask {
public:
    RenameTask(ScriptObject* callbacks, std::string oldPath, std::string newPath)
        : FsTask(callbacks, std::move(oldPath)), newPath_(std::move(newPath)) {}
    void run() override {
        FilePath from = FilePath::parse(path_);
        FilePath to = FilePath::parse(newPath_);
        // A file or a folder may be renamed. The destination must be a User path, neither end may
        // be a root, and every std::rename failure is reported as PermissionDenied.
        if (!from.exists() && !from.isDirectory()) code_ = NoSuchFile;
        else if (to.kind != FilePath::User) code_ = PermissionDenied;
        else if (FileSystem::isRoot(from.diskPath) || FileSystem::isRoot(to.diskPath)) code_ = PermissionDenied;
        else if (std::rename(from.diskPath.c_str(), to.diskPath.c_str()) != 0) code_ = PermissionDenied;
    }

private:
    std::string newPath_;
};

class SaveFileTask : public FsTask {
public:
    SaveFileTask(ScriptObject* callbacks, std::string tempPath, std::string filePath)
        : FsTask(callbacks, std::move(tempPath)), filePath_(std::move(filePath)) {}
    void run() override {
        // path_ holds the temporary file here. It must exist, or the code is SavedFileMissing, and
        // it must lie under Tmp.
        FilePath temp = FilePath::parse(path_);
        if (!temp.exists()) {
            code_ = SavedFileMissing;
            return;
        }
        if (temp.kind != FilePath::Tmp) {
            code_ = PermissionDenied;
            return;
        }
        FilePath file = FilePath::parse(filePath_);
        FileUtils& files = FileUtils::shared();
        // A named User target takes the file by rename, and the result is that name exactly as the
        // script gave it.
        if (!filePath_.empty() && file.kind == FilePath::User) {
            if (!files.renameFile(temp.diskPath, file.diskPath)) code_ = PermissionDenied;
            else result_ = filePath_;
            return;
        }
        // With no name, or with any Cache path, the file keeps its temporary name and moves into
        // the cache folder, so a Cache name given by the script is not used. The name is the temp
        // disk path past the tmp root's length: with root "/w/tmp/" and file "/w/tmp/a.png", the
        // name is "a.png" and the result is kScheme + "cache/a.png".
        if (filePath_.empty() || file.kind == FilePath::Cache) {
            const std::string& tmpRoot = FileSystem::roots().tmp;
            std::string name = temp.diskPath.substr(tmpRoot.size());
            result_ = std::string(FileSystem::kScheme) + "cache/" + name;
            FilePath target = FilePath::parse(result_);
            // A failed move keeps the temporary file: it is all the game has of the data.
            if (!files.renameFile(temp.diskPath, target.diskPath)) code_ = NoSuchFile;
            return;
        }
        // Any other target kind is refused.
        code_ = PermissionDenied;
    }
    void complete() override {
        if (code_) return callError(code_);
        // onSuccess gets the game path where the file now lives.
        callSuccessWithText(result_);
    }

private:
    std::string filePath_;
    std::string result_;
};

class StatTask : public FsTask {
public:
    StatTask(ScriptObject* callbacks, std::string path, bool recursive)
        : FsTask(callbacks, std::move(path)), recursive_(recursive) {}
    void run() override {
        FilePath p = FilePath::parse(path_);
        // A plain stat, or one on any non-User path, yields a single stat object, and list_ stays
        // false.
        if (!recursive_ || p.kind != FilePath::User) {
            std::optional<FileStat> s = p.stat();
            if (!s) code_ = NoSuchFile;
            else result_ = formatStatJson(*s);
            return;
        }
        // The recursive form goes one level only. It pairs each entry name with its stat and then
        // adds the folder itself under "/", giving ["a",{...},"b",{...},"/",{...}]. Entries whose
        // stat fails are left out.
        std::string text = "[";
        bool opened = forEachEntry(p.diskPath, [&](const char* name) {
            // Each entry is looked up through a game path built from path_, not through the disk
            // path.
            std::optional<FileStat> s = FilePath::parse(path_ + "/" + name).stat();
            if (s) text += quoteJsonString(name) + "," + formatStatJson(*s) + ",";
        });
        if (!opened) {
            // A folder that cannot be opened gives NoSuchFile.
            code_ = NoSuchFile;
            return;
        }
        if (std::optional<FileStat> own = p.stat()) text += "\"/\"," + formatStatJson(*own) + ",";
        result_ = closeList(std::move(text));
        list_ = true;
    }
    void complete() override {
        if (code_) return callError(code_);
        // The second argument tells the script whether the text is one object or the flat list of
        // pairs.
        NativeValue args[2] = {NativeValue::makeString(result_), NativeValue::makeBool(list_)};
        callSuccess(2, args);
        NativeValue::release(args[0]);
    }

private:
    bool recursive_;
    bool list_ = false;
    std::string result_;
};

class UnlinkTask : public FsTask {
public:
    using FsTask::FsTask;
    void run() override {
        FilePath p = FilePath::parse(path_);
        if (p.exists()) {
            // Only kinds from User to Tmp, in FilePath's declared order, may be deleted. A failed
            // delete also reads as PermissionDenied.
            if (p.kind < FilePath::User || p.kind > FilePath::Tmp) code_ = PermissionDenied;
            else if (!FileUtils::shared().removeFile(p.diskPath)) code_ = PermissionDenied;
            return;
        }
        // When exists() is false, a folder at the path gives NotPermitted and anything else gives
        // NoSuchFile.
        code_ = p.isDirectory() ? NotPermitted : NoSuchFile;
    }
};

class SavedFileListTask : public FsTask {
public:
    explicit SavedFileListTask(ScriptObject* callbacks) : FsTask(callbacks, std::string()) {}
    void run() override {
        // Each cache entry is reported by its game path, kScheme + "cache/" + name, together with
        // its stat. Entries whose stat fails are skipped.
        std::string prefix = std::string(FileSystem::kScheme) + "cache/";
        std::string text = "[";
        bool opened = forEachEntry(FileSystem::roots().cache, [&](const char* name) {
            std::string gamePath = prefix + name;
            std::optional<FileStat> s = FilePath::parse(gamePath).stat();
            if (s) text += formatFileInfoJson(gamePath, *s) + ",";
        });
        // An empty cache folder still yields "[]", so result_ stays empty only when the folder
        // cannot be opened.
        if (opened) result_ = closeList(std::move(text));
    }
    void complete() override {
        // That case reaches onError with code 0, which is none of the Code values.
        if (result_.empty()) return callError(0);
        callSuccessWithText(result_);
    }

private:
    std::string result_;
};

class RemoveSavedFileTask : public FsTask {
public:
    using FsTask::FsTask;
    void run() override {
        FilePath p = FilePath::parse(path_);
        // Only Cache paths may be removed here. A wrong kind, a missing file and a failed delete
        // all report SavedFileMissing.
        if (p.kind != FilePath::Cache || !p.exists() || !FileUtils::shared().removeFile(p.diskPath))
            code_ = SavedFileMissing;
    }
};

class CopyFileTask : public FsTask {
public:
    CopyFileTask(ScriptObject* callbacks, std::string source, std::string destination)
        : FsTask(callbacks, std::move(source)), destination_(std::move(destination)) {}
    void run() override {
        FilePath source = FilePath::parse(path_);
        FilePath destination = FilePath::parse(destination_);
        // The destination must be a User path whose parent, taken from the game path as given, is
        // an existing folder. The source is then read whole in binary mode and written in one
        // call.
        if (!source.exists()) code_ = NoSuchFile;
        else if (destination.kind != FilePath::User) code_ = PermissionDenied;
        else if (!FilePath::parse(parentPathOf(destination_)).isDirectory()) code_ = NoSuchFile;
        else {
            ByteBuffer bytes = source.readData(true);
            if (!FileUtils::shared().writeFile(destination.diskPath, bytes.data(), bytes.size())) code_ = PermissionDenied;
        }
    }

private:
    std::string destination_;
};

// Whether the bytes are a zip archive of no entries: its end record alone ("PK\5\6", no
// entries, its comment), as every zip tool writes it.
bool isEmptyArchive(std::string_view bytes) {
    // The end record is 22 bytes. Offsets 8 and 10 hold the entry counts, and offset 20 holds the
    // comment length, all little-endian. A bare 22-byte record with zero counts and a comment
    // length of 0 matches, while any extra byte beyond the comment does not.
    constexpr size_t kEndRecord = 22;
    if (bytes.size() < kEndRecord || bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
    auto u16 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
    return u16(8) == 0 && u16(10) == 0 && kEndRecord + u16(20) == bytes.size();
}

class UnzipTask : public FsTask {
public:
    UnzipTask(ScriptObject* callbacks, std::string zipPath, std::string target)
        : FsTask(callbacks, std::move(zipPath)), target_(std::move(target)) {}
    void run() override {
        FilePath zip = FilePath::parse(path_);
        if (!zip.exists()) {
            code_ = NoSuchFile;
            return;
        }
        // target_ gains a trailing slash before parsing, so "saves/x" is parsed as "saves/x/".
        if (target_.empty() || target_.back() != '/') target_ += '/';
        FilePath target = FilePath::parse(target_);
        if (target.kind != FilePath::User) {
            code_ = PermissionDenied;
            return;
        }
        if (!target.isDirectory()) {
            code_ = NoSuchFile;
            return;
        }
        std::string folder = target.diskPath;
        // folder ends in '/' so that entry names can be appended straight onto it.
        if (folder.empty() || folder.back() != '/') folder += '/';
        ZipFile archive;
        ByteBuffer data = zip.readData(true);
        bool empty = isEmptyArchive(data.view());
        // A file that is no archive (a download cut short, an error page saved as the
        // archive) extracts nothing, and says so; an archive of no entries, which the zip
        // reader does not open, extracts nothing and succeeds.
        if (!archive.openMemory(std::move(data))) {
            // code_ stays 0 here, so an empty archive completes as plain success while an
            // unreadable file goes to reportError.
            unreadable_ = !empty;
            return;
        }
        FileUtils& files = FileUtils::shared();
        const std::uint64_t limit = ZipLimits::fromSettings().maxUnzipSize;
        std::uint64_t total = 0;
        // Entries are written one by one, and files already written stay on disk when the loop
        // stops early.
        for (const std::string& name : archive.entryNames()) {
            // An entry may never be written outside the target folder.
            if (leavesFolder(name)) continue;
            // The extraction stops before it would write more than the limit.
            std::uint64_t declared = archive.entryInfo(name).size;
            // Written as a subtraction so that total + declared is never formed: with limit 100
            // and total 80, a 30-byte entry gives 30 > 20 and stops with NotPermitted.
            if (declared > limit - total) {
                code_ = NotPermitted;
                break;
            }
            ByteBuffer bytes = archive.readEntry(name);
            // An empty buffer is an entry that does not read back whole (damaged, or larger
            // than it can be), unless the entry itself is empty: the extraction ends as a
            // failure, as one that cannot write does.
            if (bytes.isNull() && declared != 0) {
                unreadable_ = true;
                break;
            }
            std::string out = folder + name;
            // An entry whose parent folder cannot be made is skipped, and the extraction goes on.
            if (!FileSystem::makeParentDirectory(out)) continue;
            // A file that cannot be written (a full disk) ends the extraction as a failure.
            if (!files.writeFile(out, bytes.data(), bytes.size())) {
                code_ = PermissionDenied;
                break;
            }
            // total counts the bytes actually written, not the declared sizes.
            total += bytes.size();
        }
        archive.close();
    }
    void complete() override {
        // An unreadable archive is reported as a text error through reportError rather than as a
        // numeric code. Otherwise the default complete() sends onError with code_ or a bare
        // onSuccess.
        if (unreadable_) return FileSystem::reportError(callbacks_.get(), "read zip data");
        FsTask::complete();
    }

private:
    std::string target_;
    bool unreadable_ = false;
};

}  // namespace

// Without a callbacks object, no task is made and nothing happens, here and in each function
// below. async is passed on to dispatch unchanged.
void FileSystem::access(const std::string& path, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new AccessTask(callbacks, path), async);
}

void FileSystem::appendFile(const std::string& path, std::string bytes, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new WriteTask(callbacks, path, std::move(bytes), true), async);
}

void FileSystem::writeFile(const std::string& path, std::string bytes, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new WriteTask(callbacks, path, std::move(bytes), false), async);
}

void FileSystem::mkdir(const std::string& path, bool recursive, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new MkdirTask(callbacks, path, recursive), async);
}

void FileSystem::rmdir(const std::string& path, bool recursive, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new RmdirTask(callbacks, path, recursive), async);
}

void FileSystem::readDir(const std::string& path, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new ReadDirTask(callbacks, path), async);
}

void FileSystem::readFile(const std::string& path, int binary, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new ReadFileTask(callbacks, path, binary), async);
}

void FileSystem::rename(const std::string& oldPath, const std::string& newPath, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new RenameTask(callbacks, oldPath, newPath), async);
}

void FileSystem::saveFile(const std::string& tempPath, const std::string& filePath, ScriptObject* callbacks,
                          bool async) {
    if (callbacks) dispatch(new SaveFileTask(callbacks, tempPath, filePath), async);
}

void FileSystem::stat(const std::string& path, bool recursive, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new StatTask(callbacks, path, recursive), async);
}

void FileSystem::unlink(const std::string& path, ScriptObject* callbacks, bool async) {
    if (callbacks) dispatch(new UnlinkTask(callbacks, path), async);
}

void FileSystem::copyFile(const std::string& source, const std::string& destination, ScriptObject* callbacks,
                          bool async) {
    if (callbacks) dispatch(new CopyFileTask(callbacks, source, destination), async);
}

void FileSystem::getSavedFileList(ScriptObject* callbacks) {
    // The saved-file list, saved-file removal and unzip always dispatch with async set to true.
    if (callbacks) dispatch(new SavedFileListTask(callbacks), true);
}

void FileSystem::removeSavedFile(const std::string& path, ScriptObject* callbacks) {
    if (callbacks) dispatch(new RemoveSavedFileTask(callbacks, path), true);
}

void FileSystem::unzipFile(const std::string& zipPath, const std::string& targetPath, ScriptObject* callbacks) {
    if (callbacks) dispatch(new UnzipTask(callbacks, zipPath, targetPath), true);
}

}  // namespace nimbo
