#include "platform/net/URLRequest.h"

#include <algorithm>
#include <cctype>

namespace net {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool clean(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

}  // namespace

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
