#pragma once
// The props mall's client of the mall server: a GET with a query and a form POST, both
// with the seven identification headers, a 3-second time-out and the loading overlay
// (kept hidden for the boot cycle's background requests and a few list loads). Keys
// and values of queries and forms are percent-encoded. Replies, GET and POST alike, reach
// their blocks on the main thread: the parsed JSON of a 2xx answer (nil when the body is
// not JSON) whatever its code, or the failure message of a failed transfer or another
// HTTP status. A POST reply with code "400" shows its "msg" as a toast before the success
// block. The reply of a request sent before a logout runs neither block. A POST identical
// to one under way (its fields but the nonce and the sign) is not
// sent, and neither of its blocks runs: a second tap sends nothing.
//
// Signed requests carry a five-digit nonce "random" and "sign", the lowercase MD5 of the
// endpoint's values run together, the nonce and the mall's signing key (a setting).
#include <string>
#include <vector>

#include "sdk/publisher/core/SZelJHNetworkManager.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

// The publisher core's client with the mall's headers, time-out and loading overlay; its
// parameter text, failure messages, text reading and success test are the core's.
class ZelJHNetworkManager : public publisher::SZelJHNetworkManager {
public:
    // The reader, when given, reads the parsed reply off the main thread before the success
    // block runs (a menu's long list mapped to its models).
    static void getWithURL(const std::string& url, const foundation::Value& params, Success success,
                           Failure failure, Reader reader = nullptr);
    static void PostWithURL(const std::string& url, const foundation::Value& params, Success success,
                            Failure failure);

    // The requests as they go out (the headers in their order, the time-out, URL, body).
    static net::URLRequest requestForGet(const std::string& url, const foundation::Value& params);
    static net::URLRequest requestForPost(const std::string& url, const foundation::Value& params);
    // Whether a request to the URL keeps the loading overlay hidden.
    static bool isQuietURL(const std::string& url, bool isPost);

    // The mall server's root followed by the path.
    static std::string urlForPath(const std::string& path);
    // Requests sent whose blocks have not run yet.
    static int requestsInFlight();
};

// Adds "random" and "sign" to the request's fields: the sign covers the given values in
// order, then the nonce and the mall's signing key.
void addMallSignature(foundation::Value& params, const std::vector<std::string>& signValues);
// The sign of the values with a given nonce.
std::string mallSignature(const std::vector<std::string>& signValues, const std::string& nonce);

// The signed form of a mall POST for the role. The long form signs menu_id and good_id,
// then the role's platform_id, super_user_id, superrole_id and role_id, its service_id,
// the game id and the remarks; the short form leaves menu_id and good_id out of the sign
// and the body. The body sends superrole_id as "role_id" and role_id as "player_id".
foundation::Value mallSignedForm(const publisher::ZelJSuperRoleModel& role, const std::string& menuId,
                                 const std::string& goodId, const std::string& remarks);
foundation::Value mallShortSignedForm(const publisher::ZelJSuperRoleModel& role, const std::string& remarks);

}  // namespace mall
