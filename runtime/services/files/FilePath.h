#pragma once
// FilePath: one game path of the file system, parsed. "user://user/...", "user://cache/..."
// and "user://tmp/..." name files under the user, cache and tmp roots; a plain path names a
// package entry (whose disk copy lives under the package root); anything else is invalid
// and never used as a disk path. A path whose ".." segments would climb out of its root,
// or that holds a NUL, is invalid too.
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/core/foundation/ByteBuffer.h"

namespace nimbo {

struct FileStat {
    std::uint16_t mode = 0;
    std::int64_t size = 0;
    std::int64_t lastAccessedTime = 0;
    std::int64_t lastModifiedTime = 0;
    bool isDirectory = false;
};

struct FilePath {
    enum Kind { Package = 0, User = 1, Cache = 2, Tmp = 3, Invalid = 4 };

    int kind = Invalid;
    // The path as given; for a package path without its leading '/' (the entry name).
    std::string gamePath;
    // Where the file is on disk; for an invalid path the text as given.
    std::string diskPath;

    static FilePath parse(const std::string& text);

    // An invalid path: false; a package path: a loaded package has the entry; else the
    // disk path is a regular file.
    bool exists() const;
    // The disk path of a user, cache or tmp path is a directory.
    bool isDirectory() const;
    // The package entry as stored, or the disk file (a text read drops a byte-order mark).
    ByteBuffer readData(bool binary) const;
    // None for script files (".js"), missing paths and failing stat() calls.
    std::optional<FileStat> stat() const;
};

// Whether a relative path, joined to a folder, would lead outside it: it starts with '/',
// or its ".." segments climb above its start.
bool leavesFolder(const std::string& relativePath);

// The part before the last '/' (one trailing '/' ignored first); empty when there is no
// '/' or only a leading one.
std::string parentPathOf(const std::string& path);

}  // namespace nimbo
