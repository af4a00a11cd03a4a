#pragma once
// What the channel server's stand-in knows of the user centre's list paths (the bills of
// the three ledgers, the claimable vouchers with their claims and sub-account records, the
// player's vouchers, the messages and their read marks, the game bookings, the welfare
// page): the keys each request carries, and for the demo, when a test or a
// replies file scripts none, plausible lists served page by page ("pagecode").
#include <optional>
#include <string>

#include "tools/devserver/ChannelServer.h"

namespace devserver::channelusercentre {

// Whether the path is a user-centre list path with a known key set.
bool knows(const std::string& path);
// What is wrong with the request's keys ("missing pagecode", "unexpected k"), or "".
std::string keyProblem(const ChannelServer::RecordedRequest& request);
// The stand-in's own answer on a user-centre list path, or nothing for other paths.
std::optional<ChannelServer::Reply> defaultReply(const ChannelServer::RecordedRequest& request);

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
