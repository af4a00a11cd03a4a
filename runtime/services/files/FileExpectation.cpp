/*
 * Checks bytes or a file against an expectation read from JSON. fromJson fills an optional size
 * and a lower-cased hex SHA-256 digest. matches compares the size first and computes the digest
 * only when the size passes or is absent. matchesFile reads the whole file and hands it to
 * matches.
 */
#include "runtime/services/files/FileExpectation.h"

#include <openssl/evp.h>

#include <cctype>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Md5.h"
#include "rapidjson/document.h"

namespace nimbo {

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest sets length to the digest's byte count (32 for SHA-256), so the hex text comes
    // out 64 characters long.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return foundation::hexString(digest, length);
}

FileExpectation FileExpectation::fromJson(const std::string& json) {
    FileExpectation expected;
    rapidjson::Document document;
    if (!foundation::parseJsonDocument(document, json) || !document.IsObject()) return expected;
    auto size = document.FindMember("size");
    if (size != document.MemberEnd() && size->value.IsNumber()) {
        // A size that is no whole number of bytes can never match.
        expected.size = size->value.IsUint64() ? size->value.GetUint64() : UINT64_MAX;
    }
    auto digest = document.FindMember("sha256");
    if (digest != document.MemberEnd() && digest->value.IsString()) {
        expected.sha256.assign(digest->value.GetString(), digest->value.GetStringLength());
        // Lower-casing lets a digest written in upper case in the configuration compare equal to
        // the lower-case output of sha256Hex.
        for (char& c : expected.sha256) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return expected;
}

bool FileExpectation::matches(std::string_view bytes) const {
    if (size && *size != bytes.size()) return false;
    return sha256.empty() || sha256 == sha256Hex(bytes);
}

bool FileExpectation::matchesFile(const std::string& path) const {
    std::string bytes;
    return foundation::readWholeFile(path, bytes) && matches(bytes);
}

}  // namespace nimbo
