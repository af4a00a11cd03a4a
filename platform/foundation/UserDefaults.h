#pragma once
// User defaults: small typed values kept per suite across runs. Each suite is one JSON
// file in Library/Preferences/ of the app home, rewritten whole and atomically on every
// change, so a crash leaves either the old or the new content. The standard suite is
// named after the main bundle's identifier. Suite names are mapped to safe file names:
// a name can never reach outside Library/Preferences/.
//
// A suite that holds many or large values (a game's storage) can be journaled: a change
// is then appended to a journal beside the file (one JSON line), so it costs what it
// changes, and the journal is folded into the file once it has grown as large as the
// file. The journal's first line names the file content it applies to: a journal left
// behind by a fold that a crash cut short is recognised as spent and dropped, and a line
// that a crash cut short ends the journal.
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
    // Stores the value and writes the suite's file (or its journal); nil removes the key.
    void setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Removes every key with one write.
    void removeAllObjects();

    // Whether changes go to the journal; turning it off folds the journal into the file.
    void setJournaled(bool journaled);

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

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    UserDefaults(std::string name, std::string path);
    void load();
    // Applies the journal that belongs to the file just read; drops a spent one.
    void replayJournalLocked();
    // Writes the whole file (which ends the journal); false when that failed.
    bool writeLocked();
    // Appends the change of one key (value null: removed); false when it could not be
    // written whole (the journal is then left as it was).
    bool appendLocked(const std::string& key, const Value* value);
    void dropJournalLocked();
    std::string journalPath() const { return path_ + ".journal"; }

    std::string name_;
    std::string path_;
    mutable std::mutex mutex_;
    Value values_ = Value::dictionary();
    bool dirty_ = false;
    bool journaled_ = false;
    std::string fileTag_;        // names the file's content, for the journal's first line
    std::size_t fileBytes_ = 0;  // the size of that content
    std::size_t journalBytes_ = 0;
    int journalFd_ = -1;
};

}  // namespace foundation
