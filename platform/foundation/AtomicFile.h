#pragma once
// Whole-file reads and crash-safe writes: the new content goes to a temporary file in
// the same folder, which then replaces the old file in one rename, so a reader (or the
// next start after a crash) sees either the old file or the new one, never a mix.
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace foundation {

// The whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

// A path beside `path` for a temporary file: its name is the file's name with `suffix`
// after it, the name cut short where both would pass the longest file name a folder takes
// (255 bytes), so that a file whose name fits can always be written through a temporary.
std::string siblingPathWithSuffix(const std::string& path, std::string_view suffix);

// Writes `data` to `path` through a temporary file and a rename; the file gets `mode`
// (before any byte is written, so a secret is never readable by others). Creates
// missing parent folders unless `createParents` is false (then a missing folder is a
// failure). Returns false and leaves the old file untouched, with no temporary file
// behind, on any failure: a short write (a full disk), a failed close or rename (a
// folder in the way).
bool writeFileAtomically(const std::string& path, std::string_view data, mode_t mode = 0644,
                         bool createParents = true);

// Tests only: called with the temporary file's path after it is written and before the
// rename, to simulate a crash at the worst moment. Empty removes the hook.
void setAtomicWriteHookForTesting(std::function<void(const std::string& tempPath)> hook);

}  // namespace foundation
