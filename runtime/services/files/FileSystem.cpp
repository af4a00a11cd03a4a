/*
 * Keeps the process-wide roots and runs file tasks. initRoots computes the five roots from the
 * work directory and stores them under g_rootsMutex. makeRoots, isRoot, makeTempFilePath and
 * staticUnzipFile read them under that lock, while roots() returns the stored object directly.
 * dispatch runs an FsTask at once or through AsyncTaskManager, making the writable roots first
 * either way. The helpers at the end build the JSON texts sent back to scripts.
 */
#include "runtime/services/files/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FilePath.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/FsTask.h"

namespace nimbo {
namespace {
std::mutex g_rootsMutex;
FileSystem::Roots g_roots;
// Gives each temporary name in the process a distinct number, even for two names made in the same
// microsecond.
std::atomic<unsigned> g_tempFileCounter{0};
}  // namespace

void FileSystem::initRoots(bool create) {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    // The roots are built and their folders made before the lock is taken, so no disk call runs
    // while g_rootsMutex is held.
    Roots roots{work + "user/", work + "cache/", work + "tmp/", work + "package/", work + "subpacks/"};
    if (create)
        for (const std::string* dir : {&roots.user, &roots.cache, &roots.tmp, &roots.package, &roots.subpacks})
            FileUtils::shared().createDirectory(*dir);
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    g_roots = std::move(roots);
}

const FileSystem::Roots& FileSystem::roots() { return g_roots; }

void FileSystem::makeRoots() {
    // The three roots are copied under the lock and the folders made after it is released, so slow
    // disk calls do not block other readers.
    std::string writable[3];
    {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        writable[0] = g_roots.user;
        writable[1] = g_roots.cache;
        writable[2] = g_roots.tmp;
    }
    FileUtils& files = FileUtils::shared();
    // Only roots under a work directory: without one they would be relative to the
    // process's current folder.
    for (const std::string& dir : writable)
        if (!dir.empty() && dir[0] == '/' && !files.isDirectoryExist(dir)) files.createDirectory(dir);
}

bool FileSystem::isRoot(const std::string& diskPath) {
    // Trailing slashes go but a lone "/" stays. "/w/user//" becomes "/w/user", which equals the
    // root "/w/user/" trimmed the same way below.
    std::string path = diskPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    for (const std::string* root : {&g_roots.user, &g_roots.cache, &g_roots.tmp, &g_roots.package, &g_roots.subpacks}) {
        if (root->empty()) continue;
        std::string bare = root->substr(0, root->find_last_not_of('/') + 1);
        if (path == bare) return true;
    }
    return false;
}

void FileSystem::makeTempFilePath(std::string* diskPath, std::string* gamePath, const std::string& extension) {
    unsigned n = ++g_tempFileCounter;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    char name[64];
    // Counter 3, 100 seconds and 42 microseconds give "tmp_310042". The parts are joined without
    // separators or padding.
    std::snprintf(name, sizeof name, "tmp_%u%ld%ld", n, static_cast<long>(tv.tv_sec), static_cast<long>(tv.tv_usec));
    if (diskPath) {
        makeRoots();
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        *diskPath = g_roots.tmp + name + extension;
    }
    if (gamePath) *gamePath = std::string(kScheme) + "tmp/" + name + extension;
}

bool FileSystem::staticUnzipFile(const std::string& entryName, std::string* diskPath) {
    FileUtils& files = FileUtils::shared();
    if (!files.packages().contains(entryName)) {
        Log::print(Log::Error, "staticUnzipFile fileExist fail: [%s]", entryName.c_str());
        return false;
    }
    ByteBuffer bytes = files.readPackageFile(entryName);
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        path = g_roots.package + entryName;
    }
    // leavesFolder keeps a name such as "../x" or "/x" from being joined to the package root.
    // makeParentDirectory then makes the folders the entry's name implies.
    if (leavesFolder(entryName) || !makeParentDirectory(path)) {
        Log::print(Log::Error, "staticUnzipFile makeParentDir fail: [%s]", entryName.c_str());
        return false;
    }
    if (!files.writeFile(path, bytes.data(), bytes.size())) {
        Log::print(Log::Error, "staticUnzipFile writeFile fail: [%s]", entryName.c_str());
        return false;
    }
    if (diskPath) *diskPath = path;
    return true;
}

