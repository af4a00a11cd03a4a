/*
 * Wraps POSIX stat, mkdir and stdio calls in functions that report the outcome as a bool or an
 * empty result, never through errno. Bundle paths join the resource folder and a relative path.
 * Reads adopt their malloc'd block into a ByteBuffer. Whole-file writes go through the atomic
 * writer, and appends go through stdio. createDirectories walks up to the deepest folder that
 * exists, then makes each level going down.
 */
#include "runtime/core/foundation/PlatformFiles.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"

namespace nimbo::PlatformFiles {
namespace {

// mkdir that also accepts a folder made meanwhile by someone else (another worker).
bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // EEXIST alone is not enough: a file standing at that path must still fail.
    return errno == EEXIST && isDirectory(path);
}

}  // namespace

std::string bundleResourcePath() {
    std::string path = foundation::Bundle::mainBundle().resourcePath();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

ByteBuffer readFile(const std::string& path) {
    ByteBuffer result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return result;
    struct stat info {};
    // Files whose stat size is 0 or negative read as empty, even if a read could return bytes.
    if (::fstat(fileno(file), &info) != 0 || info.st_size <= 0) {
        std::fclose(file);
        return result;
    }
    size_t size = static_cast<size_t>(info.st_size);
    // One extra byte holds the NUL placed after the data.
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!block) {
        std::fclose(file);
        return result;
    }
    size_t got = std::fread(block, 1, size, file);
    std::fclose(file);
    // After a short read only the bytes read are kept, and the NUL goes right after them.
    block[got] = 0;
    if (got == 0) {
        std::free(block);
        return result;
    }
    result.adopt(block, got);
    return result;
}

ByteBuffer readBundleFile(const std::string& relativePath) {
    return readFile(bundleResourcePath() + "/" + relativePath);
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool bundleFileExists(const std::string& relativePath) { return isFile(bundleResourcePath() + "/" + relativePath); }

bool bundleDirectoryExists(const std::string& relativePath) {
    return isDirectory(bundleResourcePath() + "/" + relativePath);
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool isAbsolutePathC(const char* path) { return path && path[0] == '/'; }

bool writeFile(const std::string& path, const void* bytes, size_t length) {
    if (path.empty() || (!bytes && length != 0)) return false;
    // A file that is replaced keeps its permissions; a new one is readable by all.
    struct stat info {};
    // Keeps all permission bits of a regular file being replaced, the setuid, setgid and sticky
    // bits included.
    mode_t mode = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? (info.st_mode & 07777) : 0644;
    // A null pointer with length 0 becomes an empty view, which writes an empty file.
    std::string_view data(static_cast<const char*>(bytes), bytes ? length : 0);
    return foundation::writeFileAtomically(path, data, mode, false);
}

bool appendFile(const std::string& path, const void* bytes, size_t length) {
    if (path.empty() || (!bytes && length != 0) || !isAbsolutePath(path)) return false;
    FILE* file = std::fopen(path.c_str(), "a+");
    if (!file) return false;
    // Bytes past the stream's buffer are written at once: a refusal then shows only in
    // what fwrite wrote, not in the close.
    const bool written = length == 0 || std::fwrite(bytes, 1, length, file) == length;
    return std::fclose(file) == 0 && written;
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool renameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool createDirectories(const std::string& path) {
    if (isDirectory(path)) return true;
    std::string work = path;
    // Dropping a trailing '/' makes "/a/b/" behave the same as "/a/b".
    if (!work.empty() && work.back() == '/') work.pop_back();
    if (work.empty()) return false;

    // Walk back to the deepest folder that exists (the root counts when the path is absolute).
    size_t existingEnd = std::string::npos;  // index of the '/' that ends the existing prefix
    size_t pos = work.size();
    while (pos > 0) {
        size_t slash = work.rfind('/', pos - 1);
        if (slash == std::string::npos) break;
        // A relative path needs its first component to exist; otherwise the walk ends without a
        // prefix and the call fails. Trace for "/a/b/c" with only "/a" present: "/a/b" is not a
        // folder but "/a" is, so existingEnd becomes 2.
        if (slash == 0 || isDirectory(work.substr(0, slash))) {
            existingEnd = slash;
            break;
        }
        pos = slash;
    }
    if (existingEnd == std::string::npos) return false;

    // Make each missing level going down, then the whole path.
    size_t next = work.find('/', existingEnd + 1);
    // Continuing the trace: "/a/b" is made in this loop, then "/a/b/c" after it.
    while (next != std::string::npos) {
        if (!makeFolder(work.substr(0, next))) return false;
        next = work.find('/', next + 1);
    }
    return makeFolder(work);
}

bool createParentDirectories(const std::string& path) {
    if (path.empty()) return false;
    size_t slash = path.rfind('/');
    // A bare name, or one directly under the root, needs no folder made.
    if (slash == std::string::npos || slash == 0) return true;
    if (slash == path.size() - 1) {
        // A trailing '/' names a folder, so that folder's parent is taken: "/a/b/" makes "/a".
        slash = path.rfind('/', slash - 1);
        if (slash == std::string::npos || slash == 0) return true;
    }
    return createDirectories(path.substr(0, slash));
}

int64_t fileSize(const std::string& path) {
    struct stat info {};
    // A missing file reports 0, the same as an empty one.
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<int64_t>(info.st_size);
}

}  // namespace nimbo::PlatformFiles
