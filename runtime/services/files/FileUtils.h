#pragma once
// The runtime's one file service: the work directory (root of everything the runtime
// writes), whole-file reads for every other service, and the loaded zip packages whose
// entries shadow the files of the app bundle. Called from the main thread and the
// workers; the work directory and package key are written only at runtime start.
#include <cstddef>
#include <string>

#include "runtime/core/foundation/ByteBuffer.h"
#include "runtime/services/files/ZipFile.h"

namespace nimbo {

class FileUtils {
public:
    static FileUtils& shared();

    // Empties the work directory and the package key; packages stay.
    void reset();
    void setWorkDirectory(const std::string& path);
    const std::string& getWorkDirectory() const { return workDirectory_; }
    void setPackageKey(const std::string& key) { packageKey_ = key; }
    const std::string& packageKey() const { return packageKey_; }

    // The whole file: an absolute path from disk; otherwise a package entry (as stored),
    // else the bundle file. A text read (binary false) of a disk or bundle file drops a
    // UTF-8 byte-order mark, converts UTF-16 with a mark, and converts from `charset`
    // (null or empty: UTF-8) to UTF-8. Empty when nothing is found.
    ByteBuffer getFileData(const std::string& path, bool binary, const char* charset = nullptr);
    ByteBuffer readPackageFile(const std::string& name);
    bool isPackageFile(const std::string& name);
    ZipEntryStat getPackageEntryInfo(const std::string& name);

    bool isFileExist(const std::string& path);
    bool isDirectoryExist(const std::string& path);
    bool createDirectory(const std::string& path);
    bool createParentDirectory(const std::string& path);
    bool writeFile(const std::string& path, const void* bytes, std::size_t length);
    bool appendFile(const std::string& path, const void* bytes, std::size_t length);
    bool removeFile(const std::string& path);
    bool renameFile(const std::string& from, const std::string& to);

    bool addPackage(const std::string& path);
    void removeAllPackages();
    ZipPackageSet& packages() { return packages_; }

    // The text normalisation of getFileData, on bytes already read.
    static void normalizeText(ByteBuffer& bytes, const std::string& path, const char* charset);

private:
    FileUtils() = default;
    std::string workDirectory_;
    std::string packageKey_;
    ZipPackageSet packages_;
};

}  // namespace nimbo
