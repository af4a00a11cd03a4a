#pragma once
// RuntimeOptions: the one process-wide map of runtime options (text keys to text values)
// through which the host's settings, the app's bundle data and the runtime's own decisions
// reach the engine. Filled before the player starts, kept by a reload, emptied by a full
// stop. Main thread only.
#include <cstddef>
#include <string>

namespace nimbo {

class RuntimeOptions {
public:
    // The value, or null when the key is absent. Valid until the key is set again or the
    // map is cleared.
    static const char* get(const std::string& key);
    // "YES" or "TRUE" in any letter case, or exactly "1", is true; any other value false.
    static bool getBool(const std::string& key, bool defaultValue);
    // The value read as a decimal integer the way atoi reads it (leading blanks and a sign
    // accepted, 0 without digits).
    static int getInt(const std::string& key, int defaultValue);
    static std::string getString(const std::string& key, const std::string& defaultValue = std::string());
    static bool has(const std::string& key);
    static void set(const std::string& key, const std::string& value);
    static void clear();
    static size_t size();
};

}  // namespace nimbo
