#pragma once
// Writes small zip packages for the tests with minizip's writer.
#include <minizip/zip.h>

#include <cstdint>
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
        info.dosDate = 0x5A8C6B21;
        if (zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            return false;
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    return zipClose(zf, nullptr) == ZIP_OK;
}

// Rewrites the archive so that every entry declares `size` uncompressed bytes, in its local
// header and in the central directory, as a forged archive would.
inline std::string withDeclaredSize(std::string zip, std::uint32_t size) {
    auto patch = [&](const char* signature, size_t offset) {
        for (size_t at = zip.find(signature, 0, 4); at != std::string::npos; at = zip.find(signature, at + 4, 4))
            for (int i = 0; i < 4; ++i) zip[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    patch("PK\x03\x04", 22);  // local file header
    patch("PK\x01\x02", 24);  // central directory record
    return zip;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
