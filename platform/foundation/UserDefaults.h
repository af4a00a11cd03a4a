#pragma once
// User defaults: small typed values kept per suite across runs. Each suite is one JSON
// file in Library/Preferences/ of the app home, rewritten whole and atomically on every
// change, so a crash leaves either the old or the new content. The standard suite is
// named after the main bundle's identifier. Suite names are mapped to safe file names:
// a name can never reach outside Library/Preferences/.
// Strings are stored as UTF-8 text (invalid sequences become U+FFFD); keep binary data
// in Base64. Passwords and tokens do not belong here; they go to the keychain store.
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"

namespace foundation {

class UserDefaults {
public:
    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // A named suite; an empty name gives the standard one. One shared object per name.
    static std::shared_ptr<UserDefaults> suite(const std::string& name);
    // Tests: drops every shared suite object, so the next use reads the files again
    // (as after a restart of the app).
    static void resetForTesting();

    // The stored value or nil.
    Value objectForKey(const std::string& key) const;
    // Stores the value and writes the suite's file; nil removes the key.
    void setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Typed reads: a string, or a number's text; anything else "".
    std::string stringForKey(const std::string& key) const;
    long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    // The stored array or dictionary, nil for any other kind.
    Value arrayForKey(const std::string& key) const;
    Value dictionaryForKey(const std::string& key) const;

    void setString(const std::string& value, const std::string& key) { setObject(Value(value), key); }
    void setInteger(long value, const std::string& key) { setObject(Value(value), key); }
    void setDouble(double value, const std::string& key) { setObject(Value(value), key); }
    void setBool(bool value, const std::string& key) { setObject(Value(value), key); }

    // Writes the file when an earlier write failed; true when the file is current.
    bool synchronize();
    // Every key and value of the suite.
    Value dictionaryRepresentation() const;

    const std::string& suiteName() const { return name_; }
    const std::string& filePath() const { return path_; }

    // The file name (without folder) that stores a suite.
    static std::string fileNameForSuite(const std::string& name);

private:
    UserDefaults(std::string name, std::string path);
    void load();
    bool writeLocked();

    std::string name_;
    std::string path_;
    mutable std::mutex mutex_;
    Value values_ = Value::dictionary();
    bool dirty_ = false;
};

}  // namespace foundation
