/*
 * Builds a multipart/form-data upload body by drawing random boundaries until one occurs in no
 * field name, value or file bytes. It then writes one part per field and ends with the file as an
 * octet-stream part.
 */
#include "runtime/services/net/MultipartForm.h"

#include <cstdio>
#include <random>

namespace nimbo {

namespace {

// Escapes only the characters that would end a quoted header value or its line, so a"b becomes
// a%22b.
std::string escapeQuoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out;
}

// True when the candidate appears in the file bytes or in any field name or value, which makes the
// loop draw again.
bool occursIn(const std::string& boundary, const std::map<std::string, std::string>& fields, std::string_view file) {
    if (file.find(boundary) != std::string_view::npos) return true;
    for (const auto& [name, value] : fields)
        if (name.find(boundary) != std::string::npos || value.find(boundary) != std::string::npos) return true;
    return false;
}

}  // namespace

MultipartForm buildMultipartForm(const std::map<std::string, std::string>& fields, const std::string& fileField,
                                 const std::string& fileName, std::string_view fileBytes) {
    std::random_device device;
    std::mt19937_64 random(device());
    std::string boundary;
    do {
        char text[64];
        // Sixteen hex digits of one 64-bit draw follow the prefix and fit in the 64-byte buffer.
        std::snprintf(text, sizeof text, "NimboFormBoundary%016llx", static_cast<unsigned long long>(random()));
        boundary = text;
    } while (occursIn(boundary, fields, fileBytes));

    MultipartForm form;
    form.contentType = "multipart/form-data; boundary=" + boundary;
    std::string& body = form.body;
    body.reserve(fileBytes.size() + 256);
    // Fields come out in std::map order, sorted by name.
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + escapeQuoted(name) + "\"\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + escapeQuoted(fileField) + "\"; filename=\"" +
            escapeQuoted(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body.append(fileBytes.data(), fileBytes.size());
    // The leading CRLF ends the file part, and the trailing "--" marks the final boundary.
    body += "\r\n--" + boundary + "--\r\n";
    return form;
}

}  // namespace nimbo
