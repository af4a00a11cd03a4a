#pragma once
// The props mall's request layer. Every mall window, menu view and feature cell asks its
// own view model for the mall server's data and actions: it builds each request's fields
// from the role, signs the form POSTs (the long form with menu_id and good_id, the short
// form without), sends them through ZelJHNetworkManager, tests the reply's code and turns
// the reply into what the caller binds. The window's view model also keeps the window's
// menu data, `mDict`: menu id to the feature model of that menu's latest load.
//
// Main thread only; every block runs on the main thread. Blocks hold the view model
// weakly: a reply that arrives after the view model is gone reaches no block. A failure
// block receives the client's failure text, or for a refused "/infinitebrush" start or end
// the whole reply.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/RequestGuard.h"
#include "sdk/mall/core/models/FeatureModel.h"
#include "sdk/mall/core/models/Items.h"
#include "sdk/mall/core/models/WelfareModels.h"
#include "sdk/mall/core/models/ZelRedlist.h"
#include "sdk/publisher/core/ZelJSuperRoleModel.h"

namespace mall {

class ZelJHPropsGiftsViewModel : public std::enable_shared_from_this<ZelJHPropsGiftsViewModel> {
public:
    using Value = foundation::Value;
    using Role = std::shared_ptr<publisher::ZelJSuperRoleModel>;
    // Menu id (as text) to the feature model of that menu.
    using ModelCache = std::map<std::string, std::shared_ptr<ZelFeatureModel>>;
    using ReplyBlock = std::function<void(const Value& value)>;
    using FailureBlock = std::function<void(const Value& reason)>;
    using CacheBlock = std::function<void(const ModelCache& mDict)>;
    template <class Record>
    using ListBlock = std::function<void(const std::vector<std::shared_ptr<Record>>& list)>;

    static std::shared_ptr<ZelJHPropsGiftsViewModel> create();

    const ModelCache& mDict() const { return mDict_; }
    void setMDict(ModelCache cache) { mDict_ = std::move(cache); }

    // The feature model class of a menu id (read as an integer), filled from the data;
    // null for a menu without one (0, 1, 16, 17, above 20).
    static std::shared_ptr<ZelFeatureModel> featureModelForMenuID(const std::string& menuId, const Value& data);

    // GET "/newmenu/index" with the caller's query. On "200": the menu's model is stored
    // under its menu id and the success block gets the whole cache. The model is built off
    // the main thread, while the reply is read, so a menu of a long list keeps the frames
    // coming. The answer (reply or failure) of a load that comes after a later load of the
    // same menu was answered is dropped: the newer data stays, in the cache and on screen.
    void loadMenuDataWithDicSuccessBlockFailureBlock(const Value& query, CacheBlock success, FailureBlock failure);
    // Builds the menu's model from the data and stores it; menus without a model store
    // nothing.
    void setEventDataModelWithIDAndDic(const std::string& menuId, const Value& data);

    // GET "/shop/index": the recommended games (the list may be empty).
    void getShopListWithSuccessBlockFailureBlock(ListBlock<ZelJHVoucherListModel> success, FailureBlock failure);
    // The coin shop: the balance, the sign-in and the loop gift hand over the reply's
    // data; the gift list its gifts; the exchange the data, or toasts the server's msg.
    // Transfers that fail call no block.
    void getShopCoinsWithUserInfoSuccessBlockFailureBlock(const Role& role, ReplyBlock success, FailureBlock failure);
    void shopSigninWithUserInfoSuccessBlockFailureBlock(const Role& role, ReplyBlock success, FailureBlock failure);
    void shopLoopgiftWithUserInfoSuccessBlockFailureBlock(const Role& role, ReplyBlock success, FailureBlock failure);
    void getShopGiftListWithUserInfoSuccessBlockFailureBlock(const Role& role, ListBlock<ZelJHShopGiftModel> success,
                                                             FailureBlock failure);
    void shopExchangeWithUserInfoGood_idSuccessBlockFailureBlock(const Role& role, const std::string& goodId,
                                                                ReplyBlock success, FailureBlock failure);

