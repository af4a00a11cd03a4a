#pragma once
// The process's shared cookie store: every URL session sends and keeps cookies here.
#include <string>
#include <vector>

namespace net {

struct HTTPCookie {
    std::string domain;
    std::string path;
    std::string name;
    std::string value;
    bool secure = false;
    long long expires = 0;  // seconds since 1970; 0 for a session cookie
};

class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedStorage();
    std::vector<HTTPCookie> cookies() const;
    void deleteAllCookies();
    // The transfer layer's handle of the shared store (a CURLSH*).
    void* transferShareHandle() const;

private:
    HTTPCookieStorage();
    void* share_;
};

}  // namespace net
