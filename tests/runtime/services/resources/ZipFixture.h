/*
 * Writes each name and data pair as one deflated entry of a new archive. It returns false if the
 * archive cannot be created, an entry cannot be added, or the final close fails. The byte helpers
 * read and replace whole files in binary mode.
 */
#pragma once
// Writes small zip packages for the tests with minizip's writer.
#include <minizip/zip.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // A fixed entry date keeps the archive's bytes the same from run to run.
        info.dosDate = 0x5A8C6B21;
        if (zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            return false;
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    return zipClose(zf, nullptr) == ZIP_OK;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
