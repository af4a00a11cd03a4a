/*
 * Turns a JSON object of header names and values into "Name: value" lines appended to headers, in
 * the object's order.
 */
#include "runtime/services/RequestInfo.h"

#include "rapidjson/document.h"

namespace nimbo {

void RequestInfo::addHeadersFromJson(const std::string& json) {
    if (json.empty()) return;
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject()) return;
    for (const auto& member : document.GetObject()) {
        // Non-string values, such as numbers, are skipped rather than converted.
        if (!member.value.IsString()) continue;
        headers.push_back(std::string(member.name.GetString(), member.name.GetStringLength()) + ": " +
                          std::string(member.value.GetString(), member.value.GetStringLength()));
    }
}

}  // namespace nimbo
