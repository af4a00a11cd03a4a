#pragma once
// The stand-in for the publisher's account server (and the two requests the publisher
// core sends to the mall server) on a DevServer. Every request must carry the seven
// common headers; a POST must be a form with its Content-Type and a true
// Content-Length. Bodies and queries are read as standard forms. The signed endpoints
// (/role/index, /order/index and the /pay/index page) have their "sign" recomputed with
// the signing key; a missing or wrong sign, or a nonce outside 10000..99999, is refused
// with 403. Accepted requests get the reply scripted for their endpoint, else a plausible
// default. Every request is recorded, a refused one with the reason.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/DevServer.h"
#include "tools/devserver/ScriptedReplies.h"

namespace devserver {

class AccountServerStandIn {
public:
    struct Options {
        std::string accountPrefix = "/publisher";  // path of the account server root
        std::string mallPrefix = "/mall";          // path of the mall server root
        std::string signKey;
    };

    // path: the endpoint ("/role/index", "/notice/index"); fields: the query's and the
    // form's fields, decoded.
    struct RecordedRequest : devserver::RecordedRequest {
        bool accepted = true;
        std::string refusal;  // why the stand-in refused it
    };

    // Registers the endpoints on the server (before it starts).
    AccountServerStandIn(DevServer& server, Options options);
    ~AccountServerStandIn();
    AccountServerStandIn(const AccountServerStandIn&) = delete;
    AccountServerStandIn& operator=(const AccountServerStandIn&) = delete;

    // Reads the signing key and the two roots' paths from the app's settings file
    // ("publisher.signKey", "publisher.accountServerRoot", "mall.serverRoot").
    static bool optionsFromSettingsFile(const std::string& path, Options& out);
    const Options& options() const;

    // Replies by endpoint: a standing one, one-off ones used first.
    void setReply(const std::string& endpoint, ScriptedReply reply);
    void setReply(const std::string& endpoint, const std::string& json);
    void queueReply(const std::string& endpoint, ScriptedReply reply);
    // Forgets every script and record.
    void reset();

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& endpoint) const;
    std::optional<RecordedRequest> lastRequest(const std::string& endpoint) const;

    // The sign the server expects: MD5 of the values run together, the nonce and the key.
    static std::string expectedSign(const std::string& joinedValues, const std::string& nonce,
                                    const std::string& key);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace devserver
