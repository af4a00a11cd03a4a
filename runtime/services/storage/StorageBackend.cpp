/*
 * Serializes a backend's key list as compact JSON with RapidJSON. It combines the fixed kLimitSize
 * with the size and keys that the caller passes in.
 */
#include "runtime/services/storage/StorageBackend.h"

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace nimbo {

std::string StorageBackend::keyListJson(std::int64_t currentSizeKiB, const std::vector<std::string>& keys) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    writer.Key("limitSize");
    writer.Int(kLimitSize);
    writer.Key("currentSize");
    writer.Int64(currentSizeKiB);
    writer.Key("keys");
    writer.StartArray();
    // Each key is written with its explicit length, so a key containing a NUL byte is written
    // whole rather than cut at that byte.
    for (const std::string& key : keys)
        writer.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    writer.EndArray();
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

}  // namespace nimbo
