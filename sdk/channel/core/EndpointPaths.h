/*
 * Names every relative path the channel client calls and pairs each with its transport in one
 * table that can be searched at compile time. Callers pass the constants under endpoint to the
 * request helpers; the welfare page, for example, posts sdkdetailFuli as a form. kPaths maps each
 * string back to its transport, and find walks that table.
 */
#pragma once
// The channel server's relative paths, each with the way it is reached: the encoded
// transport (gzip and scramble), the form transport (plain form, JSON reply) or a web page
// shown in a web view. A request URL is the base URL followed directly by the path.
// Plain constants with no dependencies, so the server's stand-in can share the list.
#include <string_view>

namespace channel {

// Only these three values occur. Code that switches on a path's transport needs a case for each,
// WebPage included, since seven paths use it.
enum class Transport { Encoded, Form, WebPage };

// Pairs a path with its transport. path points at one of the constants below, and find compares
// the text, not the pointer, so an equal string built elsewhere is found too.
struct EndpointPath {
    const char* path;
    Transport transport;
};

namespace endpoint {

// Account and login.
inline constexpr const char* loginDologin = "login/dologin";
// Paths differ in letter case, as "login/register" beside "Login/telregister" shows. Since find
// compares exactly, a path must keep its case to be found.
inline constexpr const char* loginRegister = "login/register";
inline constexpr const char* loginOneRegister = "login/oneRegister";
inline constexpr const char* loginTelregister = "Login/telregister";
inline constexpr const char* loginAutoLogin = "Login/auto_login";
inline constexpr const char* sdkhomeYzm = "Sdkhome/yzm";
inline constexpr const char* sdkhomeForgetpassword = "Sdkhome/forgetpassword";
inline constexpr const char* loginIdcheck = "login/idcheck";
inline constexpr const char* sdkmsgGetmsg = "Sdkmsg/getmsg";
inline constexpr const char* userSetRole = "User/setRole";
inline constexpr const char* loginLogout = "login/logout";
inline constexpr const char* loginSetTime = "login/setTime";
inline constexpr const char* loginxiaoXiaohao = "loginxiao/xiaohao";
inline constexpr const char* loginxiaoAddxiaohao = "loginxiao/addxiaohao";
inline constexpr const char* indexAdddllog = "Index/adddllog";
inline constexpr const char* agreementXieyi = "Agreement/xieyi";
inline constexpr const char* userYinsi = "User/yinsi";

// Pay.
inline constexpr const char* payBillionGetPayWayios = "PayBillion/getPayWayios";
// All eighteen paths from the first pay path down to gameDetail use the encoded transport.
inline constexpr const char* payxiaoGetcoupons = "payxiao/getcoupons";
inline constexpr const char* ttbpayGetDJQ = "Ttbpay/getDJQ";
inline constexpr const char* ttbpayGetTTB = "Ttbpay/getTTB";
inline constexpr const char* ttbpayBillionTtbnew = "TtbpayBillion/ttbnew";
inline constexpr const char* ttbpayBillionDjqpay = "TtbpayBillion/djqpay";
inline constexpr const char* ttbpayBillionStarcoinpay = "TtbpayBillion/starcoinpay";
inline constexpr const char* alipayappBillionApppay = "AlipayappBillion/apppay";
inline constexpr const char* alipayappotherBillionApppay = "AlipayappotherBillion/apppay";
inline constexpr const char* wxh5BillionH5pay = "Wxh5Billion/h5pay";
inline constexpr const char* wxh5otherBillionH5pay = "Wxh5otherBillion/h5pay";
inline constexpr const char* h5payPay = "H5pay/pay";
inline constexpr const char* payGetUserSuccess = "Pay/getUserSuccess";
inline constexpr const char* payPayRecords = "pay/payRecords";
inline constexpr const char* alipayAlipay = "Alipay/alipay";
inline constexpr const char* wxh5ptbWxpay = "Wxh5ptb/wxpay";
inline constexpr const char* serviceGetkefu = "Service/getkefu";
// A one-letter path. find compares whole strings, so it never matches a longer path that starts
// with "d".
inline constexpr const char* gameDetail = "d";

// User centre and community.
inline constexpr const char* sdkhomexiaoIndex = "sdkhomexiao/index";
// In this group the first eight, through card1Receive, are encoded and the rest are form posts.
// sdkdetailFuli among them is what the welfare page sends through SuRequest::postForm.
inline constexpr const char* sdkhomeMyxiaohao = "Sdkhome/myxiaohao";
inline constexpr const char* sdkhomeEditxiaohao = "Sdkhome/editxiaohao";
inline constexpr const char* sdkhomeBdtel = "Sdkhome/bdtel";
inline constexpr const char* sdkhomeJiebang = "Sdkhome/jiebang";
inline constexpr const char* sdkdetailxiaoGetcoupon = "Sdkdetailxiao/getcoupon";
inline constexpr const char* sdkdetailxiaoGetcouponall = "Sdkdetailxiao/getcouponall";
inline constexpr const char* card1Receive = "Card1/receive";
inline constexpr const char* mynewsNews = "Mynews/news";
inline constexpr const char* mynewsListnews = "Mynews/listnews";
inline constexpr const char* userexpandGetptblog = "Userexpand/getptblog";
inline constexpr const char* userexpandPayptblog = "Userexpand/payptblog";
inline constexpr const char* sdkhomeGetdjqlog = "Sdkhome/getdjqlog";
inline constexpr const char* sdkhomePaydjqlog = "Sdkhome/paydjqlog";
inline constexpr const char* sdkhomeGetstarcoinlog = "Sdkhome/getstarcoinlog";
inline constexpr const char* sdkhomePaystarcoinlog = "Sdkhome/paystarcoinlog";
inline constexpr const char* sdkhomeBookinglist = "Sdkhome/bookinglist";
inline constexpr const char* sdkhomeMybookinglist = "Sdkhome/mybookinglist";
inline constexpr const char* sdkdetailxiaoCouponlists = "Sdkdetailxiao/couponlists";
inline constexpr const char* sdkhomexiaoMycoupon = "Sdkhomexiao/mycoupon";
inline constexpr const char* sdkdetailxiaoRecord = "Sdkdetailxiao/record";
inline constexpr const char* sdkdetailxiaoAllRecord = "Sdkdetailxiao/allRecord";
inline constexpr const char* sdkdetailFuli = "Sdkdetail/fuli";
inline constexpr const char* sdkdetailGameActivity = "Sdkdetail/gameActivity";
inline constexpr const char* sdkdetail1Card = "Sdkdetail1/card";
inline constexpr const char* serverLists2 = "Server/lists2";
inline constexpr const char* sdkdetailGonglue = "Sdkdetail/gonglue";
inline constexpr const char* sdkcommentsGet = "Sdkcomments/get";
inline constexpr const char* sdkcommentsListscomments = "Sdkcomments/listscomments";
inline constexpr const char* sdkcommentsCommit = "Sdkcomments/commit";
inline constexpr const char* sdkcommentsGood = "Sdkcomments/good";

// Further web pages, given their query by their users.
inline constexpr const char* agreementInformation2 = "Agreement/Information2";
// Listed as WebPage like agreementXieyi and userYinsi. Callers append their own query, so a lookup
// with the query still attached finds nothing.
inline constexpr const char* agreementTx = "Agreement/tx";
inline constexpr const char* agreementYz = "Agreement/yz";
inline constexpr const char* agreementRw = "Agreement/rw";
inline constexpr const char* sdkservicesdkSdkKefuIndex = "sdkservicesdk/sdk_kefu_index";

// Every path with its transport.
inline constexpr EndpointPath kPaths[] = {
    {loginDologin, Transport::Encoded},
    {loginRegister, Transport::Encoded},
    {loginOneRegister, Transport::Encoded},
    {loginTelregister, Transport::Encoded},
    {loginAutoLogin, Transport::Encoded},
    {sdkhomeYzm, Transport::Form},
    {sdkhomeForgetpassword, Transport::Encoded},
    {loginIdcheck, Transport::Encoded},
    {sdkmsgGetmsg, Transport::Encoded},
    {userSetRole, Transport::Encoded},
    {loginLogout, Transport::Encoded},
    {loginSetTime, Transport::Encoded},
    {loginxiaoXiaohao, Transport::Encoded},
    {loginxiaoAddxiaohao, Transport::Encoded},
    {indexAdddllog, Transport::Form},
    {agreementXieyi, Transport::WebPage},
    {userYinsi, Transport::WebPage},
    {payBillionGetPayWayios, Transport::Encoded},
    {payxiaoGetcoupons, Transport::Encoded},
    {ttbpayGetDJQ, Transport::Encoded},
    {ttbpayGetTTB, Transport::Encoded},
    {ttbpayBillionTtbnew, Transport::Encoded},
    {ttbpayBillionDjqpay, Transport::Encoded},
    {ttbpayBillionStarcoinpay, Transport::Encoded},
    {alipayappBillionApppay, Transport::Encoded},
    {alipayappotherBillionApppay, Transport::Encoded},
    {wxh5BillionH5pay, Transport::Encoded},
    {wxh5otherBillionH5pay, Transport::Encoded},
    {h5payPay, Transport::Encoded},
    {payGetUserSuccess, Transport::Encoded},
    {payPayRecords, Transport::Encoded},
    {alipayAlipay, Transport::Encoded},
    {wxh5ptbWxpay, Transport::Encoded},
    {serviceGetkefu, Transport::Encoded},
    {gameDetail, Transport::Encoded},
    {sdkhomexiaoIndex, Transport::Encoded},
    {sdkhomeMyxiaohao, Transport::Encoded},
    {sdkhomeEditxiaohao, Transport::Encoded},
    {sdkhomeBdtel, Transport::Encoded},
    {sdkhomeJiebang, Transport::Encoded},
    {sdkdetailxiaoGetcoupon, Transport::Encoded},
    {sdkdetailxiaoGetcouponall, Transport::Encoded},
    {card1Receive, Transport::Encoded},
    {mynewsNews, Transport::Form},
    {mynewsListnews, Transport::Form},
    {userexpandGetptblog, Transport::Form},
    {userexpandPayptblog, Transport::Form},
    {sdkhomeGetdjqlog, Transport::Form},
    {sdkhomePaydjqlog, Transport::Form},
    {sdkhomeGetstarcoinlog, Transport::Form},
    {sdkhomePaystarcoinlog, Transport::Form},
    {sdkhomeBookinglist, Transport::Form},
    {sdkhomeMybookinglist, Transport::Form},
    {sdkdetailxiaoCouponlists, Transport::Form},
    {sdkhomexiaoMycoupon, Transport::Form},
    {sdkdetailxiaoRecord, Transport::Form},
    {sdkdetailxiaoAllRecord, Transport::Form},
    {sdkdetailFuli, Transport::Form},
    {sdkdetailGameActivity, Transport::Form},
    {sdkdetail1Card, Transport::Form},
    {serverLists2, Transport::Form},
    {sdkdetailGonglue, Transport::Form},
    {sdkcommentsGet, Transport::Form},
    {sdkcommentsListscomments, Transport::Form},
    {sdkcommentsCommit, Transport::Form},
    {sdkcommentsGood, Transport::Form},
    {agreementInformation2, Transport::WebPage},
    {agreementTx, Transport::WebPage},
    {agreementYz, Transport::WebPage},
    {agreementRw, Transport::WebPage},
    {sdkservicesdkSdkKefuIndex, Transport::WebPage},
};

// The transport of a path, or nothing for a path the server does not have.
constexpr const EndpointPath* find(std::string_view path) {
    // A linear scan of the 71 entries that also works in constant expressions, e.g.
    // static_assert(endpoint::find(endpoint::sdkdetailFuli)->transport == Transport::Form). Every
    // constant above appears exactly once in kPaths, so each has one transport. A constant added
    // without a table entry gives nullptr here.
    for (const EndpointPath& e : kPaths)
        if (path == e.path) return &e;
    // Also reached for an empty view, a leading slash, an attached query or a different letter
    // case.
    return nullptr;
}

}  // namespace endpoint
}  // namespace channel
