/*
 * Implements the shared file service on top of PlatformFiles. Most members forward straight to it.
 * getFileData and the existence checks choose between disk, loaded packages and the app bundle by
 * whether the path is absolute. Relative reads try the packages before the bundle. Only text reads
 * pass through normalizeText, which strips byte-order marks and converts other charsets to UTF-8.
 * The work directory and package key are plain strings held for other code, and addPackage hands
 * the key to the package set.
 */
#include "runtime/services/files/FileUtils.h"

#include <cstdlib>
#include <string>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/TextEncoding.h"

namespace nimbo {

FileUtils& FileUtils::shared() {
    // Function-local static: it is built on the first call, C++ guarantees a single initialisation
    // across threads, and the private constructor keeps it the only instance.
    static FileUtils utils;
    return utils;
}

void FileUtils::reset() {
    workDirectory_.clear();
    packageKey_.clear();
}

void FileUtils::setWorkDirectory(const std::string& path) {
    Log::print(Log::Warning, "work directory: %s", path.c_str());
    workDirectory_ = path;
    // A trailing slash is always added: "/data/w" becomes "/data/w/", and an empty path becomes
    // "/".
    if (workDirectory_.empty() || workDirectory_.back() != '/') workDirectory_ += '/';
}

void FileUtils::normalizeText(ByteBuffer& bytes, const std::string& path, const char* charset) {
    std::string c = (charset && *charset) ? charset : "utf-8";
    size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (n <= 2) {
        // With two bytes or fewer, a bare UTF-16 mark becomes empty text and anything else is kept
        // as it is.
        if (n == 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) bytes.clear();
    } else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        bytes.consumeFront(3);
        c = "utf-8";
    } else if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)) {
        bool bigEndian = b[0] == 0xFE;
        // The unit count leaves out the two-byte mark and any odd last byte: with n = 7, (6)/2 - 1
        // = 2 units are read from bytes 2 to 5, and byte 6 is dropped.
        size_t units = (n & ~size_t(1)) / 2 - 1;
        std::u16string text(units, u'\0');
        for (size_t i = 0; i < units; ++i) {
            std::uint8_t lo = b[2 + 2 * i], hi = b[3 + 2 * i];
            if (bigEndian) std::swap(lo, hi);
            text[i] = static_cast<char16_t>(lo | (hi << 8));
        }
        std::string utf8 = utf16ToUtf8String(text.data(), static_cast<long>(text.size()));
        bytes.copyFrom(utf8.data(), utf8.size());
        if (utf8.empty()) bytes.clear();
        c = "utf-8";
    }
    if (bytes.isNull()) {
        bytes.clear();
        return;
    }
    // A label no decoder knows leaves the text as UTF-8, as browsers leave it.
    std::string decoder = decoderForLabel(c.c_str());
    // Text whose label maps to UTF-8 is returned without conversion.
    if (decoder == "UTF-8") return;
    size_t length = 0;
    char* converted = decoder.empty() ? nullptr : convertToUtf8(bytes.data(), bytes.size(), &length, decoder.c_str());
    // When no decoder exists or the conversion fails, the original bytes stay unchanged and the
    // failure is only logged.
    if (!converted) {
        Log::print(Log::Error, "File %s Covert to charset \"%s\" failed", path.c_str(), c.c_str());
        return;
    }
    bytes.adopt(converted, length);
}

ByteBuffer FileUtils::getFileData(const std::string& path, bool binary, const char* charset) {
    ByteBuffer bytes;
    if (PlatformFiles::isAbsolutePath(path)) {
        bytes = PlatformFiles::readFile(path);
    } else {
        bytes = readPackageFile(path);
        // A package entry is returned as stored, so it skips the text normalisation below.
        if (!bytes.isNull()) return bytes;
        bytes = PlatformFiles::readBundleFile(path);
    }
    if (!binary) normalizeText(bytes, path, charset);
    return bytes;
}

ByteBuffer FileUtils::readPackageFile(const std::string& name) { return packages_.readFile(name); }

bool FileUtils::isPackageFile(const std::string& name) { return packages_.contains(name); }

ZipEntryStat FileUtils::getPackageEntryInfo(const std::string& name) { return packages_.entryInfo(name); }

bool FileUtils::isFileExist(const std::string& path) {
    if (path.empty()) return false;
    if (PlatformFiles::isAbsolutePath(path)) return PlatformFiles::isFile(path);
    // Relative names also count as files when they are package entries, but isDirectoryExist below
    // looks only at the bundle.
    return packages_.contains(path) || PlatformFiles::bundleFileExists(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) {
    if (path.empty()) return false;
    if (PlatformFiles::isAbsolutePath(path)) return PlatformFiles::isDirectory(path);
    return PlatformFiles::bundleDirectoryExists(path);
}

bool FileUtils::createDirectory(const std::string& path) { return PlatformFiles::createDirectories(path); }

bool FileUtils::createParentDirectory(const std::string& path) {
    size_t slash = path.rfind('/');
    // No slash, or only a leading one, gives false: "a/b/c.txt" creates "a/b", while "c.txt" and
    // "/c.txt" create nothing.
    if (slash == std::string::npos || slash == 0) return false;
    return createDirectory(path.substr(0, slash));
}

bool FileUtils::writeFile(const std::string& path, const void* bytes, std::size_t length) {
    return PlatformFiles::writeFile(path, bytes, length);
}

bool FileUtils::appendFile(const std::string& path, const void* bytes, std::size_t length) {
    return PlatformFiles::appendFile(path, bytes, length);
}

bool FileUtils::removeFile(const std::string& path) { return PlatformFiles::removeFile(path); }

bool FileUtils::renameFile(const std::string& from, const std::string& to) {
    return PlatformFiles::renameFile(from, to);
}

bool FileUtils::addPackage(const std::string& path) { return packages_.add(path, packageKey_); }

void FileUtils::removeAllPackages() { packages_.clear(); }

}  // namespace nimbo