    // "/getprop/daymenu": the daily gift's items, only when the reply lists some.
    void dayGiftImageGetByMenuIDInfoModelSuccessBlockFailureBlock(const std::string& menuId, const Role& role,
                                                                  ListBlock<Items> success, FailureBlock failure);
    // "/getprop/luckflop": every reply, whatever its code, goes to the success block.
    void luckFlopGetByRemarkInfoModelSuccessBlockFailureBlock(const std::string& remark, const Role& role,
                                                              ReplyBlock success, FailureBlock failure);
    // A row's claim at the path (good id and remarks: the row's id); "200": the data object.
    void getpropInfiniteWithMenuIDInfoModelModelUrlSuccessBlockFailureBlock(const std::string& menuId,
                                                                           const Role& role,
                                                                           const std::string& rowId,
                                                                           const std::string& url,
                                                                           ReplyBlock success, FailureBlock failure);
    // The order id in the data of an accepted order: only a text with something in it or a
    // number. Without one the order is refused (kNoOrderIdMessage on the HUD) and nothing
    // is handed on to be paid.
    static std::optional<std::string> orderIdOf(const Value& orderData);
    static constexpr const char* kNoOrderIdMessage = "订单创建失败，请稍后再试";
    // Whether an order of the amount may be placed: only a plain price
    // (foundation::money::isAmount), the one amount the pay centre takes. Any other (" 6 ",
    // "6元", "-6", "0") places no order on the server: kBadMoneyMessage on the HUD.
    static bool isOrderAmount(const std::string& money);
    static constexpr const char* kBadMoneyMessage = "金额格式异常";
    // The price a buy button shows: the money text of an amount an order may carry, which
    // is the amount charged ("30.50" reads 30.50). Any other (missing, no number, a part of a
    // fen such as "6.999", nothing to pay) has none, and its button offers nothing to buy; one sent is
    // logged with its field.
    static std::optional<std::string> orderPriceText(const std::optional<std::string>& money,
                                                     std::string_view field);
    // An order of an offer that names no good (no id in the reply): nothing to order, and
    // the player is told so.
    static constexpr const char* kNoGoodMessage = "礼包信息异常，请稍后再试";
    // A request that failed (an order whose answer never came, a menu whose load was
    // refused, cut or unreadable): its failure text on the HUD, the server failure text
    // when it carries none.
    static void showFailure(const Value& reason);
    // A row's order "/neworder/index"; "200": the data object, any other reply shows its text.
    void postInfiniteOrderMenuIDModelInfoModelSuccessBlockFailureBlock(const std::string& menuId,
                                                                      const std::string& rowId, const Role& role,
                                                                      ReplyBlock success, FailureBlock failure);
    // A claim at the path; "200": the data object.
    void getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock(
        const std::string& menuId, const std::string& goodId, const std::string& remark, const Role& role,
        const std::string& url, ReplyBlock success, FailureBlock failure);
    // An order "/neworder/index"; "200": the order data, another code toasts its msg.
    void commonChargeWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(const std::string& menuId,
                                                                             const std::string& goodId,
                                                                             const std::string& remark,
                                                                             const Role& role, ReplyBlock success,
                                                                             FailureBlock failure);
    // "/luckflop/get" and "/infinitebrush/getall"; "200": the whole reply.
    void getLuckflopWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(const std::string& menuId,
                                                                            const std::string& goodId,
                                                                            const std::string& remark,
                                                                            const Role& role, ReplyBlock success,
                                                                            FailureBlock failure);
    void getAllInfinitebrushWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(const std::string& menuId,
                                                                                    const std::string& goodId,
                                                                                    const std::string& remark,
                                                                                    const Role& role,
                                                                                    ReplyBlock success,
                                                                                    FailureBlock failure);
    // "/infinitebrush/start" or "/infinitebrush/end": "200" gives the success block the
    // whole reply, another code gives it to the failure block.
    void infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock(const std::string& remark,
                                                                         const Role& role, const std::string& url,
                                                                         ReplyBlock success, FailureBlock failure);
    // Runs `send`, whose request calls `answered` first when its answer arrives, whatever it
    // is (accepted, refused or failed), before any of the request's blocks; `answered` runs
    // at once when `send` sent nothing. A screen ends its tap's request guard with it
    // (RequestGuard::ending), so that the control stays off until the answer is applied.
    void sendAnswering(std::function<void()> answered, const std::function<void()>& send);
    // A tap's request: refused (false, nothing sent) while the guard's last request is out;
    // otherwise the controls stay off from now until the answer of what `send` sent has
    // been applied. The guard is a member of the tapping screen.
    bool sendGuarded(ui::RequestGuard& guard, const std::vector<std::shared_ptr<ui::Control>>& controls,
                     const std::function<void()>& send);

    // GET "/boot/redlist": each menu's red-dot state.
    void getBootRedlistStatusWithInfoModelSuccessBlockFailureBlock(const Role& role,
                                                                  ListBlock<ZelRedlistItem> success,
                                                                  FailureBlock failure);

private:
    ZelJHPropsGiftsViewModel() = default;

    using Handler = std::function<void(ZelJHPropsGiftsViewModel& self, const Value& reply)>;
    // Sends a request; the handler gets every reply while the view model lives. The
    // failure block, when given, gets the failure text of a failed transfer.
    // A reader, when given, reads the parsed reply off the main thread first.
    void get(const std::string& path, const Value& query, Handler handler, FailureBlock failure,
             std::function<Value(std::string_view body)> reader = nullptr);
    void post(const std::string& path, const Value& form, Handler handler, FailureBlock failure);
    // A signed long-form POST whose "200" reply hands the data object to the success block.
    void postForData(const std::string& path, const Role& role, const std::string& menuId,
                     const std::string& goodId, const std::string& remark, ReplyBlock success, FailureBlock failure,
                     bool toastRefusal);
    // A signed long-form POST whose "200" reply goes whole to the success block.
    void postForReply(const std::string& path, const Role& role, const std::string& menuId,
                      const std::string& goodId, const std::string& remark, ReplyBlock success,
                      FailureBlock failure);

    // Whether a menu's load is answered in order: no later load of the menu has been
    // answered yet. Notes it as the menu's latest answer.
    bool answersInOrder(const std::string& menuId, unsigned long load);

    ModelCache mDict_;
    // The menu loads sent, and per menu id the latest one answered.
    unsigned long menuLoads_ = 0;
    std::map<std::string, unsigned long> answeredLoads_;
    // Taken by the next request sent (sendAnswering).
    std::function<void()> answerHook_;
};

}  // namespace mall
