/*
 * Keeps the game file system's root folders in a mutex-guarded global, makes temporary file names,
 * and copies package entries out to disk. Until initRoots runs, each root is empty, so paths built
 * from it are bare names. makeTempFilePath and staticUnzipFile read the roots under the lock;
 * extractPackageFileToDisk filters game paths and hands the rest to staticUnzipFile.
 */
#include "runtime/services/FileSystem.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "runtime/core/Log.h"
#include "runtime/services/FileUtils.h"

namespace nimbo {
namespace {
std::mutex g_rootsMutex;
FileSystem::Roots g_roots;
// Atomic, so concurrent callers of makeTempFilePath each get a distinct n.
std::atomic<unsigned> g_tempFileCounter{0};
}  // namespace

void FileSystem::initRoots(bool create) {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    Roots roots{work + "user/", work + "cache/", work + "tmp/", work + "package/", work + "subpacks/"};
    if (create)
        for (const std::string* dir : {&roots.user, &roots.cache, &roots.tmp, &roots.package, &roots.subpacks})
            FileUtils::shared().createDirectory(*dir);
    // The folders are made outside the lock; only the replacement of the roots is guarded.
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    g_roots = std::move(roots);
}

const FileSystem::Roots& FileSystem::roots() { return g_roots; }

void FileSystem::makeTempFilePath(std::string* diskPath, std::string* gamePath, const std::string& extension) {
    unsigned n = ++g_tempFileCounter;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    char name[64];
    // With n 3, 12 seconds and 42 microseconds the name is "tmp_31242".
    std::snprintf(name, sizeof name, "tmp_%u%ld%ld", n, static_cast<long>(tv.tv_sec), static_cast<long>(tv.tv_usec));
    if (diskPath) {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        *diskPath = g_roots.tmp + name + extension;
    }
    if (gamePath) *gamePath = std::string(kScheme) + "tmp/" + name + extension;
}

namespace {
// Whether a relative entry name has a ".." segment (it would leave the package root).
bool climbsOut(const std::string& name) {
    std::size_t start = 0;
    // start may equal name.size(), so an empty segment after a final '/' is checked too; "a/../b"
    // is true at its second segment, "a..b" is false.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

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
    // A ".." segment is logged with the parent-directory message.
    if (climbsOut(entryName) || !files.createParentDirectory(path)) {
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
    if (gamePath.rfind(kScheme, 0) == 0 || gamePath.find("://") != std::string::npos) return {};
    if (!gamePath.empty() && (gamePath[0] == '.' || gamePath[0] == ':')) return {};
    // One leading slash is dropped, so "/img/a.png" and "img/a.png" name the same entry.
    std::string name = !gamePath.empty() && gamePath[0] == '/' ? gamePath.substr(1) : gamePath;
    std::string diskPath;
    if (!staticUnzipFile(name, &diskPath)) return {};
    return diskPath;
}

}  // namespace nimbo
