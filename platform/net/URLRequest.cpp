#include "platform/net/URLRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace net {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool clean(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Scheme, host and port of an absolute URL (lower case, the scheme's port when none is
// written); false when the URL cannot be read.
bool originOf(const std::string& url, std::tuple<std::string, std::string, std::string>& origin) {
    CURLU* u = curl_url();
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    char* parts[3] = {nullptr, nullptr, nullptr};
    if (ok) {
        ok = curl_url_get(u, CURLUPART_SCHEME, &parts[0], 0) == CURLUE_OK &&
             curl_url_get(u, CURLUPART_HOST, &parts[1], 0) == CURLUE_OK &&
             curl_url_get(u, CURLUPART_PORT, &parts[2], CURLU_DEFAULT_PORT) == CURLUE_OK;
    }
    if (ok) origin = {lower(parts[0] ? parts[0] : ""), lower(parts[1] ? parts[1] : ""), parts[2] ? parts[2] : ""};
    for (char* part : parts) curl_free(part);
    curl_url_cleanup(u);
    return ok;
}

}  // namespace

bool sameOrigin(const std::string& a, const std::string& b) {
    std::tuple<std::string, std::string, std::string> first, second;
    return originOf(a, first) && originOf(b, second) && first == second;
}

bool isCredentialHeader(const std::string& name) {
    std::string n = lower(name);
    return n == "authorization" || n == "proxy-authorization" || n == "cookie" || n.find("token") != std::string::npos;
}

void dropCredentialHeaders(HTTPHeaderFields& headers) {
    std::vector<std::string> names;
    for (const auto& [name, value] : headers.all())
        if (isCredentialHeader(name)) names.push_back(name);
    for (const auto& name : names) headers.remove(name);
}

bool HTTPHeaderFields::set(const std::string& name, const std::string& value) {
    if (name.empty() || !clean(name) || !clean(value) || name.find(':') != std::string::npos) return false;
    for (auto& [k, v] : fields_) {
        if (sameName(k, name)) {
            v = value;
            return true;
        }
    }
    fields_.emplace_back(name, value);
    return true;
}

bool HTTPHeaderFields::add(const std::string& name, const std::string& value) {
    if (name.empty() || !clean(name) || !clean(value) || name.find(':') != std::string::npos) return false;
    for (auto& [k, v] : fields_) {
        if (sameName(k, name)) {
            v += ", " + value;
            return true;
        }
    }
    fields_.emplace_back(name, value);
    return true;
}

void HTTPHeaderFields::remove(const std::string& name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const auto& f) { return sameName(f.first, name); }),
                  fields_.end());
}

std::string HTTPHeaderFields::get(const std::string& name) const {
    for (const auto& [k, v] : fields_)
        if (sameName(k, name)) return v;
    return {};
}

bool HTTPHeaderFields::has(const std::string& name) const {
    for (const auto& f : fields_)
        if (sameName(f.first, name)) return true;
    return false;
}

}  // namespace net
