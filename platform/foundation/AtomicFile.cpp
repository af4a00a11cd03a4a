/*
 * Reads files whole with POSIX calls and writes them through a unique temporary beside the target.
 * mkostemp creates the temporary, fchmod sets its mode, the data is written in full, the file is
 * closed, and it is then renamed over the target. siblingPathWithSuffix() names that temporary so
 * that name and suffix stay within 255 bytes. A test hook, held under its own mutex, runs between
 * the close and the rename.
 */
#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/foundation/Log.h"

namespace foundation {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& hook() {
    static std::function<void(const std::string&)> h;
    return h;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Cleared only after the open succeeds, so a missing file leaves `out` untouched.
    out.clear();
    char buffer[16384];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string siblingPathWithSuffix(const std::string& path, std::string_view suffix) {
    constexpr std::size_t kNameMax = 255;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameLength = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    std::string out = path;
    // With the 11-byte ".tmp-XXXXXX" suffix, room is 244, so a 250-byte name loses its last 6
    // bytes before the suffix is added.
    const std::size_t room = kNameMax - std::min(kNameMax, suffix.size());
    if (nameLength > room) out.resize(path.size() - (nameLength - room));
    out += suffix;
    return out;
}

bool writeFileAtomically(const std::string& path, std::string_view data, mode_t mode, bool createParents) {
    std::filesystem::path target(path);
    std::error_code ec;
    // The error is not checked here; a missing folder shows up as the mkostemp failure below.
    if (createParents && target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);

    std::string temp = siblingPathWithSuffix(path, ".tmp-XXXXXX");
    // mkostemp replaces the trailing XXXXXX in the buffer itself, which is why temp.data() is
    // passed.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        logf(LogLevel::Error, "AtomicFile", "cannot create a temporary file beside %s: %s", path.c_str(),
             std::strerror(errno));
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t written = 0;
    while (ok && written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as a failure so that the loop cannot spin forever.
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a write error that write did not.
    if (::close(fd) != 0) ok = false;
    if (ok) {
        // The hook is copied under the lock and called outside it, so it may itself replace the
        // hook without deadlocking.
        std::function<void(const std::string&)> h;
        {
            std::lock_guard<std::mutex> lock(hookMutex());
            h = hook();
        }
        if (h) h(temp);
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        logf(LogLevel::Error, "AtomicFile", "cannot write %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
    }
    return ok;
}

void setAtomicWriteHookForTesting(std::function<void(const std::string& tempPath)> h) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

}  // namespace foundation
