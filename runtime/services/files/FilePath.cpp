#include "runtime/services/files/FilePath.h"

#include <sys/stat.h>

#include <cstring>

#include "runtime/core/foundation/Url.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {

namespace {

bool endsWith(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Whether the '/'-separated segments of a path, read in order, ever climb above its start
// with "..".
bool climbsAboveStart(const std::string& path) {
    int depth = 0;
    size_t start = 0;
    // Looping while start <= size still visits the empty segment after a trailing '/'. For
    // example, "a/../.." goes to depth 1, 0, then -1 and returns true. "a/./b/.." ends at depth 1
    // and returns false, and the empty segments of "//" are skipped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        size_t n = end - start;
        if (n == 2 && path.compare(start, 2, "..") == 0) {
            if (--depth < 0) return true;
        } else if (n > 0 && !(n == 1 && path[start] == '.')) {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

// Copies the stat fields, narrowing st_mode to 16 bits and keeping times in whole seconds.
FileStat statOf(const struct stat& st, bool isDirectory) {
    FileStat s;
    s.mode = static_cast<std::uint16_t>(st.st_mode);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.lastAccessedTime = static_cast<std::int64_t>(st.st_atime);
    s.lastModifiedTime = static_cast<std::int64_t>(st.st_mtime);
    s.isDirectory = isDirectory;
    return s;
}

}  // namespace

FilePath FilePath::parse(const std::string& text) {
    FilePath p;
    p.gamePath = text;
    p.diskPath = text;
    const FileSystem::Roots& roots = FileSystem::roots();
    // A NUL names no file: the system would take the path cut short at it.
    if (text.find('\0') != std::string::npos) return p;
    if (text.rfind(FileSystem::kScheme, 0) == 0) {
        // The path after the host, read before the URL parser drops its dot segments: one
        // that climbs above the root is refused rather than clamped.
        size_t slash = text.find('/', std::strlen(FileSystem::kScheme));
        std::string rawPath = slash == std::string::npos ? std::string() : text.substr(slash + 1);
        size_t cut = rawPath.find_first_of("?#");
        if (cut != std::string::npos) rawPath.resize(cut);
        if (climbsAboveStart(rawPath)) return p;
        Url url(text);
        const char* host = url.host();
        if (!url.isValid() || !host) return p;
        const std::string* root = nullptr;
        if (std::strcmp(host, "user") == 0) {
            p.kind = User;
            root = &roots.user;
        } else if (std::strcmp(host, "cache") == 0) {
            p.kind = Cache;
            root = &roots.cache;
        } else if (std::strcmp(host, "tmp") == 0) {
            p.kind = Tmp;
            root = &roots.tmp;
        } else {
            return p;
        }
        const char* path = url.path();
        // The URL path begins with '/' and every root ends with '/', so one slash is dropped to
        // avoid a doubled separator.
        if (path && *path == '/') ++path;
        p.diskPath = *root + (path ? path : "");
        return p;
    }
    // Other schemes and texts starting with '.' or ':' keep kind Invalid, with the text itself as
    // the disk path.
    if (text.find("://") != std::string::npos || (!text.empty() && (text[0] == '.' || text[0] == ':'))) return p;
    std::string name = !text.empty() && text[0] == '/' ? text.substr(1) : text;
    if (climbsAboveStart(name)) return p;
    p.kind = Package;
    p.gamePath = name;
    p.diskPath = roots.package + name;
    return p;
}

bool FilePath::exists() const {
    if (kind == Invalid) return false;
    if (kind == Package) return FileUtils::shared().isPackageFile(gamePath);
    struct stat st;
    return ::stat(diskPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FilePath::isDirectory() const {
    if (kind == Invalid || kind == Package) return false;
    struct stat st;
    return ::stat(diskPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ByteBuffer FilePath::readData(bool binary) const {
    if (kind == Invalid) return {};
    if (kind == Package) return FileUtils::shared().readPackageFile(gamePath);
    return FileUtils::shared().getFileData(diskPath, binary, nullptr);
}

std::optional<FileStat> FilePath::stat() const {
    // Script files report no stat, whether they exist or not.
    if (endsWith(gamePath, ".js")) return std::nullopt;
    struct stat st;
    if (exists()) {
        // A package entry gets a fixed mode and its DOS date-time value, unconverted, as both
        // access and modification time.
        if (kind == Package) {
            ZipEntryStat entry = FileUtils::shared().getPackageEntryInfo(gamePath);
            FileStat s;
            s.mode = 33152;
            s.size = static_cast<std::int64_t>(entry.size);
            s.lastAccessedTime = static_cast<std::int64_t>(entry.dosDateTime);
            s.lastModifiedTime = static_cast<std::int64_t>(entry.dosDateTime);
            return s;
        }
        // exists() did not keep its stat result, so this call fills st. It also yields none if the
        // file vanished in between.
        if (::stat(diskPath.c_str(), &st) != 0) return std::nullopt;
        return statOf(st, false);
    }
    if (isDirectory()) {
        if (::stat(diskPath.c_str(), &st) != 0) return std::nullopt;
        return statOf(st, true);
    }
    return std::nullopt;
}

bool leavesFolder(const std::string& relativePath) {
    // A leading '/' would make the joined path absolute; an empty path stays in the folder.
    return !relativePath.empty() && (relativePath[0] == '/' || climbsAboveStart(relativePath));
}

std::string parentPathOf(const std::string& path) {
    std::string p = path;
    if (!p.empty() && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    // For "/a/b/" the trailing '/' goes and the result is "/a". For "/a" the only '/' is at index
    // 0, so the result is empty.
    if (slash == std::string::npos || slash == 0) return {};
    return p.substr(0, slash);
}

}  // namespace nimbo
