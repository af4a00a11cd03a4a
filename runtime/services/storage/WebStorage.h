#pragma once
// The game's localStorage and sessionStorage. When a game opens, the facade picks the game's
// identification (the host of its URL; the option "wx.identification" in the mini-game
// modes), its sessionStorage map, kept in memory for the life of the process and shared by
// every run of the same identification, and its localStorage backend: the user-defaults
// suite of the identification, or the SQLite database that the option "localStorageDb"
// names. Main thread only.
//
// Calls made while no game is open do nothing; reads then answer missing.
#include <string>

namespace nimbo {

class StorageBackend;

class WebStorage {
public:
    static void open(const char* gameUrl);
    // Forgets the current session (its contents stay registered) and closes the backend.
    static void close();

    static void localSetItem(const std::string& key, const std::string& value);
    static std::string localGetItem(const std::string& key, bool& missing);
    static void localRemoveItem(const std::string& key);
    static void localClear();
    static std::string localGetItemKeyList();

    static void sessionSetItem(const std::string& key, const std::string& value);
    static std::string sessionGetItem(const std::string& key, bool& missing);
    static void sessionRemoveItem(const std::string& key);
    static void sessionClear();

    static bool isOpen();
    // The identification of the open game ("" when none is open).
    static const std::string& identification();
    static StorageBackend* currentBackend();

    // Tests: closes storage and forgets every session map (as a new process would).
    static void resetForTesting();
};

}  // namespace nimbo
