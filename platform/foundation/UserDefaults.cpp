#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <map>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEncoding.h"

namespace foundation {

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<UserDefaults>>& registry() {
    static std::map<std::string, std::shared_ptr<UserDefaults>> suites;
    return suites;
}

std::string standardSuiteName() {
    std::string identifier = Bundle::mainBundle().bundleIdentifier();
    return identifier.empty() ? "standard" : identifier;
}

// A journal smaller than this is never folded: small suites are not rewritten for it.
constexpr std::size_t kJournalFoldMinimum = 64 * 1024;

// Names a file's content (its FNV-1a hash and its size) for the journal's first line.
std::string contentTag(std::string_view text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char out[64];
    std::snprintf(out, sizeof out, "%016" PRIx64 ":%zu", hash, text.size());
    return out;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string UserDefaults::fileNameForSuite(const std::string& name) {
    // Letters, digits, '-', '_' and '.' stay; every other byte (the path separator
    // among them) becomes %XX, and so does a leading '.', so neither "." nor ".." nor a
    // hidden name can come out.
    std::string out = percentEncodeKeeping(name, [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
    if (!out.empty() && out[0] == '.') out.replace(0, 1, "%2E");
    return out + ".json";
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() { return suite(""); }

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& requested) {
    std::string name = requested.empty() ? standardSuiteName() : requested;
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& slot = registry()[name];
    if (!slot) {
        slot.reset(new UserDefaults(name, AppHome::preferences() + "/" + fileNameForSuite(name)));
        slot->load();
    }
    return slot;
}

void UserDefaults::resetForTesting() {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().clear();
}

UserDefaults::UserDefaults(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

UserDefaults::~UserDefaults() {
    if (journalFd_ >= 0) ::close(journalFd_);
}

void UserDefaults::load() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    if (readWholeFile(path_, text)) {
        std::string error;
        Value v = Value::fromJSON(text, &error);
        if (v.isDictionary()) {
            values_ = std::move(v);
        } else {
            logf(LogLevel::Error, "UserDefaults", "ignoring unreadable %s: %s", path_.c_str(), error.c_str());
        }
    }
    fileTag_ = contentTag(text);
    fileBytes_ = text.size();
    replayJournalLocked();
}

void UserDefaults::replayJournalLocked() {
    std::string journal;
    if (!readWholeFile(journalPath(), journal)) return;
    std::string_view rest(journal);
    std::size_t good = 0;
    bool headed = false;
    for (std::size_t end; (end = rest.find('\n', good)) != std::string_view::npos; good = end + 1) {
        Value record = Value::fromJSON(rest.substr(good, end - good));
        if (!headed) {
            // A journal of other content was already folded into the file.
            if (!record.isDictionary() || !record["base"].isString() || record["base"].asString() != fileTag_) break;
            headed = true;
            continue;
        }
        if (!record.isArray() || record.count() < 1 || record.count() > 2 || !record.at(0).isString()) break;
        if (record.count() == 2)
            values_.set(record.at(0).asString(), record.at(1));
        else
            values_.remove(record.at(0).asString());
    }
    if (!headed) {
        ::unlink(journalPath().c_str());
        return;
    }
    // A line cut short (a crash while it was written) ends the journal, and goes.
    if (good < journal.size() && ::truncate(journalPath().c_str(), static_cast<off_t>(good)) != 0) {
        // Appending after it would hide every later line: the journal is folded instead.
        writeLocked();
        return;
    }
    journalBytes_ = good;
}

bool UserDefaults::writeLocked() {
    std::string text = values_.toJSON();
    dirty_ = !writeFileAtomically(path_, text, 0600);
    if (dirty_) return false;
    fileTag_ = contentTag(text);
    fileBytes_ = text.size();
    if (journalBytes_ > 0 || journalFd_ >= 0) dropJournalLocked();
    return true;
}

void UserDefaults::dropJournalLocked() {
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    journalBytes_ = 0;
    ::unlink(journalPath().c_str());
}

bool UserDefaults::appendLocked(const std::string& key, const Value* value) {
    std::string lines;
    if (journalBytes_ == 0) lines = Value::dictionary({{"base", Value(fileTag_)}}).toJSON() + "\n";
    lines += (value ? Value::array({Value(key), *value}) : Value::array({Value(key)})).toJSON() + "\n";
    if (journalFd_ < 0) {
        journalFd_ = ::open(journalPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (journalFd_ < 0) return false;
    }
    if (!writeAll(journalFd_, lines)) {
        // Nothing of a line written in part may stay: later lines would follow it.
        if (::ftruncate(journalFd_, static_cast<off_t>(journalBytes_)) != 0) {
            ::close(journalFd_);
            journalFd_ = -1;
        }
        return false;
    }
    journalBytes_ += lines.size();
    return true;
}

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_[key];
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.isNil()) {
        if (!values_.contains(key)) return;
        values_.remove(key);
    } else {
        values_.set(key, value);
    }
    // A journal that could not take the change, or has grown as large as the file, is
    // folded into it.
    if (journaled_ && appendLocked(key, value.isNil() ? nullptr : &value) &&
        journalBytes_ < std::max(fileBytes_, kJournalFoldMinimum))
        return;
    writeLocked();
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(Value(), key); }

void UserDefaults::removeAllObjects() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (values_.count() == 0 && journalBytes_ == 0 && !dirty_) return;
    values_ = Value::dictionary();
    writeLocked();
}

void UserDefaults::setJournaled(bool journaled) {
    std::lock_guard<std::mutex> lock(mutex_);
    journaled_ = journaled;
    if (!journaled && journalBytes_ > 0) writeLocked();
}

std::string UserDefaults::stringForKey(const std::string& key) const { return objectForKey(key).stringValue(); }

long UserDefaults::integerForKey(const std::string& key) const { return objectForKey(key).integerValue(); }

double UserDefaults::doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }

bool UserDefaults::boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }

Value UserDefaults::arrayForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isArray() ? v : Value();
}

Value UserDefaults::dictionaryForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isDictionary() ? v : Value();
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_ ? writeLocked() : true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

}  // namespace foundation
