#pragma once
// localStorage in a one-table SQLite database (data(key TEXT PRIMARY KEY, value TEXT)), for
// hosts that name a database file. Each call is one statement. The writes of one turn of
// the main queue share one transaction, committed when the turn ends (or when the store
// closes) into a write-ahead log, so a write costs its statement rather than a commit
// synchronised with the disk. A database that fails to open is logged once; afterwards
// every call does nothing.
#include <memory>
#include <string>

#include "runtime/services/storage/StorageBackend.h"

struct sqlite3;

namespace nimbo {

class SqliteStorage : public StorageBackend {
public:
    explicit SqliteStorage(const std::string& path);
    ~SqliteStorage() override;

    // Runs a statement that takes no values; failures are logged.
    bool execSql(const std::string& statement);

    // {"limitSize":10240,"currentSize":<file KiB>,"keys":[...]}; "" without a connection.
    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;
    std::size_t usedBytes() override;
    std::vector<std::string> keys() override;

    bool isOpen() const { return db_ != nullptr; }
    // Commits the writes of the current turn now.
    void commit();
    const std::string& path() const { return path_; }

private:
    // Runs a statement with its text parameters bound in order; failures are logged.
    bool runWithValues(const char* statement, const std::string* first, const std::string* second);
    void logFailure(int code, const char* statement);
    // Joins the turn's transaction, beginning it (and posting its commit) when needed.
    void beginWrite();

    std::string path_;
    sqlite3* db_ = nullptr;
    // Held by the posted commit only weakly: a store closed first commits by itself.
    std::shared_ptr<SqliteStorage*> self_ = std::make_shared<SqliteStorage*>(this);
};

}  // namespace nimbo
