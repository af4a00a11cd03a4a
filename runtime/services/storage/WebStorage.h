#pragma once
// The game's localStorage and sessionStorage. When a game opens, the facade picks the game's
// identification (the host of its URL; the option "wx.identification" in the mini-game
// modes), its sessionStorage map, kept in memory for the life of the process and shared by
// every run of the same identification, and its localStorage backend: the user-defaults
// suite of the identification, or the SQLite database that the option "localStorageDb"
// names. Main thread only.
//
// Each store has a quota, as on the web: a write that would take the keys and values of
// the store (counted as UTF-8 bytes) past it is refused; a write that does not grow the
// store is always taken. A store already past the quota stays readable.
//
// Keys and values are the script's text as the storage functions of nimbo_native take it
// (UTF-8 with a lone surrogate in the three-byte form of its value), kept byte for byte.
//
// Calls made while no game is open do nothing; reads then answer missing.
#include <cstddef>
#include <string>
#include <vector>

namespace nimbo {

class StorageBackend;

class WebStorage {
public:
    static void open(const char* gameUrl);
    // Forgets the current session (its contents stay registered) and closes the backend.
    static void close();

    // The quota of each store, in bytes: the limit that the database store's key list
    // reports (10,240 KiB).
    static constexpr std::size_t kQuotaBytes = 10240 * 1024;

    // False when the write was refused for the quota.
    static bool localSetItem(const std::string& key, const std::string& value);
    static std::string localGetItem(const std::string& key, bool& missing);
    static void localRemoveItem(const std::string& key);
    static void localClear();
    static std::string localGetItemKeyList();
    // Every key of the store (empty when none is open).
    static std::vector<std::string> localKeys();

    static bool sessionSetItem(const std::string& key, const std::string& value);
    static std::string sessionGetItem(const std::string& key, bool& missing);
    static void sessionRemoveItem(const std::string& key);
    static void sessionClear();
    static std::vector<std::string> sessionKeys();

    static bool isOpen();
    // The identification of the open game ("" when none is open).
    static const std::string& identification();
    static StorageBackend* currentBackend();

    // Tests: closes storage and forgets every session map (as a new process would).
    static void resetForTesting();
};

}  // namespace nimbo