std::string FileSystem::extractPackageFileToDisk(const std::string& gamePath) {
    // These checks reject the same texts FilePath::parse does not treat as package paths: any
    // "://" scheme, and a leading '.' or ':'.
    if (gamePath.rfind(kScheme, 0) == 0 || gamePath.find("://") != std::string::npos) return {};
    if (!gamePath.empty() && (gamePath[0] == '.' || gamePath[0] == ':')) return {};
    std::string name = !gamePath.empty() && gamePath[0] == '/' ? gamePath.substr(1) : gamePath;
    std::string diskPath;
    if (!staticUnzipFile(name, &diskPath)) return {};
    return diskPath;
}

bool FileSystem::makeParentDirectory(const std::string& diskPath) {
    std::string parent = parentPathOf(diskPath);
    if (FileUtils::shared().createDirectory(parent)) return true;
    Log::print(Log::Error, "mkdir [%s] failed", parent.c_str());
    return false;
}

bool FileSystem::removePath(const std::string& diskPath, bool recursive) {
    struct stat st;
    // lstat rather than stat means a symbolic link to a directory is removed as a link, and its
    // target is never walked.
    if (::lstat(diskPath.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || !recursive) return std::remove(diskPath.c_str()) == 0;
    DIR* dir = ::opendir(diskPath.c_str());
    if (!dir) return false;
    bool ok = true;
    // Children are removed depth first. The first failure stops the walk and leaves this directory
    // and its remaining entries in place.
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (!removePath(diskPath + "/" + entry->d_name, true)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok && std::remove(diskPath.c_str()) == 0;
}

std::string FileSystem::toDiskPath(const std::string& gamePath) {
    FilePath p = FilePath::parse(gamePath);
    // A missing or Invalid path yields empty. A package entry is copied out again on every call.
    if (!p.exists()) return {};
    if (p.kind != FilePath::Package) return p.diskPath;
    std::string diskPath;
    if (!staticUnzipFile(p.gamePath, &diskPath)) return {};
    return diskPath;
}

void FileSystem::dispatch(FsTask* task, bool async) {
    if (!task) return;
    if (!async) {
        makeRoots();
        task->run();
        task->complete();
        delete task;
        return;
    }
    // A task still queued when the runtime stops (a reload) runs to its end all the same, so
    // a write the game asked for is not lost; its completion then never reaches the game, and
    // the task is freed on the main thread instead.
    AsyncTaskManager::postTask(
        [](void* argument) {
            // This completion frees the task after completing it. The last callable only frees it,
            // for a completion dropped at stop.
            auto* t = static_cast<FsTask*>(argument);
            t->complete();
            delete t;
        },
        task,
        [task] {
            makeRoots();
            task->run();
        },
        [](void* argument) { delete static_cast<FsTask*>(argument); }, AsyncTaskManager::AtStop::Finish);
}

void FileSystem::reportError(ScriptObject* callbacks, const std::string& message) {
    if (!callbacks) return;
    NativeValue arg = NativeValue::makeString(message);
    // Index 0 with kNameOnError selects onError. Both the returned value and the argument are
    // released here after the call.
    NativeValue result = callbacks->callMethodByIndex(0, kNameOnError, 1, &arg);
    NativeValue::release(result);
    NativeValue::release(arg);
}

std::string quoteJsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The rapidjson Writer adds the quotes and escapes, so a path holding '"' or a control byte
    // still gives valid JSON.
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string formatStatJson(const FileStat& stat) {
    char text[160];
    // The keys take under 60 characters and each long at most 20, so 160 bytes leave room for the
    // whole text.
    std::snprintf(text, sizeof text, "{\"mode\":%ld,\"size\":%ld,\"lastAccessedTime\":%ld,\"lastModifiedTime\":%ld}",
                  static_cast<long>(stat.mode), static_cast<long>(stat.size), static_cast<long>(stat.lastAccessedTime),
                  static_cast<long>(stat.lastModifiedTime));
    return text;
}

std::string formatFileInfoJson(const std::string& gamePath, const FileStat& stat) {
    char numbers[96];
    // createTime is filled from lastAccessedTime, and the closing brace belongs to this tail.
    std::snprintf(numbers, sizeof numbers, ",\"size\":%ld,\"createTime\":%ld}", static_cast<long>(stat.size),
                  static_cast<long>(stat.lastAccessedTime));
    return "{\"filePath\":" + quoteJsonString(gamePath) + numbers;
}

}  // namespace nimbo
