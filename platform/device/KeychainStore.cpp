/*
 * Keeps service/account values in one dictionary held in memory and saved as a single file sealed
 * with AES-256-GCM under a random 32-byte key kept in its own file beside it. Every public method
 * takes the mutex and loads the file on first use or after reload; each change rewrites the whole
 * dictionary. A file that cannot be read back, whether its key is absent or a byte has changed,
 * leaves the store empty with an error logged.
 */
#include "platform/device/KeychainStore.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace device {

namespace {

using foundation::LogLevel;
using foundation::Value;

// File layout: magic, 12-byte nonce, ciphertext of the items' JSON, 16-byte tag. The
// magic is authenticated too.
constexpr char kMagic[] = "NKC1";
// A sealed file is 4 + 12 + ciphertext + 16 bytes, so even an empty plaintext gives 32 bytes.
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// Frees the context on every early return; the context can be null when allocation fails, and each
// caller checks for that.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

bool seal(const std::string& key, const std::string& plain, std::string& out) {
    unsigned char nonce[kNonceSize];
    // A fresh random nonce for each seal, so the one key is never used twice with the same nonce.
    if (RAND_bytes(nonce, sizeof nonce) != 1) return false;
    CipherContext c;
    if (!c.ctx) return false;
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    // The cipher is chosen first, then the nonce length, then key and nonce; the length has to be
    // set before the nonce is given.
    if (EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k, nonce) != 1)
        return false;
    int n = 0;
    // A null output buffer makes the magic additional authenticated data: stored in the clear yet
    // covered by the tag.
    if (EVP_EncryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(kMagic), kMagicSize) != 1)
        return false;
    // GCM output is as long as its input, e.g. 100 plain bytes give 100 cipher bytes and a
    // 132-byte file; the resize trims the spare room.
    std::string cipher(plain.size() + 16, '\0');
    auto* cp = reinterpret_cast<unsigned char*>(cipher.data());
    if (EVP_EncryptUpdate(c.ctx, cp, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return false;
    int total = n;
    if (EVP_EncryptFinal_ex(c.ctx, cp + total, &n) != 1) return false;
    total += n;
    cipher.resize(static_cast<std::size_t>(total));
    unsigned char tag[kTagSize];
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1) return false;
    out.assign(kMagic, kMagicSize);
    out.append(reinterpret_cast<const char*>(nonce), kNonceSize);
    out += cipher;
    out.append(reinterpret_cast<const char*>(tag), kTagSize);
    return true;
}

bool unseal(const std::string& key, const std::string& sealed, std::string& plain) {
    // Input shorter than 32 bytes or lacking the magic is rejected before any decryption.
    if (sealed.size() < kMagicSize + kNonceSize + kTagSize || sealed.compare(0, kMagicSize, kMagic) != 0) return false;
    auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* nonce = bytes + kMagicSize;
    const unsigned char* cipher = nonce + kNonceSize;
    std::size_t cipherSize = sealed.size() - kMagicSize - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    // The tag is the last 16 bytes, right after the ciphertext.
    std::copy(cipher + cipherSize, cipher + cipherSize + kTagSize, tag);
    CipherContext c;
    if (!c.ctx) return false;
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k, nonce) != 1)
        return false;
    int n = 0;
    // The same magic as additional data, so the tag check also covers the magic.
    if (EVP_DecryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(kMagic), kMagicSize) != 1)
        return false;
    plain.assign(cipherSize + 16, '\0');
    auto* pp = reinterpret_cast<unsigned char*>(plain.data());
    if (EVP_DecryptUpdate(c.ctx, pp, &n, cipher, static_cast<int>(cipherSize)) != 1) return false;
    int total = n;
    // The tag has to be set before Final, which compares it; on false, plain holds unverified
    // bytes that callers must ignore.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1) return false;
    if (EVP_DecryptFinal_ex(c.ctx, pp + total, &n) != 1) return false;  // tag mismatch
    total += n;
    plain.resize(static_cast<std::size_t>(total));
    return true;
}

// Owner-only permissions are applied even when the folder already existed.
bool ensurePrivateFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return false;
    return ::chmod(path.c_str(), 0700) == 0;
}

}  // namespace

KeychainStore& KeychainStore::shared() {
    static KeychainStore store;
    return store;
}

// Paths come from the app home on every call, so a new app root moves them.
std::string KeychainStore::folderPath() { return foundation::AppHome::library() + "/Keychains"; }
std::string KeychainStore::itemsPath() { return folderPath() + "/keychain.db"; }
std::string KeychainStore::keyPath() { return folderPath() + "/keychain.key"; }

bool KeychainStore::keyLocked(std::string& key, bool create) {
    // A key file is accepted only at exactly 32 bytes; otherwise, when create is set, a new random
    // key is written atomically with mode 0600.
    if (foundation::readWholeFile(keyPath(), key) && key.size() == kKeySize) return true;
    if (!create) return false;
    key.assign(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1) return false;
    if (!ensurePrivateFolder(folderPath())) return false;
    return foundation::writeFileAtomically(keyPath(), key, 0600);
}

void KeychainStore::loadLocked() {
    std::string path = itemsPath();
    // loadedFrom_ records which file was loaded, so a changed app home or reload() forces a fresh
    // read.
    if (loadedFrom_ == path) return;
    loadedFrom_ = path;
    // Emptied first: a missing file gives an empty store without logging.
    items_ = Value::dictionary();
    std::string sealed;
    if (!foundation::readWholeFile(path, sealed)) return;
    std::string key, plain;
    if (!keyLocked(key, false) || !unseal(key, sealed, plain)) {
        foundation::log(LogLevel::Error, "Keychain", "the keychain file cannot be deciphered; starting empty");
        return;
    }
    Value v = Value::fromJSON(plain);
    // JSON that is not a dictionary also leaves the store empty.
    if (v.isDictionary()) items_ = std::move(v);
}

bool KeychainStore::saveLocked() {
    std::string key, sealed;
    // Saving creates the key when none exists, so the first set makes both files.
    if (!keyLocked(key, true) || !seal(key, items_.toJSON(), sealed)) {
        foundation::log(LogLevel::Error, "Keychain", "cannot encipher the keychain");
        return false;
    }
    return ensurePrivateFolder(folderPath()) && foundation::writeFileAtomically(itemsPath(), sealed, 0600);
}

bool KeychainStore::set(const std::string& service, const std::string& account, const Value& value) {
    // Nil values are refused; removing goes through remove.
    if (value.isNil()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Kept so a failed save can put the in-memory items back as they were.
    Value previous = items_;
    Value accounts = items_[service];
    accounts.set(account, value);
    items_.set(service, accounts);
    if (saveLocked()) return true;
    items_ = std::move(previous);
    return false;
}

void KeychainStore::reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Forgets only which file was loaded; the next access rereads from the current path.
    loadedFrom_.clear();
}

Value KeychainStore::get(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    return items_[service][account];
}

bool KeychainStore::remove(const std::string& service, const std::string& account) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // A missing account returns false without writing.
    if (!items_[service].contains(account)) return false;
    Value accounts = items_[service];
    accounts.remove(account);
    // A service left with no accounts is dropped entirely.
    if (accounts.count() == 0) {
        items_.remove(service);
    } else {
        items_.set(service, accounts);
    }
    return saveLocked();
}

}  // namespace device
