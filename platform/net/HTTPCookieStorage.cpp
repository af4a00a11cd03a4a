#include "platform/net/HTTPCookieStorage.h"

#include <curl/curl.h>

#include <cstdlib>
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
            if (domain.rfind("#HttpOnly_", 0) == 0) domain = domain.substr(10);
            out.push_back({domain, path, name, value, secure == "TRUE", std::atoll(expires.c_str())});
        }
        curl_slist_free_all(list);
    }
    curl_easy_cleanup(easy);
    return out;
}

void HTTPCookieStorage::deleteAllCookies() {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

}  // namespace net
