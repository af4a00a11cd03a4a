#pragma once
// The demo's data set: what the channel, account and mall stand-ins answer for the sample
// game's road, read from a JSON file (tools/devserver/demo-data.json):
//   {"channel":   {"account": {"name": ..., "password": ..., "askRealName": BOOL},
//                  "accounts": [{"name": ..., "password": ...}, ...],
//                  "pictures": URL of the folder of the channel lists' pictures,
//                  "lists": {PATH: [ENTRY, ...]},
//                  "replies": {PATH: REPLY}},
//    "publisher": {"server": {"id": ..., "name": ...}, "replies": {ENDPOINT: REPLY}},
//    "mall":      {"replies": {ENDPOINT: REPLY}}}
// The channel's password login accepts the account, the further accounts and those
// registered in the run
// ("用户名或密码错误" else), and with askRealName its reply asks for the real-name check
// after the login until the check is made; the channel charges the money of the account
// server's order a payment names (which must be the paying account's, and not paid yet,
// nor its mall order) and tells the account server of each payment (so a mall offer paid
// reads bought); the account server makes a mall order's order only at its offer's
// price; the account server's entry check lets only the one game server in ("区服不存在"
// else). "lists" gives
// the entries of the channel's own lists (ChannelUserCentre.h): the messages, the vouchers
// by state ("Sdkhomexiao/mycoupon?status=1"), the claimable vouchers, the gift packs by
// type ("Sdkdetail1/card?lx=1"), the comments, bills, bookings, activities, strategies and
// servers, served ten a page; the vouchers and messages are every account's at the start. The stand-ins remember the run from the
// data set's replies on, every account starting from them and keeping its own
// (MallMemory.h, ChannelMemory.h). Each
// REPLY is the JSON the path answers, or a text that is served as it stands (a channel
// web page's HTML); paths left out keep the stand-ins' own replies.
// A key "PATH?FIELD=VALUE" gives the reply for the path's requests whose field (query or
// form) has the value, such as a mall menu's data: "/newmenu/index?menu_id=9". Requests
// with another value get the plain PATH's reply when the file gives one, else the
// stand-in's own. Keys "PATH#1", "PATH#2", ... answer the path's first, second, ...
// request, before any other of its replies. Keys starting with "//" are notes; "{base}" in
// a reply or in "pictures" is the server's own address (the pictures of the data set).
#include <string>

namespace devserver {

class AccountServerStandIn;
class ChannelServer;

// Scripts the stand-ins with the file's data (both must outlive the server's requests);
// false with `error` when the file cannot be
// read, is no JSON object, lacks the account or the server, or numbers a path's replies
// with a gap.
bool loadDemoData(const std::string& file, ChannelServer& channel, AccountServerStandIn& account, std::string& error);

}  // namespace devserver
