#pragma once
// The process's shared cookie store: every URL session sends and keeps cookies here, and
// web views keep their pages' cookies in step with it.
#include <string>
#include <vector>

namespace net {

struct HTTPCookie {
    std::string domain;  // a leading dot: the domain's hosts too; else its own host only
    std::string path;
    std::string name;
    std::string value;
    bool secure = false;
    bool httpOnly = false;
    long long expires = 0;  // seconds since 1970; 0 for a session cookie

    bool operator==(const HTTPCookie&) const = default;
};

class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedStorage();
    std::vector<HTTPCookie> cookies() const;
    void deleteAllCookies();
    // Stores the cookie in place of the one with its domain, path and name. False for a
    // cookie without a name or domain, or with a tab or line break in a field.
    bool setCookie(const HTTPCookie& cookie);
    // Removes the cookie with that domain, path and name.
    void deleteCookie(const HTTPCookie& cookie);
    // The transfer layer's handle of the shared store (a CURLSH*).
    void* transferShareHandle() const;

private:
    HTTPCookieStorage();
    // Hands the store one command or cookie line of CURLOPT_COOKIELIST.
    void changeCookies(const std::string& command) const;
    void* share_;
};

}  // namespace net
