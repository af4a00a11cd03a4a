#include "runtime/services/FileSystem.h"

#include <sys/time.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "runtime/services/FileUtils.h"

namespace nimbo {
namespace {
std::mutex g_rootsMutex;
FileSystem::Roots g_roots;
std::atomic<unsigned> g_tempFileCounter{0};
}  // namespace

void FileSystem::initRoots(bool create) {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    Roots roots{work + "user/", work + "cache/", work + "tmp/", work + "package/", work + "subpacks/"};
    if (create)
        for (const std::string* dir : {&roots.user, &roots.cache, &roots.tmp, &roots.package, &roots.subpacks})
            FileUtils::shared().createDirectory(*dir);
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    g_roots = std::move(roots);
}

const FileSystem::Roots& FileSystem::roots() { return g_roots; }

void FileSystem::makeTempFilePath(std::string* diskPath, std::string* gamePath, const std::string& extension) {
    unsigned n = ++g_tempFileCounter;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    char name[64];
    std::snprintf(name, sizeof name, "tmp_%u%ld%ld", n, static_cast<long>(tv.tv_sec), static_cast<long>(tv.tv_usec));
    if (diskPath) {
        std::lock_guard<std::mutex> lock(g_rootsMutex);
        *diskPath = g_roots.tmp + name + extension;
    }
    if (gamePath) *gamePath = std::string(kScheme) + "tmp/" + name + extension;
}

}  // namespace nimbo
