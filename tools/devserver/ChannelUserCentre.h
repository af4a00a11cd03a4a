#pragma once
// What the channel server's stand-in knows of the user centre's list paths (the bills of
// the three ledgers, the claimable vouchers with their claims and sub-account records, the
// player's vouchers, the messages and their read marks, the game bookings, the welfare
// page, the community's activities, strategy, gift packs, servers and comments): the keys
// each request carries, and for the demo, when a test or a replies file scripts none,
// plausible lists served page by page ("pagecode"): the demo's own entries, or those a data
// set gives (Lists).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/ChannelServer.h"

namespace devserver::channelusercentre {

// Whether the path is a user-centre list path with a known key set.
bool knows(const std::string& path);
// What is wrong with the request's keys ("missing pagecode", "unexpected k"), or "".
std::string keyProblem(const ChannelServer::RecordedRequest& request);
// The entries of the stand-in's own lists: the demo's, unless a data set gives a list's
// entries. A list is chosen by its path, and for some paths by a field's value as well
// (the vouchers by "status", the gift packs by "lx"). Each entry is a JSON object's text.
class Lists {
public:
    Lists();
    ~Lists();
    Lists(const Lists&) = delete;
    Lists& operator=(const Lists&) = delete;

    // Whether the path answers a list of the stand-in's own.
    static bool has(const std::string& path);
    // The entries of the path's list for the choosing field's value ("" for a path that no
    // field chooses): the ones given for the value, else those given for the path, else the
    // demo's.
    std::vector<std::string> entries(const std::string& path, const std::string& value = "") const;
    std::vector<std::string> entries(const ChannelServer::RecordedRequest& request) const;
    // Gives the entries of a list (a JSON array of objects): key "PATH", or
    // "PATH?FIELD=VALUE" for the list the field's value chooses. False with `error` when
    // the path has no list of the stand-in's own, no such field chooses it, or the text is
    // no array of objects.
    bool give(const std::string& key, const std::string& arrayJson, std::string& error);
    // Back to the demo's entries.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The reply of one page of a list of the path (its envelope: page numbers and all) holding
// the entries' rows of that page; lists that are not paged hold every entry.
std::string listReply(const std::string& path, int page, const std::vector<std::string>& entries);
// The page a list request asks for ("pagecode"), at least 1.
int requestedPage(const ChannelServer::RecordedRequest& request);

// The stand-in's own answer on a user-centre list path, or nothing for other paths.
std::optional<ChannelServer::Reply> defaultReply(const ChannelServer::RecordedRequest& request, const Lists& lists);

// The demo's page counts: pages of kPageSize rows; the bills have kBillPages pages and
// the usable vouchers kCouponPages, the messages kMessagePages, the bookable games
// kBookingPages, the activities, the strategy articles and the servers their own counts.
inline constexpr int kPageSize = 10;
inline constexpr int kBillPages = 3;
inline constexpr int kCouponPages = 2;
inline constexpr int kMessagePages = 2;
inline constexpr int kBookingPages = 2;
inline constexpr int kActivityPages = 2;
inline constexpr int kStrategyPages = 2;
inline constexpr int kServerPages = 2;

}  // namespace devserver::channelusercentre
