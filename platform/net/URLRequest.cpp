/*
 * An order-preserving, case-insensitive header list, plus helpers for requests that cross origins.
 * The helpers compare scheme, host and port through libcurl's URL parser, and they find and strip
 * credential-bearing headers. HTTPHeaderFields keeps fields in insertion order with their first
 * spelling, and keeps an index from lower-case name to position that every change must keep in
 * step.
 */
#include "platform/net/URLRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace net {
namespace {

// A CR or LF could end a header line early, so set and add refuse names and values that contain
// one.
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
    // Every slot is passed to curl_free, whether or not it was filled.
    for (char* part : parts) curl_free(part);
    curl_url_cleanup(u);
    return ok;
}

}  // namespace

// If either URL cannot be parsed, the origins count as different.
bool sameOrigin(const std::string& a, const std::string& b) {
    std::tuple<std::string, std::string, std::string> first, second;
    return originOf(a, first) && originOf(b, second) && first == second;
}

bool isCredentialHeader(const std::string& name) {
    std::string n = lower(name);
    // The name is lower-cased first, so any name containing "token", such as "X-Auth-Token",
    // counts as a credential.
    return n == "authorization" || n == "proxy-authorization" || n == "cookie" || n.find("token") != std::string::npos;
}

void dropCredentialHeaders(HTTPHeaderFields& headers) {
    std::vector<std::string> names;
    for (const auto& [name, value] : headers.all())
        if (isCredentialHeader(name)) names.push_back(name);
    for (const auto& name : names) headers.remove(name);
}

const std::size_t* HTTPHeaderFields::placeOf(const std::string& name) const {
    auto it = index_.find(lower(name));
    return it == index_.end() ? nullptr : &it->second;
}

bool HTTPHeaderFields::set(const std::string& name, const std::string& value) {
    // A colon is refused in a name because it would split the line into a different name and
    // value.
    if (name.empty() || !clean(name) || !clean(value) || name.find(':') != std::string::npos) return false;
    // emplace inserts only a new lower-case name, so "Accept" followed by "accept" updates the
    // first field and keeps the spelling "Accept".
    auto [it, added] = index_.emplace(lower(name), fields_.size());
    if (added)
        fields_.emplace_back(name, value);
    else
        fields_[it->second].second = value;
    return true;
}

bool HTTPHeaderFields::add(const std::string& name, const std::string& value) {
    if (name.empty() || !clean(name) || !clean(value) || name.find(':') != std::string::npos) return false;
    auto [it, added] = index_.emplace(lower(name), fields_.size());
    if (added)
        fields_.emplace_back(name, value);
    else
        fields_[it->second].second += ", " + value;
    return true;
}

void HTTPHeaderFields::remove(const std::string& name) {
    const std::size_t* place = placeOf(name);
    if (!place) return;
    fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(*place));
    // Erasing shifts later fields down, so the whole index is rebuilt: removing position 1 of
    // three moves the third field from 2 to 1.
    index_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) index_.emplace(lower(fields_[i].first), i);
}

std::string HTTPHeaderFields::get(const std::string& name) const {
    const std::size_t* place = placeOf(name);
    // A missing field and an empty value both give an empty string; has tells them apart.
    return place ? fields_[*place].second : std::string();
}

bool HTTPHeaderFields::has(const std::string& name) const {
    return placeOf(name) != nullptr;
}

}  // namespace net
