#include "platform/net/HTTPCookieStorage.h"

#include <curl/curl.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sstream>

namespace net {
namespace {

std::mutex shareLocks[CURL_LOCK_DATA_LAST];

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*) { shareLocks[data].lock(); }
void unlockShare(CURL*, curl_lock_data data, void*) { shareLocks[data].unlock(); }

}  // namespace

HTTPCookieStorage::HTTPCookieStorage() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    share_ = share;
}

HTTPCookieStorage& HTTPCookieStorage::sharedStorage() {
    static HTTPCookieStorage* storage = new HTTPCookieStorage();
    return *storage;
}

void* HTTPCookieStorage::transferShareHandle() const { return share_; }

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const {
    std::vector<HTTPCookie> out;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    // The list keeps expired cookies until the next request drops them; they are gone.
    const long long now = static_cast<long long>(std::time(nullptr));
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
        // Netscape cookie-file lines: domain, subdomains, path, secure, expiry, name, value.
        for (curl_slist* item = list; item; item = item->next) {
            std::istringstream line(item->data);
            std::string domain, sub, path, secure, expires, name, value;
            std::getline(line, domain, '\t');
            std::getline(line, sub, '\t');
            std::getline(line, path, '\t');
            std::getline(line, secure, '\t');
            std::getline(line, expires, '\t');
            std::getline(line, name, '\t');
            std::getline(line, value);
            const bool httpOnly = domain.rfind("#HttpOnly_", 0) == 0;
            if (httpOnly) domain = domain.substr(10);
            const long long expiry = std::atoll(expires.c_str());
            if (expiry > 0 && expiry <= now) continue;
            out.push_back({domain, path, name, value, secure == "TRUE", httpOnly, expiry});
        }
        curl_slist_free_all(list);
    }
    curl_easy_cleanup(easy);
    return out;
}

void HTTPCookieStorage::deleteAllCookies() { changeCookies("ALL"); }

void HTTPCookieStorage::changeCookies(const std::string& command) const {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, command.c_str());
    curl_easy_cleanup(easy);
}

namespace {

// The cookie as a line of the cookie-file format that the store reads and lists.
std::string cookieLine(const HTTPCookie& c, long long expires) {
    const bool includesSubdomains = !c.domain.empty() && c.domain[0] == '.';
    return (c.httpOnly ? "#HttpOnly_" : "") + c.domain + '\t' + (includesSubdomains ? "TRUE" : "FALSE") + '\t' +
           (c.path.empty() ? "/" : c.path) + '\t' + (c.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(expires) +
           '\t' + c.name + '\t' + c.value;
}

bool writable(const HTTPCookie& c) {
    for (const std::string* field : {&c.domain, &c.path, &c.name, &c.value})
        if (field->find_first_of("\t\r\n") != std::string::npos) return false;
    return !c.name.empty() && !c.domain.empty() && c.domain != ".";
}

}  // namespace

bool HTTPCookieStorage::setCookie(const HTTPCookie& cookie) {
    if (!writable(cookie)) return false;
    changeCookies(cookieLine(cookie, cookie.expires));
    return true;
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    // Replaced by a copy that expired long ago, which the store then drops.
    if (writable(cookie)) changeCookies(cookieLine(cookie, 1));
}

}  // namespace net
